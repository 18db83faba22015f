#include "media/HeifCodedSizes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/HevcSequenceSize.h"

namespace vyr::media {
namespace {

using ByteSpan = std::span<const std::uint8_t>;

constexpr std::uint32_t fourcc(const char (&code)[5]) {
  return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
         std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint8_t(code[3]);
}

std::string nameOf(std::uint32_t code) {
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((code >> shift) & 0xFF);
    name += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return name;
}

// Big-endian fields, read in order; a read past the end leaves the reader failed for good.
class Fields {
 public:
  explicit Fields(ByteSpan bytes) : bytes_(bytes) {}
  std::uint64_t number(std::size_t size) {
    if (size > bytes_.size() - std::min(at_, bytes_.size()) || size > 8) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes_[at_ + i];
    at_ += size;
    return value;
  }
  ByteSpan bytes(std::size_t size) {
    if (size > bytes_.size() - std::min(at_, bytes_.size())) {
      ok_ = false;
      return {};
    }
    ByteSpan taken = bytes_.subspan(at_, size);
    at_ += size;
    return taken;
  }
  ByteSpan rest() const { return ok_ ? bytes_.subspan(at_) : ByteSpan{}; }
  bool ok() const { return ok_; }

 private:
  ByteSpan bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

struct Box {
  std::uint32_t type;
  ByteSpan payload;
};

// The boxes laid one after another in `bytes`; with `lenient`, a last box that runs past the
// end (a file's data cut short, which the decoder's reader allows) ends the list.
Expected<std::vector<Box>> boxesIn(ByteSpan bytes, bool lenient = false) {
  std::vector<Box> boxes;
  for (std::size_t at = 0; at < bytes.size();) {
    Fields fields(bytes.subspan(at));
    std::uint64_t size = fields.number(4);
    std::uint32_t type = static_cast<std::uint32_t>(fields.number(4));
    std::size_t header = 8;
    if (size == 1) {
      size = fields.number(8);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    if (!fields.ok() || size < header || size > bytes.size() - at) {
      if (lenient) break;
      return fail("corrupt HEIF data: a box runs past its end");
    }
    boxes.push_back({type, bytes.subspan(at + header, static_cast<std::size_t>(size - header))});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

struct Extent {
  std::uint64_t offset = 0, length = 0;
};

struct Item {
  std::uint32_t type = 0;
  std::optional<HevcPictureSize> declared;  // its size box
  std::optional<ByteSpan> hevcConfiguration;
  bool located = false;
  std::uint64_t constructionMethod = 0, dataReference = 0;
  std::vector<Extent> extents;
  std::vector<std::uint32_t> inputs;       // the pictures it is derived from, in order
  std::vector<std::uint32_t> auxiliaries;  // its alpha, depth and other auxiliary pictures
};

struct HeifFile {
  ByteSpan bytes;
  ByteSpan itemData;  // the meta box's idat
  std::optional<std::uint32_t> primary;
  std::map<std::uint32_t, Item> items;
  // The item data read so far: items may share their data, so a file can name the same
  // megabytes for thousands of items, and this check must stay cheaper than the decode.
  mutable std::uint64_t dataRead = 0;
};

Expected<void> readItemInfos(ByteSpan payload, HeifFile& heif) {
  Fields fields(payload);
  int version = static_cast<int>(fields.number(1));
  fields.number(3);
  fields.number(version == 0 ? 2 : 4);
  if (!fields.ok()) return fail("corrupt HEIF data: item list cut short");
  VYR_TRY_ASSIGN(auto entries, boxesIn(fields.rest()));
  for (const Box& entry : entries) {
    if (entry.type != fourcc("infe")) continue;
    Fields info(entry.payload);
    int infoVersion = static_cast<int>(info.number(1));
    info.number(3);
    // Entries before version 2 name no item type: no picture.
    if (infoVersion < 2) continue;
    auto id = static_cast<std::uint32_t>(info.number(infoVersion == 2 ? 2 : 4));
    info.number(2);
    auto type = static_cast<std::uint32_t>(info.number(4));
    if (!info.ok()) return fail("corrupt HEIF data: item entry cut short");
    heif.items[id].type = type;
  }
  return {};
}

Expected<void> readItemLocations(ByteSpan payload, HeifFile& heif) {
  Fields fields(payload);
  int version = static_cast<int>(fields.number(1));
  fields.number(3);
  std::uint64_t sizes = fields.number(2);
  std::size_t offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 0xF, baseOffsetSize = (sizes >> 4) & 0xF;
  std::size_t indexSize = version >= 1 ? sizes & 0xF : 0;
  std::uint64_t count = fields.number(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count && fields.ok(); ++i) {
    Item& item = heif.items[static_cast<std::uint32_t>(fields.number(version < 2 ? 2 : 4))];
    item.located = true;
    if (version >= 1) item.constructionMethod = fields.number(2) & 0xF;
    item.dataReference = fields.number(2);
    std::uint64_t base = fields.number(baseOffsetSize);
    std::uint64_t extents = fields.number(2);
    item.extents.clear();
    for (std::uint64_t e = 0; e < extents && fields.ok(); ++e) {
      fields.number(indexSize);
      std::uint64_t offset = fields.number(offsetSize);
      item.extents.push_back({base + offset, fields.number(lengthSize)});
    }
  }
  if (!fields.ok()) return fail("corrupt HEIF data: item locations cut short");
  return {};
}

Expected<void> readItemReferences(ByteSpan payload, HeifFile& heif) {
  Fields fields(payload);
  int version = static_cast<int>(fields.number(1));
  fields.number(3);
  std::size_t idSize = version == 0 ? 2 : 4;
  VYR_TRY_ASSIGN(auto references, boxesIn(fields.rest()));
  for (const Box& reference : references) {
    Fields ids(reference.payload);
    auto from = static_cast<std::uint32_t>(ids.number(idSize));
    std::uint64_t count = ids.number(2);
    for (std::uint64_t i = 0; i < count && ids.ok(); ++i) {
      auto to = static_cast<std::uint32_t>(ids.number(idSize));
      if (reference.type == fourcc("dimg")) heif.items[from].inputs.push_back(to);
      if (reference.type == fourcc("auxl")) heif.items[to].auxiliaries.push_back(from);
    }
    if (!ids.ok()) return fail("corrupt HEIF data: item references cut short");
  }
  return {};
}

// The size and HEVC configuration boxes, through the associations of each item with them.
Expected<void> readItemProperties(ByteSpan payload, HeifFile& heif) {
  VYR_TRY_ASSIGN(auto boxes, boxesIn(payload));
  std::vector<Box> properties;
  for (const Box& box : boxes) {
    if (box.type != fourcc("ipco")) continue;
    VYR_TRY_ASSIGN(auto found, boxesIn(box.payload));
    properties = std::move(found);
  }
  for (const Box& box : boxes) {
    if (box.type != fourcc("ipma")) continue;
    Fields fields(box.payload);
    int version = static_cast<int>(fields.number(1));
    bool wideIndex = fields.number(3) & 1;
    std::uint64_t entries = fields.number(4);
    for (std::uint64_t i = 0; i < entries && fields.ok(); ++i) {
      Item& item = heif.items[static_cast<std::uint32_t>(fields.number(version < 1 ? 2 : 4))];
      std::uint64_t associations = fields.number(1);
      for (std::uint64_t a = 0; a < associations && fields.ok(); ++a) {
        std::uint64_t index = fields.number(wideIndex ? 2 : 1) & (wideIndex ? 0x7FFF : 0x7F);
        if (index == 0 || index > properties.size()) continue;
        const Box& property = properties[index - 1];
        if (property.type == fourcc("ispe") && !item.declared) {
          Fields size(property.payload);
          size.number(4);
          HevcPictureSize declared{static_cast<std::int64_t>(size.number(4)), static_cast<std::int64_t>(size.number(4))};
          if (!size.ok()) return fail("corrupt HEIF data: size box cut short");
          item.declared = declared;
        }
        if (property.type == fourcc("hvcC") && !item.hevcConfiguration) item.hevcConfiguration = property.payload;
      }
    }
    if (!fields.ok()) return fail("corrupt HEIF data: property associations cut short");
  }
  return {};
}

Expected<HeifFile> readHeifFile(ByteSpan bytes) {
  HeifFile heif{bytes, {}, std::nullopt, {}, 0};
  VYR_TRY_ASSIGN(auto top, boxesIn(bytes, true));
  auto meta = std::find_if(top.begin(), top.end(), [](const Box& box) { return box.type == fourcc("meta"); });
  if (meta == top.end() || meta->payload.size() < 4) return fail("corrupt HEIF data: no meta box");
  VYR_TRY_ASSIGN(auto boxes, boxesIn(meta->payload.subspan(4)));
  for (const Box& box : boxes) {
    if (box.type == fourcc("pitm")) {
      Fields fields(box.payload);
      int version = static_cast<int>(fields.number(1));
      fields.number(3);
      auto primary = static_cast<std::uint32_t>(fields.number(version == 0 ? 2 : 4));
      if (fields.ok()) heif.primary = primary;
    }
    if (box.type == fourcc("idat")) heif.itemData = box.payload;
  }
  // Types first, so that locations, references and properties find the items they name.
  for (const Box& box : boxes) {
    if (box.type == fourcc("iinf")) VYR_TRY(readItemInfos(box.payload, heif));
  }
  for (const Box& box : boxes) {
    if (box.type == fourcc("iloc")) VYR_TRY(readItemLocations(box.payload, heif));
    if (box.type == fourcc("iref")) VYR_TRY(readItemReferences(box.payload, heif));
    if (box.type == fourcc("iprp")) VYR_TRY(readItemProperties(box.payload, heif));
  }
  if (!heif.primary) return fail("corrupt HEIF data: no primary picture");
  return heif;
}

// An item's data: its extents, in order, from the file or from the meta box's own data.
Expected<std::vector<std::uint8_t>> dataOf(const HeifFile& heif, const Item& item) {
  if (item.dataReference != 0 || item.constructionMethod > 1)
    return fail("a HEIF picture whose data is kept elsewhere, which is not taken");
  ByteSpan source = item.constructionMethod == 0 ? heif.bytes : heif.itemData;
  std::vector<std::uint8_t> data;
  for (const Extent& extent : item.extents) {
    std::uint64_t length = extent.length == 0 && extent.offset <= source.size() ? source.size() - extent.offset : extent.length;
    if (extent.offset > source.size() || length > source.size() - extent.offset)
      return fail("corrupt HEIF data: a picture's data lies outside the file");
    heif.dataRead += length;
    if (heif.dataRead > 2 * std::uint64_t{heif.bytes.size()}) return fail("corrupt HEIF data: pictures that share their data over and over");
    data.insert(data.end(), source.begin() + extent.offset, source.begin() + extent.offset + length);
  }
  return data;
}

// Writers differ on whether a quarter-turned picture's size box states its size as coded or as
// shown; either way the decoder allocates the same pixels.
bool declares(const Item& item, const HevcPictureSize& made) {
  return made == *item.declared || made == HevcPictureSize{item.declared->height, item.declared->width};
}

std::string sizeText(const HevcPictureSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

Failure notTheDeclaredSize(std::uint32_t id, const Item& item, const HevcPictureSize& made) {
  return fail("corrupt HEIF data: the picture is not the size its header says (item " + std::to_string(id) + ", " +
              nameOf(item.type) + ": " + sizeText(made) + " for " + sizeText(*item.declared) + ")");
}

Expected<void> checkSequenceSize(std::uint32_t id, const Item& item, ByteSpan nal) {
  if (!isHevcSequenceParameterSet(nal)) return {};
  auto size = hevcSequencePictureSize(nal);
  if (!size) return fail("corrupt HEIF data: " + size.error());
  if (!declares(item, *size)) return notTheDeclaredSize(id, item, *size);
  return {};
}

// Every sequence parameter set the decoder is handed for an HEVC picture: those of its
// configuration box, and those in its own data, which are length-prefixed units. The decoder's
// reader takes four-byte lengths whatever the configuration says, so the data is read both ways.
Expected<void> checkHevcItem(const HeifFile& heif, std::uint32_t id, const Item& item) {
  if (!item.declared) return fail("corrupt HEIF data: an HEVC picture without its size box");
  if (!item.hevcConfiguration) return fail("corrupt HEIF data: an HEVC picture without its configuration");
  Fields configuration(*item.hevcConfiguration);
  configuration.bytes(21);
  std::size_t lengthSize = (configuration.number(1) & 3) + 1;
  std::uint64_t arrays = configuration.number(1);
  for (std::uint64_t a = 0; a < arrays && configuration.ok(); ++a) {
    configuration.number(1);
    std::uint64_t units = configuration.number(2);
    for (std::uint64_t u = 0; u < units && configuration.ok(); ++u) {
      ByteSpan nal = configuration.bytes(configuration.number(2));
      if (configuration.ok()) VYR_TRY(checkSequenceSize(id, item, nal));
    }
  }
  if (!configuration.ok()) return fail("corrupt HEIF data: HEVC configuration cut short");
  if (!item.located) return {};
  VYR_TRY_ASSIGN(auto data, dataOf(heif, item));
  for (std::size_t prefix : {lengthSize, std::size_t{4}}) {
    Fields units(data);
    for (;;) {
      std::uint64_t length = units.number(prefix);
      ByteSpan nal = units.bytes(length);
      if (!units.ok()) break;
      VYR_TRY(checkSequenceSize(id, item, nal));
    }
  }
  return {};
}

// The canvas a grid or overlay item's data declares.
Expected<HevcPictureSize> canvasOf(const HeifFile& heif, const Item& item) {
  VYR_TRY_ASSIGN(auto data, dataOf(heif, item));
  Fields fields(data);
  fields.number(1);
  std::size_t fieldSize = fields.number(1) & 1 ? 4 : 2;
  if (item.type == fourcc("grid")) {
    std::uint64_t tiles = (fields.number(1) + 1) * (fields.number(1) + 1);
    if (fields.ok() && tiles != item.inputs.size()) return fail("corrupt HEIF data: a grid without its tiles");
  } else {
    fields.bytes(4 * 2);  // the canvas's fill colour
  }
  HevcPictureSize canvas{static_cast<std::int64_t>(fields.number(fieldSize)), static_cast<std::int64_t>(fields.number(fieldSize))};
  if (!fields.ok()) return fail("corrupt HEIF data: " + nameOf(item.type) + " description cut short");
  return canvas;
}

// The pixels decoding an item makes, its inputs and auxiliary pictures included, each counted
// as often as it is decoded; each item's sum is kept so that shared inputs are summed once.
class Cost {
 public:
  explicit Cost(const HeifFile& heif) : heif_(heif) {}

  Expected<std::int64_t> of(std::uint32_t id) {
    if (auto known = sums_.find(id); known != sums_.end()) return known->second;
    if (!visiting_.insert(id).second) return fail("corrupt HEIF data: a picture made from itself");
    auto found = heif_.items.find(id);
    if (found == heif_.items.end()) return fail("corrupt HEIF data: a picture made from a missing one");
    const Item& item = found->second;
    std::int64_t sum = 0;
    if (item.type == fourcc("hvc1")) {
      sum = pixels(*item.declared);  // checked against its parameter sets already
    } else if (item.type == fourcc("grid") || item.type == fourcc("iovl")) {
      if (!item.declared) return fail("corrupt HEIF data: a " + nameOf(item.type) + " picture without its size box");
      VYR_TRY_ASSIGN(auto canvas, canvasOf(heif_, item));
      if (!declares(item, canvas)) return notTheDeclaredSize(id, item, canvas);
      sum = pixels(canvas);
    } else if (item.type == fourcc("iden")) {
      if (item.inputs.size() != 1) return fail("corrupt HEIF data: a derived picture without its source");
    } else {
      return fail("a HEIF picture coded as '" + nameOf(item.type) + "', which is not taken");
    }
    for (const auto* parts : {&item.inputs, &item.auxiliaries})
      for (std::uint32_t part : *parts) {
        VYR_TRY_ASSIGN(std::int64_t cost, of(part));
        sum = std::min(sum + cost, kCeiling);
      }
    visiting_.erase(id);
    sums_[id] = sum;
    return sum;
  }

  static std::int64_t pixels(const HevcPictureSize& size) {
    if (size.width <= 0 || size.height <= 0) return 0;
    return size.width > kCeiling / size.height ? kCeiling : size.width * size.height;
  }

 private:
  static constexpr std::int64_t kCeiling = std::int64_t{1} << 62;
  const HeifFile& heif_;
  std::map<std::uint32_t, std::int64_t> sums_;
  std::set<std::uint32_t> visiting_;
};

}  // namespace

Expected<void> checkHeifCodedSizes(std::span<const std::uint8_t> file) {
  VYR_TRY_ASSIGN(HeifFile heif, readHeifFile(file));
  for (const auto& [id, item] : heif.items) {
    if (item.type == fourcc("hvc1")) VYR_TRY(checkHevcItem(heif, id, item));
  }
  auto primary = heif.items.find(*heif.primary);
  if (primary == heif.items.end() || !primary->second.declared) return fail("corrupt HEIF data: a primary picture without its size box");
  Cost cost(heif);
  VYR_TRY_ASSIGN(std::int64_t decoded, cost.of(*heif.primary));
  // Tiles overhang the canvas a little, an alpha picture doubles it, a depth map or gain map
  // adds a fraction; a small picture may come with parts of a megapixel.
  constexpr std::int64_t kSmallParts = std::int64_t{1} << 20;
  if (decoded > 4 * Cost::pixels(*primary->second.declared) + kSmallParts)
    return fail("corrupt HEIF data: its parts are far larger than the picture");
  return {};
}

}  // namespace vyr::media
