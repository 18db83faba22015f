/*
 * Turns each source text into a file on disk with a name, a MIME type and a picture flag. load
 * looks in loaded_ first, then resolve picks one handler by the source's prefix. Remote, data:,
 * base64: and library content goes through stored, which writes it into the share's folder, while
 * bundle resources, file URLs and plain paths end in localFile, which leaves the file where it is.
 * loaded_ has no lock, so only one thread at a time may use a loader.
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

// An empty file gives empty bytes; none means that the file could not be opened.
std::optional<Bytes> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decided from the content, whatever the extension or the MIME type says.
bool isPictureFile(const std::string& path) {
  auto bytes = readFile(path);
  return bytes && static_cast<bool>(media::probePicture(*bytes));
}

}  // namespace

AttachmentLoader::AttachmentLoader(std::shared_ptr<ShareFolder> folder, std::shared_ptr<const AppFileConfinement> allowed,
                                   std::shared_ptr<const VYRWhitelist> whitelist, std::string dataStem)
    : folder_(std::move(folder)), allowed_(std::move(allowed)), whitelist_(std::move(whitelist)), dataStem_(std::move(dataStem)) {}

// "a.tar.gz" gives "gz", ".profile" gives "profile" and "name." gives "".
std::string AttachmentLoader::extensionOf(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  return dot == std::string::npos ? "" : fileName.substr(dot + 1);
}

// Goes from the extension to a type identifier and from there to a MIME type; when either step
// finds nothing the result is "".
std::string AttachmentLoader::mimeTypeFor(const std::string& fileName) const {
  auto& types = platform::current().contentTypes();
  auto identifier = types.typeIdentifierForExtension(extensionOf(fileName));
  if (!identifier) return "";
  return types.mimeTypeForTypeIdentifier(*identifier).value_or("");
}

std::optional<Attachment> AttachmentLoader::load(const Value& source) {
  platform::assertBackgroundThread();
  if (source.isNull()) return std::nullopt;
  if (!source.isString()) {
    logLine("Attachment skipped: a source must be a text");
    return std::nullopt;
  }
  const std::string& text = source.asString();
  // Failures are remembered as well as files, so a source listed twice in a share is fetched and
  // stored once, and a bad one is neither tried nor logged again.
  if (auto it = loaded_.find(text); it != loaded_.end()) return it->second;
  auto resolved = resolve(text);
  if (!resolved) logLine("Attachment %@ skipped: %@", {shown(text), resolved.error()});
  auto attachment = std::move(resolved).asOptional();
  // The handlers leave isPicture false; it is settled here, before the result is remembered, so
  // that later hits carry it too.
  if (attachment) attachment->isPicture = isPictureFile(attachment->path);
  loaded_.emplace(text, attachment);
  return attachment;
}

// Content that is no picture stays remembered, so a later load of the same source still returns
// it. Past the first test the source is known to be a text, which makes asString valid in the log
// line.
std::optional<Attachment> AttachmentLoader::loadPicture(const Value& source) {
  auto attachment = load(source);
  if (!attachment || attachment->isPicture) return attachment;
  logLine("Attachment %@ skipped: no picture", {shown(source.asString())});
  return std::nullopt;
}

Expected<Attachment> AttachmentLoader::resolve(const std::string& source) {
  // Only a URL is remote: "httpdocs/a.png" is a file of the app.
  std::string lower = toLower(source.substr(0, 8));
  if (startsWith(lower, "http://") || startsWith(lower, "https://")) return remote(source);
  if (startsWith(source, "www/")) {
    // Resolved inside the bundle: a name that climbs out of it finds nothing.
    auto path = platform::current().bundle().pathForResource(source, "");
    if (!path) return fail("no such file in the bundle");
    return localFile(*path);
  }
  if (startsWith(source, "file://")) {
    auto url = Url::parse(source);
    if (!url || !url->isFileUrl() || !url->isPathDecodable() || url->path().empty()) return fail("not a file URL");
    return localFile(url->path());
  }
  if (startsWith(source, "data:")) return dataUrl(source);
  if (startsWith(source, "assets-library://")) return libraryAsset(source);
  if (startsWith(source, "base64:")) return base64Text(source);
  return localFile(source);
}

// Needs the share's folder, which makes its directory on the first store. The MIME type follows
// the extension of the stored name; handlers that know a better one overwrite it afterwards.
Expected<Attachment> AttachmentLoader::stored(const std::string& name, const Bytes& bytes) {
  VYR_TRY_ASSIGN(std::string path, folder_->store(name, bytes));
  // The name the folder gave it: numbered when another attachment of the share had it, so that
  // "dl?id=7" and "dl?id=8" (the query dropped) stay two names.
  std::string storedName = lastComponent(path);
  return Attachment{path, storedName, mimeTypeFor(storedName), false};
}

Expected<Attachment> AttachmentLoader::localFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  // The confinement judges file URLs, so a relative path is made absolute first. The attachment
  // itself keeps the path as it was given.
  if (allowed_->refuses(Url::fileUrlWithPath(std::filesystem::absolute(path).string()))) return fail("outside the app's folders");
  std::string name = lastComponent(path);
  return Attachment{path, name, mimeTypeFor(name), false};
}

Expected<Attachment> AttachmentLoader::remote(const std::string& url) {
  auto parsed = Url::parse(url);
  if (!parsed) return fail("not a URL");
  if (!whitelist_) return fail("no whitelist to judge it");
  // Called with the text of each address to be judged; one that does not parse is turned down. The
  // whitelist is captured by shared pointer, so the judge does not depend on the loader.
  auto fetched = platform::fetchRemote(url, [whitelist = whitelist_](const std::string& text) {
    auto target = Url::parse(text);
    return target && !whitelist->refusesRequestTo(*target);
  });
  if (!fetched.bytes) return fail(fetched.failure);
  // The last part of the address's path becomes the file name; if it is empty, the folder refuses
  // it and the attachment is skipped.
  return stored(lastComponent(parsed->path()), *fetched.bytes);
}

// "data:image/png;base64,AAAA" with the stem "file" has the header "image/png;base64", the type
// "image/png" and the subtype "png", so it is stored as "file.png". "data:,hi" has an empty
// header, counts as "text/plain" and becomes "file.plain". Without ";base64" the content is read
// as percent-escaped text.
Expected<Attachment> AttachmentLoader::dataUrl(const std::string& source) {
  auto comma = source.find(',');
  if (comma == std::string::npos) return fail("a data URL without content");
  std::string header = source.substr(5, comma - 5);
  std::string mimeType = header.substr(0, header.find(';'));
  if (mimeType.empty()) mimeType = "text/plain";
  std::string content = source.substr(comma + 1);
  std::optional<Bytes> bytes;
  if (toLower(header).find(";base64") != std::string::npos) {
    bytes = base64DecodeStrict(content);
  } else if (auto text = removePercentEscapes(content)) {
    bytes = Bytes(text->begin(), text->end());
  }
  if (!bytes) return fail("undecodable content");
  std::string subtype = mimeType.substr(mimeType.rfind('/') + 1);
  VYR_TRY_ASSIGN(Attachment attachment, stored(subtype.empty() ? dataStem_ : dataStem_ + "." + subtype, *bytes));
  // The type the URL states wins over the one derived from the made-up name, whose extension may
  // be unknown to the platform.
  attachment.mimeType = mimeType;
  return attachment;
}

// "base64:a.png//AAAA" splits into the name "a.png" and the content "AAAA". The first "//"
// separates them, because Base64 content may itself contain "//" while a name with "/" would be
// refused anyway.
Expected<Attachment> AttachmentLoader::base64Text(const std::string& source) {
  std::string rest = source.substr(7);
  auto separator = rest.find("//");
  if (separator == std::string::npos) return fail("no content after the name");
  auto bytes = base64DecodeStrict(rest.substr(separator + 2));
  if (!bytes) return fail("undecodable content");
  return stored(rest.substr(0, separator), *bytes);
}

Expected<Attachment> AttachmentLoader::libraryAsset(const std::string& source) {
  auto url = Url::parse(source);
  if (!url) return fail("not a URL");
  // The callback shares ownership of the promise, so an answer that comes after the wait below has
  // given up still finds a live promise to fill.
  auto answer = std::make_shared<std::promise<platform::PhotoAssetAnswer>>();
  auto future = answer->get_future();
  platform::current().photoLibrary().assetForUrl(*url, [answer](platform::PhotoAssetAnswer got) { answer->set_value(std::move(got)); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return fail("the photo library did not answer");
  auto got = future.get();
  if (got.kind != platform::PhotoAssetAnswer::Kind::Asset) return fail("no such asset");
  bool png = got.asset.mimeType == "image/png";
  VYR_TRY_ASSIGN(Attachment attachment, stored(png ? "asset.png" : "asset.jpg", got.asset.bytes));
  // The library's own type replaces the guess from the name: anything but "image/png" was stored
  // as "asset.jpg".
  if (!got.asset.mimeType.empty()) attachment.mimeType = got.asset.mimeType;
  return attachment;
}

}  // namespace vyr
