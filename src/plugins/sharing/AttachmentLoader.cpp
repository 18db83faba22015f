/*
 * Chooses a way to read an attachment source by its prefix and turns it into a file with a name, a
 * MIME type and a picture flag. load is the entry: it remembers results by source text and hands
 * new texts to resolve, which picks one of the readers. Files that exist already are used in place
 * after the confinement check, while fetched or decoded bytes go through stored into the share's
 * folder. A reader that fails returns none and sets the reason, which load logs.
 */
#include "plugins/sharing/AttachmentLoader.h"

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "base/Base64.h"
#include "base/Text.h"
#include "base/Url.h"
#include "media/PictureCodec.h"
#include "platform/Platform.h"
#include "platform/RemoteFetch.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string lastComponent(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Sources can be megabytes of data: the log shows their start.
std::string shown(const std::string& source) { return source.size() <= 64 ? source : source.substr(0, 64) + "..."; }

std::optional<Bytes> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes decide, not the extension or the MIME type, so a text file named "a.png" is no
// picture.
bool isPictureFile(const std::string& path) {
  auto bytes = readFile(path);
  return bytes && static_cast<bool>(media::probePicture(*bytes));
}

}  // namespace

std::shared_ptr<const AppFileConfinement> attachmentConfinement() {
  auto& platform = platform::current();
  auto app = AppFileConfinement::ofApp(platform.bundle(), platform.homeFolders(), platform.unsafeAllowedFolders());
  auto folders = app.folders();
  // The photo library's folder is added to the folders the app's own confinement allows, while its
  // exclusions are carried over unchanged.
  folders.push_back(platform.photoLibrary().pictureFolder());
  return std::make_shared<const AppFileConfinement>(folders, app.excluded());
}

AttachmentLoader::AttachmentLoader(std::shared_ptr<ShareFolder> folder, std::shared_ptr<const AppFileConfinement> allowed,
                                   std::string dataStem)
    : folder_(std::move(folder)), allowed_(std::move(allowed)), dataStem_(std::move(dataStem)) {}

std::string AttachmentLoader::extensionOf(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  return dot == std::string::npos ? "" : fileName.substr(dot + 1);
}

// Goes from extension to type identifier to MIME type, and gives "" when either step knows
// nothing.
std::string AttachmentLoader::mimeTypeFor(const std::string& fileName) const {
  auto& types = platform::current().contentTypes();
  auto identifier = types.typeIdentifierForExtension(extensionOf(fileName));
  if (!identifier) return "";
  return types.mimeTypeForTypeIdentifier(*identifier).value_or("");
}

std::optional<Attachment> AttachmentLoader::load(const Value& source) {
  // Loading may wait for the network or the photo library, which would freeze the main thread.
  platform::assertBackgroundThread();
  if (source.isNull()) return std::nullopt;
  if (!source.isString()) {
    logLine("Attachment skipped: a source must be a text");
    return std::nullopt;
  }
  const std::string& text = source.asString();
  // A remembered failure is returned as well, so a bad source that is named twice is tried and
  // logged once.
  if (auto it = loaded_.find(text); it != loaded_.end()) return it->second;
  std::string why;
  auto attachment = resolve(text, why);
  // The readers leave the flag false; it is set here, before the result is remembered, so that
  // loadPicture can rely on it.
  if (attachment) attachment->isPicture = isPictureFile(attachment->path);
  else logLine("Attachment %@ skipped: %@", {shown(text), why});
  loaded_.emplace(text, attachment);
  return attachment;
}

std::optional<Attachment> AttachmentLoader::loadPicture(const Value& source) {
  auto attachment = load(source);
  // An empty result was already dealt with by load, so nothing more is logged for it here.
  if (!attachment || attachment->isPicture) return attachment;
  logLine("Attachment %@ skipped: no picture", {shown(source.asString())});
  return std::nullopt;
}

std::optional<Attachment> AttachmentLoader::resolve(const std::string& source, std::string& why) {
  // The prefixes are compared with case, and a source that matches none of them is taken as a
  // plain file path.
  if (startsWith(source, "http")) return remote(source, why);
  if (startsWith(source, "www/")) {
    // Resolved inside the bundle: a name that climbs out of it finds nothing.
    auto path = platform::current().bundle().pathForResource(source, "");
    if (!path) {
      why = "no such file in the bundle";
      return std::nullopt;
    }
    return localFile(*path, why);
  }
  if (startsWith(source, "file://")) {
    auto url = Url::parse(source);
    // A URL whose escapes cannot be decoded, or whose path is empty, names no file and stops here.
    if (!url || !url->isFileUrl() || !url->isPathDecodable() || url->path().empty()) {
      why = "not a file URL";
      return std::nullopt;
    }
    return localFile(url->path(), why);
  }
  if (startsWith(source, "data:")) return dataUrl(source, why);
  if (startsWith(source, "assets-library://")) return libraryAsset(source, why);
  if (startsWith(source, "base64:")) return base64Text(source, why);
  return localFile(source, why);
}

// The attachment keeps the name that was asked for, although the file on disk may be numbered: a
// second "a.png" lies in "a-2.png" but still goes by "a.png".
std::optional<Attachment> AttachmentLoader::stored(const std::string& name, const Bytes& bytes, std::string& why) {
  auto path = folder_->store(name, bytes, &why);
  if (!path) return std::nullopt;
  return Attachment{*path, name, mimeTypeFor(name), false};
}

std::optional<Attachment> AttachmentLoader::localFile(const std::string& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no such file";
    return std::nullopt;
  }
  // A relative path is made absolute first, because the confinement judges file URLs.
  if (allowed_->refuses(Url::fileUrlWithPath(std::filesystem::absolute(path).string()))) {
    why = "outside the app's folders";
    return std::nullopt;
  }
  std::string name = lastComponent(path);
  return Attachment{path, name, mimeTypeFor(name), false};
}

std::optional<Attachment> AttachmentLoader::remote(const std::string& url, std::string& why) {
  auto parsed = Url::parse(url);
  if (!parsed) {
    why = "not a URL";
    return std::nullopt;
  }
  auto fetched = platform::fetchRemote(url);
  if (!fetched.bytes) {
    why = fetched.failure;
    return std::nullopt;
  }
  // The name is the last part of the URL's path, without the query. A path that ends in "/" gives
  // an empty name, which the folder refuses.
  return stored(lastComponent(parsed->path()), *fetched.bytes, why);
}

std::optional<Attachment> AttachmentLoader::dataUrl(const std::string& source, std::string& why) {
  auto comma = source.find(',');
  if (comma == std::string::npos) {
    why = "a data URL without content";
    return std::nullopt;
  }
  // For "data:image/png;base64,QUJD" the comma is at 21, so the header is the 16 characters
  // "image/png;base64" and the MIME type ends at its semicolon.
  std::string header = source.substr(5, comma - 5);
  std::string mimeType = header.substr(0, header.find(';'));
  if (mimeType.empty()) mimeType = "text/plain";
  std::string content = source.substr(comma + 1);
  std::optional<Bytes> bytes;
  // The marker is looked for in any case; content without it is taken as percent-escaped text.
  if (toLower(header).find(";base64") != std::string::npos) {
    bytes = base64DecodeStrict(content);
  } else if (auto text = removePercentEscapes(content)) {
    bytes = Bytes(text->begin(), text->end());
  }
  if (!bytes) {
    why = "undecodable content";
    return std::nullopt;
  }
  // "image/png" gives "png". Without a slash, npos + 1 wraps to 0 and the whole type is used.
  std::string subtype = mimeType.substr(mimeType.rfind('/') + 1);
  auto attachment = stored(subtype.empty() ? dataStem_ : dataStem_ + "." + subtype, *bytes, why);
  // The type the page declared replaces the one derived from the file name.
  if (attachment) attachment->mimeType = mimeType;
  return attachment;
}

std::optional<Attachment> AttachmentLoader::base64Text(const std::string& source, std::string& why) {
  std::string rest = source.substr(7);
  // The first "//" separates, so later ones belong to the content, where "/" is a valid Base64
  // character: "a.png//QUJD" is the file "a.png" holding "ABC".
  auto separator = rest.find("//");
  if (separator == std::string::npos) {
    why = "no content after the name";
    return std::nullopt;
  }
  auto bytes = base64DecodeStrict(rest.substr(separator + 2));
  if (!bytes) {
    why = "undecodable content";
    return std::nullopt;
  }
  return stored(rest.substr(0, separator), *bytes, why);
}

std::optional<Attachment> AttachmentLoader::libraryAsset(const std::string& source, std::string& why) {
  auto url = Url::parse(source);
  if (!url) {
    why = "not a URL";
    return std::nullopt;
  }
  // The callback shares the promise, so an answer that comes after the wait has ended still finds
  // a live object to set.
  auto answer = std::make_shared<std::promise<platform::PhotoAssetAnswer>>();
  auto future = answer->get_future();
  platform::current().photoLibrary().assetForUrl(*url, [answer](platform::PhotoAssetAnswer got) { answer->set_value(std::move(got)); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    why = "the photo library did not answer";
    return std::nullopt;
  }
  auto got = future.get();
  if (got.kind != platform::PhotoAssetAnswer::Kind::Asset) {
    why = "no such asset";
    return std::nullopt;
  }
  // Types other than PNG are stored under the ".jpg" name, but the library's own type, when given,
  // is what the attachment reports.
  bool png = got.asset.mimeType == "image/png";
  auto attachment = stored(png ? "asset.png" : "asset.jpg", got.asset.bytes, why);
  if (attachment && !got.asset.mimeType.empty()) attachment->mimeType = got.asset.mimeType;
  return attachment;
}

}  // namespace vyr
