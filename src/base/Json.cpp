#include "base/Json.h"

#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vyr {
namespace {

namespace dom = simdjson::dom;

// A thread's parser keeps buffers for documents up to this size; a larger document's buffers
// (many times its size) are let go once it is read, so that one large batch does not hold
// them on every thread that parsed one.
constexpr std::size_t kRetainedParserCapacity = 1u << 20;
// Up to this many members, a duplicate key is found by a linear look-up; beyond it, by a hash map.
constexpr std::size_t kLinearObjectSize = 16;

dom::parser makeParser() {
  dom::parser parser;
  // The parser enforces the depth limit itself and keeps it when it grows. Only an exhausted
  // memory makes this fail, and then the first parse reports it.
  [[maybe_unused]] simdjson::error_code code = parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaxJsonDepth);
  return parser;
}

dom::parser& threadParser() {
  thread_local dom::parser parser = makeParser();
  return parser;
}

Value toValue(dom::element element);

Object toObject(dom::object members) {
  Object out;
  out.reserve(members.size());
  if (members.size() <= kLinearObjectSize) {
    for (dom::key_value_pair member : members) out.set(std::string(member.key), toValue(member.value));
    return out;
  }
  // The last value of a repeated key wins, at the place of its first occurrence.
  std::unordered_map<std::string_view, std::size_t> indexOfKey;
  indexOfKey.reserve(members.size());
  for (dom::key_value_pair member : members) {
    auto [slot, fresh] = indexOfKey.try_emplace(member.key, out.size());
    if (fresh) out.appendUnchecked(std::string(member.key), toValue(member.value));
    else (out.begin() + static_cast<std::ptrdiff_t>(slot->second))->second = toValue(member.value);
  }
  return out;
}

Value toValue(dom::element element) {
  switch (element.type()) {
    case dom::element_type::ARRAY: {
      dom::array members = element.get_array().value_unsafe();
      Array out;
      out.reserve(members.size());
      for (dom::element member : members) out.push_back(toValue(member));
      return Value(std::move(out));
    }
    case dom::element_type::OBJECT: return Value(toObject(element.get_object().value_unsafe()));
    case dom::element_type::INT64: return Value(element.get_int64().value_unsafe());
    // Integers beyond the signed 64-bit range are floating-point numbers here.
    case dom::element_type::UINT64: return Value(static_cast<double>(element.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE: return Value(element.get_double().value_unsafe());
    case dom::element_type::STRING: return Value(element.get_string().value_unsafe());
    case dom::element_type::BOOL: return Value(element.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE: break;
  }
  return Value();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// simdjson refuses integers beyond 64 bits, which JSON allows and which a page writes for
// numbers such as 1e20 ("100000000000000000000"). This gives the text with ".0" appended to each
// such integer, so that they are read as floating point, or none when the text has none.
// Appending ".0" to an integer keeps valid JSON valid and invalid JSON invalid.
std::optional<std::string> widenHugeIntegers(std::string_view text) {
  std::string widened;
  std::size_t copiedUpTo = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && !isDigit(c)) continue;
    std::size_t start = i;
    if (c == '-') ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    std::size_t integerEnd = i;
    bool isInteger = true;
    if (i < text.size() && text[i] == '.') {
      isInteger = false;
      for (++i; i < text.size() && isDigit(text[i]);) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      isInteger = false;
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
      while (i < text.size() && isDigit(text[i])) ++i;
    }
    if (isInteger && integerEnd - start >= 19) {
      std::int64_t ignored;
      auto [end, status] = std::from_chars(text.data() + start, text.data() + integerEnd, ignored);
      if (status == std::errc::result_out_of_range) {
        widened.append(text.substr(copiedUpTo, integerEnd - copiedUpTo));
        widened += ".0";
        copiedUpTo = integerEnd;
      }
    }
    --i;  // the loop's step reads the character after the number
  }
  if (copiedUpTo == 0) return std::nullopt;
  widened.append(text.substr(copiedUpTo));
  return widened;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the "\uXXXX" escape at `at`, or -1 when there is none there.
int escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    int digit = hexValue(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// A page's text may hold half a surrogate pair (JSON.stringify writes it as an escape), which
// simdjson refuses: this gives the text with each such escape replaced by "\uFFFD", or none
// when it has none.
std::optional<std::string> replaceLoneSurrogates(std::string_view text) {
  std::string repaired;
  std::size_t copiedUpTo = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
      continue;
    }
    if (c != '\\') continue;
    int unit = escapedUnit(text, i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      ++i;  // another escape: skip the character it escapes
      continue;
    }
    int next = escapedUnit(text, i + 6);
    if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      i += 11;  // a whole pair
      continue;
    }
    repaired.append(text.substr(copiedUpTo, i - copiedUpTo));
    repaired += "\\uFFFD";
    copiedUpTo = i + 6;
    i += 5;
  }
  if (copiedUpTo == 0) return std::nullopt;
  repaired.append(text.substr(copiedUpTo));
  return repaired;
}

std::string describe(simdjson::error_code code) {
  switch (code) {
    case simdjson::UTF8_ERROR: return "the text is not valid UTF-8";
    case simdjson::DEPTH_ERROR: return "the JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    case simdjson::EMPTY: return "the text holds no JSON value";
    case simdjson::NUMBER_ERROR: return "invalid JSON: a number is malformed or out of range";
    default: return std::string("invalid JSON: ") + simdjson::error_message(code);
  }
}

}  // namespace

Expected<Value> parseJson(std::string_view text) {
  dom::parser& parser = threadParser();
  dom::element root;
  simdjson::error_code code = parser.parse(text.data(), text.size()).get(root);
  // Texts that valid JSON allows and simdjson does not are mended and read again (a text may
  // need both mends).
  std::optional<std::string> mended;
  for (int round = 0; round < 2 && (code == simdjson::NUMBER_ERROR || code == simdjson::STRING_ERROR); ++round) {
    std::string_view current = mended ? std::string_view(*mended) : text;
    auto next = code == simdjson::NUMBER_ERROR ? widenHugeIntegers(current) : replaceLoneSurrogates(current);
    if (!next) break;
    mended = std::move(next);
    code = parser.parse(mended->data(), mended->size()).get(root);
  }
  Expected<Value> value = code ? Expected<Value>(fail(describe(code))) : Expected<Value>(toValue(root));
  if (parser.capacity() > kRetainedParserCapacity) parser = makeParser();
  return value;
}

std::size_t jsonReaderCapacity() { return threadParser().capacity(); }

}  // namespace vyr
