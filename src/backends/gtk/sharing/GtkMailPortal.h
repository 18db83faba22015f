#pragma once
// The desktop portal's e-mail composer (org.freedesktop.portal.Email), which hands a draft,
// its attachments as open files, to the user's mail program.
#include <functional>

#include "platform/Composers.h"

namespace vyr::gtk {

class GtkRunLoop;

// Whether a desktop portal runs on the session bus.
bool mailPortalAvailable();
// Hands the draft over; `done` runs on the host with whether the portal took it.
void composeEmailThroughPortal(GtkRunLoop& loop, const platform::MailDraft& draft, std::function<void(bool handed)> done);

}  // namespace vyr::gtk
