/*
 * Turns a tree of values into XML property list text and puts that text in place of a file. One
 * string grows as the writer recurses through lists and maps, and a false from any level goes
 * straight up, so partial text is dropped and never returned. The file function has the complete
 * text before it touches the disk. It then writes, flushes and closes a sibling file and renames
 * it over the target, so a failure before the rename leaves the old content as it was.
 */
#include "base/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/Base64.h"
#include "base/PropertyListScalars.h"
#include "base/Text.h"
#include "base/FileWrites.h"

namespace vyr {
namespace {

// Whether XML 1.0 can carry every character of the (valid UTF-8) text: no control characters
// but tab, line feed and carriage return, and neither U+FFFE nor U+FFFF.
bool fitsXml(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // U+FFFE is EF BF BE and U+FFFF is EF BF BF; clearing the lowest bit of the third byte makes
    // one comparison cover both.
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
      return false;
  }
  return true;
}

class Writer {
 public:
  std::string out;

  // Appends one value, indented and ended by a line feed. Indentation goes out before the kind is
  // looked at, so after a false `out` ends in unfinished text and must be thrown away.
  bool value(const Value& v, std::size_t indent, std::size_t depth) {
    out.append(indent, '\t');
    switch (v.kind()) {
      // A property list has no element for null, so a single null anywhere fails the whole tree.
      case Value::Kind::Null: return false;
      case Value::Kind::Boolean: out += v.asBool() ? "<true/>\n" : "<false/>\n"; return true;
      case Value::Kind::Integer: return scalar("integer", std::to_string(v.asInt()));
      case Value::Kind::Real: return scalar("real", plist::formatReal(v.asDouble()));
      case Value::Kind::Text: return element("string", v.asString());
      case Value::Kind::Data: return scalar("data", base64Encode(v.asBytes()));
      case Value::Kind::List:
        // The root has depth 0, so containers nest at most kMaxDepth deep, which also bounds this
        // recursion. A scalar at that depth is still written.
        if (depth == plist::kMaxDepth) return false;
        if (v.asArray().empty()) {
          out += "<array/>\n";
          return true;
        }
        out += "<array>\n";
        for (const Value& item : v.asArray())
          if (!value(item, indent + 1, depth + 1)) return false;
        return close("array", indent);
      case Value::Kind::Map:
        if (depth == plist::kMaxDepth) return false;
        if (v.asObject().empty()) {
          out += "<dict/>\n";
          return true;
        }
        out += "<dict>\n";
        for (const auto& [key, item] : v.asObject()) {
          out.append(indent + 1, '\t');
          // Keys are free text and need the same checks and escapes as strings. The key's line is
          // indented here because element() does not indent, while value() indents its own.
          if (!element("key", key) || !value(item, indent + 1, depth + 1)) return false;
        }
        return close("dict", indent);
    }
    return false;
  }

 private:
  // Copies the text unescaped, so it suits only text that cannot hold markup characters, such as
  // digits or Base64.
  bool scalar(std::string_view tag, std::string_view text) {
    out.append("<").append(tag).append(">").append(text).append("</").append(tag).append(">\n");
    return true;
  }

  bool element(std::string_view tag, std::string_view text) {
    // The UTF-8 check comes first because fitsXml relies on well-formed sequences. Nothing of this
    // element is written when either fails.
    if (!isValidUtf8(text) || !fitsXml(text)) return false;
    out.append("<").append(tag).append(">");
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A literal carriage return would come back as a line feed.
        case '\r': out += "&#13;"; break;
        default: out += c;
      }
    }
    out.append("</").append(tag).append(">\n");
    return true;
  }

  bool close(std::string_view tag, std::size_t indent) {
    out.append(indent, '\t').append("</").append(tag).append(">\n");
    return true;
  }
};

// A new file beside `file` that no one else uses, or -1.
int createSibling(const std::filesystem::path& file, std::filesystem::path& created) {
  // The counter keeps threads of this process apart, and the process id in the name keeps
  // processes apart.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name stays in the target's folder because rename() cannot move a file across file
    // systems.
    created = file;
    created.replace_filename("." + file.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter++) + ".tmp");
    int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; any other error would meet the next name
    // too, so it ends the loop with -1.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> writePropertyList(const Value& value) {
  Writer writer;
  writer.out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  if (!writer.value(value, 0, 0)) return std::nullopt;
  writer.out += "</plist>\n";
  // A member of a local object is not moved from implicitly, so without std::move the whole text
  // would be copied.
  return std::move(writer.out);
}

bool writePropertyListFile(const std::filesystem::path& file, const Value& value) {
  auto text = writePropertyList(value);
  // A path such as "folder/" has no file name to build a sibling from or to rename onto.
  if (!text || file.filename().empty()) return false;
  std::filesystem::path temporary;
  int fd = createSibling(file, temporary);
  if (fd < 0) return false;
  struct stat existing;
  // The mask drops the file type bits, so 0100644 becomes 0644. With no existing file the new one
  // keeps 0666 less the umask.
  if (::stat(file.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);  // keep the file's mode
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // empty or partial file.
  bool ok = writeAll(fd, text->data(), text->size()) && ::fsync(fd) == 0;
  // close() stands first so that it runs even when the write has already failed.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  syncFolder(file.parent_path());
  return true;
}

}  // namespace vyr
