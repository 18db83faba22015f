/*
 * Converts the text of integer, real and date elements to numbers, and doubles back to text. Each
 * parser first drops surrounding blanks and must then use up the whole remaining text; leftovers,
 * an empty text or a value out of range give nullopt, never a partly read number. Dates go through
 * a Cursor that eats fields from the left, and are then turned into a day count and seconds.
 */
#include "base/PropertyListScalars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vyr::plist {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a date's fields left to right.
struct Cursor {
  std::string_view rest;

  bool take(char c) {
    if (rest.empty() || rest.front() != c) return false;
    rest.remove_prefix(1);
    return true;
  }
  // Takes exactly `width` digits, so "1-" fails for width 2. On failure `rest` stays where it was,
  // but `out` may already be overwritten.
  bool number(int width, int& out) {
    if (rest.size() < static_cast<std::size_t>(width)) return false;
    out = 0;
    for (int i = 0; i < width; ++i) {
      if (!isDigit(rest[static_cast<std::size_t>(i)])) return false;
      out = out * 10 + (rest[static_cast<std::size_t>(i)] - '0');
    }
    rest.remove_prefix(static_cast<std::size_t>(width));
    return true;
  }
  double fraction() {
    double value = 0, scale = 0.1;
    while (!rest.empty() && isDigit(rest.front())) {
      value += (rest.front() - '0') * scale;
      scale /= 10;
      rest.remove_prefix(1);
    }
    return value;
  }
};

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
long long daysFromCivil(int year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  long long y = year - (month <= 2 ? 1 : 0);
  // Division rounds toward zero, so a negative year is shifted first: January of year 0 gives y =
  // -1, era -1 and yearOfEra 399.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yearOfEra = y - era * 400;
  long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 2001-01-01 has era 5, yearOfEra 0 and dayOfYear 306, hence 730485 + 306 - 719468 = 11323.
  return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short for this branch and fails below as decimal, because the "x" is left
  // over.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars takes no sign for an unsigned type, so "+-1" and "--1" stay errors.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  // The negative side reaches one further: 2^63 has no positive int64 form to negate, so it is
  // returned directly as the minimum.
  if (magnitude > kMax + 1) return std::nullopt;
  if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text) {
  text = trimmed(text);
  // from_chars reads a leading "-" but not "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this, "+-1" would be read as -1 once the plus is gone.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string formatReal(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
  return std::string(buffer, result.ptr);
}

std::optional<double> parseDate(std::string_view text) {
  Cursor c{trimmed(text)};
  int year, month, day, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  if (!c.number(4, year) || !c.take('-') || !c.number(2, month) || !c.take('-') || !c.number(2, day)) return std::nullopt;
  if (c.take('T')) {
    if (!c.number(2, hour) || !c.take(':') || !c.number(2, minute) || !c.take(':') || !c.number(2, second))
      return std::nullopt;
    if (c.take('.')) fraction = c.fraction();
  }
  int offset = 0;
  if (!c.take('Z') && !c.rest.empty()) {
    int sign = c.rest.front() == '-' ? -1 : 1;
    int offsetHours, offsetMinutes;
    if (!(c.take('+') || c.take('-')) || !c.number(2, offsetHours)) return std::nullopt;
    c.take(':');
    if (!c.number(2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    // Local time minus its offset is UTC: 12:00 at +02:00 has offset 7200 and counts as 10:00.
    offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
  }
  if (!c.rest.empty()) return std::nullopt;
  // The month is tested before the day because daysInMonth indexes its table with it. Second 60 is
  // let through for leap seconds and counts as the start of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  long long days = daysFromCivil(year, month, day) - daysFromCivil(2001, 1, 1);
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
}

}  // namespace vyr::plist
