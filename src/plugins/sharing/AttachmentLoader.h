#pragma once
// Turns the page's attachment sources into files: remote resources (fetched once per share, each
// URL and redirect judged by the whitelist as the page's own requests are), the bundle's "www/" resources, file URLs and paths inside the app's own folders, data: URLs,
// "base64:NAME//CONTENT" texts and photo library assets. Fetched and decoded content goes into
// the share's own folder. Runs on a background thread; one loader serves one share.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Expected.h"
#include "base/Value.h"
#include "host/AppFileConfinement.h"
#include "host/VYRWhitelist.h"
#include "plugins/sharing/ShareFolder.h"

namespace vyr {

struct Attachment {
  std::string path;      // the file that holds the content
  std::string fileName;  // the name it goes by
  std::string mimeType;  // "" when none is known
  bool isPicture = false;
};

class AttachmentLoader {
 public:
  // `dataStem` names data: content before its extension ("file" or "attachment"). `allowed`:
  // the files the pages' file URLs reach (what the user chose is copied inside them); no
  // `whitelist` fetches nothing.
  AttachmentLoader(std::shared_ptr<ShareFolder> folder, std::shared_ptr<const AppFileConfinement> allowed,
                   std::shared_ptr<const VYRWhitelist> whitelist, std::string dataStem);
  // The source as a file; none, with a log line, when it yields nothing readable. JSON null
  // gives none without a line.
  std::optional<Attachment> load(const Value& source);
  // As load, for pictures only: other content is skipped with a log line.
  std::optional<Attachment> loadPicture(const Value& source);

  // The extension of a file name: the text after its last ".", "" when it has none.
  static std::string extensionOf(const std::string& fileName);

 private:
  Expected<Attachment> resolve(const std::string& source);
  Expected<Attachment> stored(const std::string& name, const Bytes& bytes);
  Expected<Attachment> localFile(const std::string& path);
  Expected<Attachment> remote(const std::string& url);
  Expected<Attachment> dataUrl(const std::string& source);
  Expected<Attachment> base64Text(const std::string& source);
  Expected<Attachment> libraryAsset(const std::string& source);
  std::string mimeTypeFor(const std::string& fileName) const;

  std::shared_ptr<ShareFolder> folder_;
  std::shared_ptr<const AppFileConfinement> allowed_;
  std::shared_ptr<const VYRWhitelist> whitelist_;
  std::string dataStem_;
  std::map<std::string, std::optional<Attachment>, std::less<>> loaded_;
};

}  // namespace vyr
