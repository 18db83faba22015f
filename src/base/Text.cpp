/*
 * Converts, checks, escapes and measures text held as UTF-8 bytes. The functions keep no state
 * between calls and mostly work byte by byte; ICU is used only to lower-case text outside ASCII.
 * The readers of numbers and booleans take what they can from the start of the text and fall back
 * to 0 or false instead of reporting an error.
 */
#include "base/Text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/CLocale.h"

namespace vyr {

std::string toLower(std::string_view text) {
  bool ascii = true;
  // One byte from 0x80 up sends the whole text through ICU, because lower-casing can depend on
  // neighbouring characters.
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    std::uint32_t cp;
    // The lead byte gives the length and the top bits of the code point. A stray continuation byte
    // (0x80 to 0xBF) or one from 0xF8 up fits no pattern and is refused.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    // Refuses a sequence cut off by the end of the text, so the loop below cannot read past it.
    if (i + static_cast<std::size_t>(len) > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

std::string scriptStringLiteral(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // "<" is escaped so that "</script>" cannot close an inline script around the literal.
      case '<': out += "\\x3c"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Always two digits, so 0x1F becomes \x1f and a hexadecimal digit that follows in the
          // text is not drawn into the escape.
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line inside older script engines' string literals.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // Skips the two remaining bytes of the character; the loop's own step passes the first.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of a reference just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {
// Returns the index of the first character that counts, which equals the size when nothing is
// left; callers must test that before reading.
std::size_t skipSpaceSignZeros(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' || t[i] == '\f' || t[i] == '\v')) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && t[i] == '0') ++i;
  return i;
}
}  // namespace

bool textBoolValue(std::string_view text) {
  std::size_t i = skipSpaceSignZeros(text);
  if (i >= text.size()) return false;
  char c = text[i];
  // Zeros are already skipped, so any digit here means a number other than zero. "0.5" stops at
  // the point and reads as false.
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

double textDoubleValue(std::string_view text) {
  // The copy supplies the closing NUL that strtod and the look-ahead at p[1] rely on; a view need
  // not have one.
  std::string s(text);
  const char* begin = s.c_str();
  while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
  // Only decimal forms count: hexadecimal, "inf" and "nan" are not leading decimal numbers.
  const char* p = begin;
  if (*p == '+' || *p == '-') ++p;
  if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) return 0;
  // strtod would read "0x10" as 16.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0;
  char* end = nullptr;
  // strtod takes its decimal separator from the locale, and under one with a comma "12.5" would
  // stop at 12. The scope has to last until strtod returns.
  CLocaleScope numbers;
  double v = std::strtod(begin, &end);
  return end == begin ? 0 : v;
}

std::size_t utf16Length(std::string_view utf8, std::size_t atMost) {
  std::size_t units = 0;
  // The limit is tested before a character is counted, so one that takes two units can carry the
  // result to atMost + 1.
  for (std::size_t i = 0; i < utf8.size() && units < atMost; ++i) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string boundedForLog(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The text is longer than the limit, so text[cut] exists. With limit 4, "abc" and a euro sign (6
  // bytes) have a continuation byte at 4, so the cut moves back to 3 and gives "abc... (6 bytes)".
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

long long textLongLongValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int d = text[i] - '0';
    // Negative numbers are built downwards, since LLONG_MIN has no positive counterpart that could
    // be negated at the end.
    if (negative) {
      if (v < (LLONG_MIN + d) / 10) return LLONG_MIN;
      v = v * 10 - d;
    } else {
      // Tests before multiplying, because signed overflow is undefined. At v = 922337203685477580
      // a 7 still fits and gives LLONG_MAX exactly, while an 8 lowers the bound to ...579 and
      // saturates.
      if (v > (LLONG_MAX - d) / 10) return LLONG_MAX;
      v = v * 10 + d;
    }
  }
  return v;
}

std::string fillPlaceholders(std::string text,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> placeholders) {
  // A value put in is searched for the placeholders that come later, so the order matters. A
  // placeholder must not be empty: find() matches empty text everywhere and the inner loop would
  // not end.
  for (const auto& [placeholder, value] : placeholders)
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  return text;
}

std::string stableHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned bytes keep the digits the same where plain char is signed. The product wraps modulo
  // 2^64, as the hash intends.
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  // Sixteen digits, padded with zeros on the left, and the closing NUL.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

}  // namespace vyr
