#pragma once
// The mail and text message composers: drafts the user edits and sends or drops. Main thread
// only; each outcome arrives once, later, on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vyr::platform {

struct MailAttachment {
  std::string path;  // the file holding the content
  std::string mimeType;
  std::string fileName;
  bool operator==(const MailAttachment&) const = default;
};

struct MailDraft {
  std::optional<std::string> body;
  bool bodyIsHtml = false;
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> to, cc, bcc;
  std::vector<MailAttachment> attachments;
};

enum class MailResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

struct MessageDraft {
  std::optional<std::string> body;
  std::optional<std::string> subject;
  std::vector<std::string> recipients;
  std::vector<std::string> attachmentPaths;
};

enum class MessageResult { Cancelled = 0, Sent = 1, Failed = 2 };

class Composers {
 public:
  virtual ~Composers() = default;
  virtual bool canSendMail() = 0;
  virtual bool canSendText() = 0;
  // Whether the message composer takes attachments at all.
  virtual bool messagesTakeAttachments() = 0;
  virtual void presentMail(MailDraft draft, std::function<void(MailResult)> outcome) = 0;
  virtual void presentMessage(MessageDraft draft, std::function<void(MessageResult)> outcome) = 0;
};

}  // namespace vyr::platform
