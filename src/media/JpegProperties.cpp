#include "media/JpegProperties.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/Text.h"
#include "media/JpegSegments.h"
#include "media/VYRJpegHeaderWriter.h"

namespace vyr::media {
namespace {

using TagFormat = VYRJpegHeaderWriter::TagFormat;

// One entry of a directory as hex text: its 8 head bytes and its value's bytes.
struct Entry {
  std::string head;
  std::string data;
};

const Object* subMap(const Object& properties, std::string_view key) {
  const Value* v = properties.find(key);
  return v && v->isObject() ? &v->asObject() : nullptr;
}

// A number, or a text read as one; none for anything else and for NaN and infinities.
std::optional<double> finiteNumber(const Value* v) {
  if (!v || !(v->isNumber() || v->isString())) return std::nullopt;
  double d = v->isString() ? textDoubleValue(v->asString()) : v->asDouble();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

class GpsDirectory {
 public:
  explicit GpsDirectory(const VYRJpegHeaderWriter& writer) : writer_(writer) {}

  // Entries in ascending tag order, as readers of the directory expect.
  std::vector<Entry> entries(const Object& gps) const {
    std::vector<Entry> out;
    out.push_back({head("0000", 1, 4), "02020000"});  // version 2.2.0.0
    addReference(out, gps, "LatitudeRef", "0001", "NS");
    addDegrees(out, gps, "Latitude", "0002");
    addReference(out, gps, "LongitudeRef", "0003", "EW");
    addDegrees(out, gps, "Longitude", "0004");
    if (auto ref = finiteNumber(gps.find("AltitudeRef")); ref && (*ref == 0 || *ref == 1)) {
      out.push_back({head("0005", 1, 1), *ref == 0 ? "00000000" : "01000000"});
    }
    if (auto altitude = finiteNumber(gps.find("Altitude"))) {
      out.push_back({head("0006", 5, 1), fixed(std::fabs(*altitude), 1000)});
    }
    if (auto time = timeOfDay(gps.find("TimeStamp"))) {
      out.push_back({head("0007", 5, 3), whole((*time)[0]) + whole((*time)[1]) + fixed((*time)[2], 1000000)});
    }
    const Value* date = gps.find("DateStamp");
    if (date && date->isString() && date->asString().size() == 10) {
      TagFormat format{"001d", 2, 11, "00"};
      if (auto data = writer_.createIFDElementDataWithFormat(format, *date)) out.push_back({head("001d", 2, 11), *data});
    }
    return out;
  }

 private:
  std::string head(const char* tag, int type, int count) const {
    TagFormat format{tag, type, count, std::nullopt};
    return *writer_.createIFDElement(tag, &format, Value());
  }

  // Whole numbers of degrees, minutes and hours.
  std::string whole(double value) const {
    std::int32_t numerator = 0, denominator = 0;
    return writer_.decimalToUnsignedRational(value, numerator, denominator);
  }

  // Seconds in millionths and altitudes in thousandths: a continued fraction of nine terms can
  // miss the sixth decimal of a timestamp, a fixed denominator keeps every digit the text had.
  // Readers take a RATIONAL as unsigned 32-bit numbers, which hold 4294 s or 4294 km in these.
  static std::string fixed(double value, std::uint32_t denominator) {
    char buf[24];
    double scaled = std::min(std::round(value * denominator), 4294967295.0);
    std::snprintf(buf, sizeof buf, "%08x%08x", static_cast<std::uint32_t>(scaled), denominator);
    return buf;
  }

  void addReference(std::vector<Entry>& out, const Object& gps, const char* key, const char* tag,
                    std::string_view allowed) const {
    const Value* v = gps.find(key);
    if (!v || !v->isString() || v->asString().size() != 1 || allowed.find(v->asString()[0]) == std::string_view::npos) {
      return;
    }
    TagFormat format{tag, 2, 2, "00"};
    out.push_back({head(tag, 2, 2), *writer_.createIFDElementDataWithFormat(format, *v)});
  }

  // Degrees, minutes and seconds, the last with its fraction.
  void addDegrees(std::vector<Entry>& out, const Object& gps, const char* key, const char* tag) const {
    auto value = finiteNumber(gps.find(key));
    if (!value || std::fabs(*value) > 180) return;
    double v = std::fabs(*value);
    double degrees = std::floor(v);
    double minutes = std::floor((v - degrees) * 60);
    double seconds = ((v - degrees) * 60 - minutes) * 60;
    out.push_back({head(tag, 5, 3), whole(degrees) + whole(minutes) + fixed(seconds, 1000000)});
  }

  static std::optional<std::array<double, 3>> timeOfDay(const Value* v) {
    if (!v || !v->isString()) return std::nullopt;
    int hours = 0, minutes = 0;
    double seconds = 0;
    char rest = 0;
    if (std::sscanf(v->asString().c_str(), "%2d:%2d:%lf%c", &hours, &minutes, &seconds, &rest) != 3) return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || !(seconds >= 0 && seconds < 61)) return std::nullopt;
    return std::array<double, 3>{double(hours), double(minutes), seconds};
  }

  const VYRJpegHeaderWriter& writer_;
};

Entry pointerEntry(const VYRJpegHeaderWriter& writer, const char* tag, std::int64_t position) {
  TagFormat format{tag, 4, 1, std::nullopt};
  return {*writer.createIFDElement(tag, &format, Value()),
          *writer.createIFDElementDataWithFormat(format, Value(static_cast<long long>(position)))};
}

// A directory block at `position` (from the TIFF header): count, entries, next-directory link,
// then the values longer than 4 bytes. Returns the text and moves `position` past the block.
std::string directoryBlock(const std::vector<Entry>& entries, std::int64_t& position) {
  char count[8];
  std::snprintf(count, sizeof count, "%04zx", entries.size());
  std::int64_t addr = position + 2 + 12 * static_cast<std::int64_t>(entries.size()) + 4;
  std::string text = count, data;
  for (const Entry& e : entries) {
    text += e.head;
    if (e.data.size() <= 8) {
      text += e.data;
    } else {
      char offset[16];
      std::snprintf(offset, sizeof offset, "%08x", static_cast<std::uint32_t>(addr));
      text += offset;
      data += e.data;
      addr += static_cast<std::int64_t>(e.data.size() / 2);
    }
  }
  position = addr;
  return text + "00000000" + data;
}

// The TIFF structure (header and directories) as hex text, or none when it would not fit a
// segment. `exif` may be left out by the caller to make room for the rest.
std::optional<std::string> tiffStructure(const VYRJpegHeaderWriter& writer, const Object& properties,
                                         const Object* exif, const Object* gps, std::vector<std::string>& skipped) {
  std::vector<Entry> first;
  if (const Value* v = properties.find("Orientation")) {
    auto orientation = finiteNumber(v);
    if (orientation && *orientation >= 1 && *orientation <= 8 && *orientation == std::trunc(*orientation)) {
      TagFormat format{"0112", 3, 1, std::nullopt};
      first.push_back({*writer.createIFDElement("Orientation", &format, Value()),
                       *writer.createIFDElementDataWithFormat(format, Value(*orientation))});
    } else {
      skipped.push_back("Orientation");
    }
  }
  // The sub-directories follow the first directory, whose size is known before their offsets.
  std::size_t firstCount = first.size() + (exif ? 1 : 0) + (gps ? 1 : 0);
  std::int64_t position = 8 + 2 + 12 * static_cast<std::int64_t>(firstCount) + 4;
  std::string exifBlock;
  if (exif) {
    first.push_back(pointerEntry(writer, "8769", position));
    std::int32_t offset = static_cast<std::int32_t>(position);
    auto block = writer.createExifIFDFromDict(*exif, writer.SubIFDTagFormatDict, false, offset, &skipped);
    if (!block) return std::nullopt;
    exifBlock = std::move(*block);
    position = offset;
  }
  std::string gpsBlock;
  if (gps) {
    first.push_back(pointerEntry(writer, "8825", position));
    gpsBlock = directoryBlock(GpsDirectory(writer).entries(*gps), position);
  }
  std::int64_t firstPosition = 8;
  std::string tiff = "4d4d002a00000008" + directoryBlock(first, firstPosition) + exifBlock + gpsBlock;
  if (tiff.size() / 2 + 8 > 0xFFFF) return std::nullopt;
  return tiff;
}

}  // namespace

Object gpsPropertiesForLocation(const LocationFix& fix) {
  auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  Object gps;
  gps.set("LatitudeRef", fix.latitude < 0 ? "S" : "N");
  gps.set("Latitude", single(std::fabs(fix.latitude)));
  gps.set("LongitudeRef", fix.longitude < 0 ? "W" : "E");
  gps.set("Longitude", single(std::fabs(fix.longitude)));
  if (!std::isnan(fix.altitude)) {
    gps.set("AltitudeRef", fix.altitude < 0 ? "1" : "0");
    gps.set("Altitude", single(std::fabs(fix.altitude)));
  }
  auto seconds = std::chrono::floor<std::chrono::seconds>(fix.timestamp);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(fix.timestamp - seconds).count();
  std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char time[40], date[40];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%06lld", utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long long>(micros));
  std::snprintf(date, sizeof date, "%04d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  gps.set("TimeStamp", std::string(time));
  gps.set("DateStamp", std::string(date));
  return gps;
}

std::optional<Bytes> jpegWithProperties(std::span<const std::uint8_t> jpeg, const Object& properties,
                                        std::vector<std::string>* skippedFields) {
  auto segments = jpegHeaderSegments(jpeg);
  if (!segments) return std::nullopt;
  VYRJpegHeaderWriter writer;

  std::vector<std::string> skipped;
  for (const auto& [key, value] : properties) {
    if (key != "Orientation" && key != "{Exif}" && key != "{GPS}") skipped.push_back(key);
  }
  const Object* exif = subMap(properties, "{Exif}");
  if (exif) {
    for (const auto& [key, value] : *exif) {
      if (!writer.SubIFDTagFormatDict.contains(key)) skipped.push_back(key);
    }
  }
  const Object* gps = subMap(properties, "{GPS}");
  auto tiff = tiffStructure(writer, properties, exif, gps, skipped);
  if (!tiff && exif) {
    // Exif fields too large for one segment must not cost the picture its position.
    for (const auto& [key, value] : *exif) {
      if (writer.SubIFDTagFormatDict.contains(key)) skipped.push_back(key);
    }
    tiff = tiffStructure(writer, properties, nullptr, gps, skipped);
  }
  if (!tiff) return std::nullopt;
  if (skippedFields) *skippedFields = std::move(skipped);
  char lengthText[24];
  std::snprintf(lengthText, sizeof lengthText, "%04zx", tiff->size() / 2 + 8);
  Bytes segment = writer.bytesFromHexText("ffe1" + std::string(lengthText) + "457869660000" + *tiff);

  // After the start of the file and its JFIF segments, in place of any Exif segment.
  std::size_t insertAt = 2;
  for (const JpegSegment& s : *segments) {
    if (s.marker != 0xE0 || s.offset != insertAt) break;
    insertAt = s.offset + s.size;
  }
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(insertAt));
  out.insert(out.end(), segment.begin(), segment.end());
  std::size_t cursor = insertAt;
  for (const JpegSegment& s : *segments) {
    if (s.offset < insertAt || !isExifSegment(jpeg, s)) continue;
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(cursor), jpeg.begin() + static_cast<std::ptrdiff_t>(s.offset));
    cursor = s.offset + s.size;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(cursor), jpeg.end());
  return out;
}

}  // namespace vyr::media
