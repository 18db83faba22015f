/*
 * Forwards each call to GLib, so reference counting can be used without GLib's headers; a floating
 * reference is one nobody owns yet, and sinking takes it over instead of adding another.
 */
#include "backends/gtk/GLibRef.h"

#include <glib-object.h>

namespace vyr::gtk::refs {

bool objectFloats(void* object) { return g_object_is_floating(object); }
void sinkObject(void* object) { g_object_ref_sink(object); }
void refObject(void* object) { g_object_ref(object); }
void unrefObject(void* object) { g_object_unref(object); }
bool variantFloats(GVariant* value) { return g_variant_is_floating(value); }
void sinkVariant(GVariant* value) { g_variant_ref_sink(value); }
void refVariant(GVariant* value) { g_variant_ref(value); }
void unrefVariant(GVariant* value) { g_variant_unref(value); }

}  // namespace vyr::gtk::refs
