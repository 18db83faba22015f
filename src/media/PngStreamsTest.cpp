// PNG files assembled chunk by chunk, their streams compressed here, against what each inflates to.
#include "media/PngStreams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/Value.h"

namespace vyr::media {
namespace {

// Most significant byte first, the order PNG uses for chunk lengths and for the header's width and
// height: 100 becomes 00 00 00 64.
Bytes bigEndian(std::uint32_t value) {
  return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

// A zlib stream that inflates to exactly `zeros` bytes. Zeros shrink to a tiny fraction, so
// megabytes of output fit in a small test file. `size` goes in as the buffer's capacity and comes
// out as the stream's length, hence the resize.
Bytes compressed(std::size_t zeros) {
  Bytes raw(zeros, 0), out(compressBound(raw.size()));
  uLongf size = out.size();
  compress2(out.data(), &size, raw.data(), raw.size(), 9);
  out.resize(size);
  return out;
}

// The length counts the data alone, not the type or the checksum, which is why checkPngStreams
// steps 12 + length from one chunk to the next.
Bytes chunk(const std::string& type, const Bytes& data) {
  Bytes all = bigEndian(static_cast<std::uint32_t>(data.size()));
  all.insert(all.end(), type.begin(), type.end());
  all.insert(all.end(), data.begin(), data.end());
  Bytes crc = bigEndian(0);  // not checked here: the decoder's business
  all.insert(all.end(), crc.begin(), crc.end());
  return all;
}

// Callers build `prefix` with an explicit length, since it holds NUL bytes that would otherwise
// end the string early. "Comment\0\0" with 9 is keyword, NUL and method byte, so the stream starts
// at offset 9.
Bytes withPrefix(const std::string& prefix, const Bytes& stream) {
  Bytes all(prefix.begin(), prefix.end());
  all.insert(all.end(), stream.begin(), stream.end());
  return all;
}

// `width` by `height` 8-bit RGBA (colour type 6), interlaced or not, with the chunks given.
Bytes png(std::uint32_t width, std::uint32_t height, bool interlaced, const std::vector<Bytes>& chunks) {
  Bytes header = bigEndian(width), h = bigEndian(height);
  header.insert(header.end(), h.begin(), h.end());
  // Depth, colour type, compression, filter and interlace, which land at file offsets 24 to 28;
  // checkPngStreams reads 24, 25 and 28.
  header.insert(header.end(), {8, 6, 0, 0, std::uint8_t(interlaced)});
  Bytes all{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& part : std::vector<Bytes>{chunk("IHDR", header)}) all.insert(all.end(), part.begin(), part.end());
  for (const Bytes& part : chunks) all.insert(all.end(), part.begin(), part.end());
  Bytes end = chunk("IEND", {});
  all.insert(all.end(), end.begin(), end.end());
  return all;
}

// The file with its first chunk after the header declaring `length` bytes.
Bytes lengthOverstated(Bytes file, std::uint32_t length) {
  Bytes declared = bigEndian(length);
  // The 8-byte signature and the 25-byte IHDR chunk (12 + 13) put the next chunk's length field at
  // 33. Only those four bytes change, so the file keeps its real size.
  std::copy(declared.begin(), declared.end(), file.begin() + 33);
  return file;
}

TEST(PngStreamsTest, StreamsOfTheirPicturesSizePass) {
  // 100 rows of a filter byte and 400 bytes; interlaced, the seven passes' rows add 180 bytes.
  Bytes rows = compressed(100 * 401), interlacedRows = compressed(100 * 401 + 180);
  // Neither half is a whole stream: together they test that inflating carries on across IDAT
  // chunks, and the first alone serves as the cut stream.
  Bytes half1(rows.begin(), rows.begin() + rows.size() / 2), half2(rows.begin() + rows.size() / 2, rows.end());
  struct Row { const char* what; Bytes file; };
  for (const Row& row : std::initializer_list<Row>{
           {"one stream", png(100, 100, false, {chunk("IDAT", rows)})},
           {"split over chunks", png(100, 100, false, {chunk("IDAT", half1), chunk("IDAT", half2)})},
           {"interlaced", png(100, 100, true, {chunk("IDAT", interlacedRows)})},
           {"a little more than the rows", png(100, 100, false, {chunk("IDAT", compressed(100 * 401 + 4000))})},
           {"text and a profile", png(100, 100, false, {chunk("zTXt", withPrefix(std::string("Comment\0\0", 9), compressed(1 << 20))),
                                                         chunk("iTXt", withPrefix(std::string("XML\0\1\0en\0\0", 10), compressed(1 << 20))),
                                                         chunk("iCCP", withPrefix(std::string("icc\0\0", 5), compressed(1 << 20))),
                                                         chunk("IDAT", rows)})},
           {"a cut stream", png(100, 100, false, {chunk("IDAT", half1)})},
           {"a corrupt stream", png(100, 100, false, {chunk("IDAT", Bytes(64, 0xEE))})}}) {
    auto checked = checkPngStreams(row.file);
    EXPECT_TRUE(checked) << row.what << ": " << checked.error();
  }
}

TEST(PngStreamsTest, StreamsThatInflateFarPastThemAreRefused) {
  // Each text is under the 8 MB limit, but they share it: after two, 2 MB are left and the third's
  // 3 MB overrun it.
  Bytes text = withPrefix(std::string("Comment\0\0", 9), compressed(3 << 20));
  // Exactly what a 16x16 picture needs, 16 rows of 1 + 64 bytes, so in the metadata rows the pixel
  // data cannot be the cause of the refusal.
  Bytes rows = compressed(16 * 65);
  struct Row { const char* what; Bytes file; const char* reason; };
  for (const Row& row : std::initializer_list<Row>{
           {"pixel data of 4 MB for 16x16", png(16, 16, false, {chunk("IDAT", compressed(4 << 20))}), "far more than its 16x16 picture"},
           {"interlaced too", png(16, 16, true, {chunk("IDAT", compressed(4 << 20))}), "far more than its 16x16 picture"},
           {"three 3 MB texts", png(16, 16, false, {chunk("zTXt", text), chunk("zTXt", text), chunk("zTXt", text), chunk("IDAT", rows)}),
            "inflate to more than 8 MB"},
           {"a 9 MB profile", png(16, 16, false, {chunk("iCCP", withPrefix(std::string("icc\0\0", 5), compressed(9 << 20))), chunk("IDAT", rows)}),
            "inflate to more than 8 MB"},
           {"a text declaring 1.7 GB in a small file", lengthOverstated(png(16, 16, false, {chunk("zTXt", text), chunk("IDAT", rows)}), 1701184076),
            "declares 1701184076 bytes where the file has"}}) {
    auto checked = checkPngStreams(row.file);
    // Stops the test here on a pass, since the next line reads an error that exists only on
    // failure.
    ASSERT_FALSE(checked) << row.what;
    EXPECT_NE(checked.error().find(row.reason), std::string::npos) << row.what << ": " << checked.error();
  }
}

}  // namespace
}  // namespace vyr::media
