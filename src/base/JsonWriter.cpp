// The encoding half of Json.h.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/Json.h"

namespace vyr {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or, when it is
// ill-formed, the negated length of its maximal subpart (the bytes that one U+FFFD replaces).
int sequenceLength(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = at(0);
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return -1;
  }
  if (bytes.size() < 2 || at(1) < low || at(1) > high) return -1;
  for (int k = 2; k < length; ++k)
    if (static_cast<std::size_t>(k) >= bytes.size() || !isContinuation(at(static_cast<std::size_t>(k)))) return -k;
  return length;
}

// Whether the eight bytes at `p` are all printable ASCII other than '"' and '\\', the bytes a
// string literal carries as they are; checked a word at a time, as large texts are mostly such.
bool plainWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  bool control = ((w - kOnes * 0x20) & ~w & kHighs) != 0;
  return (w & kHighs) == 0 && !control && !hasZeroByte(w ^ (kOnes * '"')) && !hasZeroByte(w ^ (kOnes * '\\'));
}

void appendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

// A JSON string literal. "/" is not escaped. U+2028 and U+2029 are, because they end a line inside
// script string literals of older engines and the text is evaluated as script in the page.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t runStart = 0;
  std::size_t i = 0;
  auto flushRun = [&] { out.append(text.substr(runStart, i - runStart)); };
  out.reserve(out.size() + text.size() + 2);
  while (i < text.size()) {
    while (i + 8 <= text.size() && plainWord(text.data() + i)) i += 8;
    if (i == text.size()) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      int length = sequenceLength(text.substr(i));
      bool lineSeparator = length == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8;
      if (length > 0 && !lineSeparator) {
        i += static_cast<std::size_t>(length);
        continue;
      }
      flushRun();
      if (lineSeparator) {
        appendUnicodeEscape(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
        i += 3;
      } else {
        out += kReplacementCharacter;
        i += static_cast<std::size_t>(-length);
      }
      runStart = i;
      continue;
    }
    flushRun();
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: appendUnicodeEscape(out, c);
    }
    runStart = ++i;
  }
  flushRun();
  out += '"';
}

void appendNumber(std::string& out, double number) {
  // JSON has no form for them; null is what a page's JSON.stringify writes too.
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, std::int64_t number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

class Writer {
 public:
  explicit Writer(JsonLayout layout) : pretty_(layout == JsonLayout::Pretty) {}

  // `depth`: the number of lists and maps around the value.
  bool write(const Value& value, int depth) {
    switch (value.kind()) {
      case Value::Kind::Null: out += "null"; return true;
      case Value::Kind::Boolean: out += value.asBool() ? "true" : "false"; return true;
      case Value::Kind::Integer: appendNumber(out, value.asInt()); return true;
      case Value::Kind::Real: appendNumber(out, value.asDouble()); return true;
      case Value::Kind::Text: appendQuoted(out, value.asString()); return true;
      case Value::Kind::Data: error = "a byte buffer has no JSON form"; return false;
      case Value::Kind::List: return writeArray(value.asArray(), depth + 1);
      case Value::Kind::Map: return writeObject(value.asObject(), depth + 1);
    }
    return false;
  }

  // `depth`: the nesting level of the list or map itself, 1 at the top.
  bool writeArray(std::span<const Value> list, int depth) {
    if (!enter(depth)) return false;
    out += '[';
    bool first = true;
    for (const Value& member : list) {
      if (!first) out += ',';
      first = false;
      newLine(depth);
      if (!write(member, depth)) return false;
    }
    if (!list.empty()) newLine(depth - 1);
    out += ']';
    return true;
  }

  bool writeObject(const Object& map, int depth) {
    if (!enter(depth)) return false;
    out += '{';
    bool first = true;
    for (const auto& [key, member] : map) {
      if (!first) out += ',';
      first = false;
      newLine(depth);
      appendQuoted(out, key);
      out += pretty_ ? ": " : ":";
      if (!write(member, depth)) return false;
    }
    if (!map.empty()) newLine(depth - 1);
    out += '}';
    return true;
  }

 private:
  bool enter(int depth) {
    if (depth <= kMaxJsonDepth) return true;
    error = "the value nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }

  void newLine(int depth) {
    if (!pretty_) return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  bool pretty_;

 public:
  std::string out;
  std::string error;
};

Expected<std::string> finish(Writer& writer, bool written) {
  if (!written) return fail(std::move(writer.error));
  return std::move(writer.out);
}

}  // namespace

Expected<std::string> encodeJson(const Value& value, JsonLayout layout) {
  Writer writer(layout);
  return finish(writer, writer.write(value, 0));
}

Expected<std::string> encodeJsonList(std::span<const Value> members, JsonLayout layout) {
  Writer writer(layout);
  return finish(writer, writer.writeArray(members, 1));
}

Expected<std::string> encodeJsonMap(const Object& map, JsonLayout layout) {
  Writer writer(layout);
  return finish(writer, writer.writeObject(map, 1));
}

}  // namespace vyr
