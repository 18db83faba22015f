/*
 * Runs the photo library against real files in a temporary home folder and compares what it lists,
 * serves and saves with the bytes on disk. The helpers encode small pictures, build Exif blocks
 * and PNG chunks by hand, and set modification times, which decide the order of listing unless a
 * picture carries its own date. A test writes its files first, then lists through the main loop
 * until the null group arrives, and then reads the assets it was given. Some tests change the
 * folder after listing to see how assets and URLs already handed out behave.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "backends/gtk/testing/DesktopAppsTestSupport.h"
#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "backends/gtk/pictures/ExifCaptureDate.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/pictures/GtkPhotoLibrary.h"

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;

// `colour` 0: a pattern that compresses badly, so that most of a JPEG is its picture data.
Bytes encoded(int width, int height, const char* kind, guint32 colour = 0x3366ccff) {
  // Eight bits for each of three channels and no alpha, so the lowest byte of the colour has no
  // effect.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, colour);
  if (colour == 0) {
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows can be padded, so the offset uses the row stride and not width * 3. The byte values
    // change at every step: 0 at the origin, 138 for the next byte and 62 at the start of the
    // second row.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * 3; ++x) pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x] = static_cast<guchar>((x * 7919 + y * 104729) % 251);
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, kind, nullptr, nullptr));
  Bytes bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

// An Exif block (little-endian TIFF) whose Exif directory holds the original date.
Bytes exifSegment(const std::string& date) {
  // Offsets count from the first byte of this block. The header takes 8 bytes and each directory
  // 18 (a count of 2, one entry of 12, a link of 4), so the second directory starts at 26 and the
  // date at 44. The date must have 19 characters, since the entry declares 20 with the closing
  // zero.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,
                1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,  // IFD0: the Exif pointer
                1, 0, 0x03, 0x90, 2, 0, 20, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0};  // Exif IFD: the date at 44
  tiff.insert(tiff.end(), date.begin(), date.end());
  tiff.push_back(0);
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  // The length leaves out the two marker bytes but counts its own two. With a date of 19
  // characters the segment has 74 bytes and the length is 72, stored high byte first.
  std::size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length);
  return segment;
}

Bytes jpegTakenAt(std::time_t taken) {
  // Nineteen characters and the closing zero fill this exactly. The date is written in local time,
  // as the block names no time zone.
  char date[20];
  std::strftime(date, sizeof date, "%Y:%m:%d %H:%M:%S", std::localtime(&taken));
  Bytes jpeg = encoded(8, 8, "jpeg");
  Bytes exif = exifSegment(date);
  // Goes in straight after the two bytes that open a JPEG, ahead of its other segments.
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
  return jpeg;
}

std::uint32_t crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    // One bit at a time: the subtraction gives a mask of all ones when the lowest bit is set and
    // zero otherwise, so the polynomial is applied only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void appendChunk(Bytes& png, const std::string& type, const Bytes& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  // The length counts the data alone, while the checksum below covers the type and the data.
  be32(static_cast<std::uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  be32(crc32(typed));
}

// A few hundred bytes whose header claims a 30000 by 30000 picture (2.7 GB decoded).
Bytes pngBomb() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Width and height are big-endian: 0x7530 is 117 * 256 + 48 = 30000. At three bytes a pixel that
  // makes the 2.7 GB.
  appendChunk(png, "IHDR", {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0});
  appendChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0, 0, 0, 2, 0, 1});
  appendChunk(png, "IEND", {});
  return png;
}

void writeFile(const fs::path& file, const Bytes& bytes, std::time_t modified = 0) {
  fs::create_directories(file.parent_path());
  // The temporary stream is closed at the end of this statement. That has to happen before the
  // time is set, or a later flush would change it again.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Zero leaves the file with the time of writing, which makes it about the newest in its folder.
  if (modified) {
    struct utimbuf times {modified, modified};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
  }
}

Bytes contentOf(const fs::path& file) {
  // A file that cannot be opened gives empty bytes and no error.
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Names and groups have the same order and length. The shared pointers keep the assets usable
// after the listing, which the tests on changed files depend on.
struct Listed {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> files;  // per group, in library order
  std::vector<std::shared_ptr<platform::LibraryGroup>> groups;
};

Listed listGroups(GtkPhotoLibrary& library, unsigned long types = platform::kAssetsGroupAll) {
  Listed listed;
  bool ended = false;
  // The callbacks arrive later from the loop and write to locals of this function, so it must not
  // return before the end marker has come.
  library.enumerateGroupsWithTypes(
      types,
      [&](const std::shared_ptr<platform::LibraryGroup>& group) {
        if (!group) {
          ended = true;
          return;
        }
        listed.groups.push_back(group);
        listed.names.push_back(group->name());
      },
      [](const platform::Error&) { ADD_FAILURE() << "the desktop library does not fail to list"; });
  EXPECT_TRUE(testing::waitUntil([&] { return ended; }));
  return listed;
}

std::vector<std::shared_ptr<platform::LibraryAsset>> assetsOf(const platform::LibraryGroup& group) {
  std::vector<std::shared_ptr<platform::LibraryAsset>> assets;
  // The enumeration runs within this call, so the vector is complete on return; the closing null
  // is dropped.
  group.enumerateAssets([&](const std::shared_ptr<platform::LibraryAsset>& asset) {
    if (asset) assets.push_back(asset);
  });
  return assets;
}

platform::PhotoAssetAnswer served(GtkPhotoLibrary& library, const Url& url) {
  platform::PhotoAssetAnswer got;
  // Works without waiting only because assetForUrl calls back before it returns. If the answer
  // were posted to the loop, the reference to the local would dangle.
  library.assetForUrl(url, [&](platform::PhotoAssetAnswer answer) { got = std::move(answer); });
  return got;
}

class GtkPhotoLibraryTest : public ::testing::Test {
 protected:
  // Declared first because the pictures path is built from its root. The tests pass no folder to
  // the library, so they also depend on the library's default folder resolving to this path.
  testing::DesktopApps apps{{}};
  fs::path pictures = apps.root() / "home" / "Pictures";
  GtkRunLoop loop;
};

TEST_F(GtkPhotoLibraryTest, TheFolderIsTheSavedPhotosAlbumAndItsSubFoldersTheAlbumsNewestFirst) {
  // The times lie well apart so that the order does not hang on how fast the files are written.
  std::time_t now = std::time(nullptr);
  writeFile(pictures / "older.jpg", encoded(8, 8, "jpeg"), now - 100);
  writeFile(pictures / "newer.png", encoded(8, 8, "png"), now - 50);
  // Copied lately, taken long ago: its camera's date places it.
  writeFile(pictures / "taken-long-ago.jpg", jpegTakenAt(now - 100000), now - 10);
  writeFile(pictures / "Holidays" / "beach.JPG", encoded(8, 8, "jpeg"));
  // An empty folder still counts as an album, while one whose name starts with a dot does not.
  fs::create_directories(pictures / "Empty");
  fs::create_directories(pictures / ".thumbnails");

  GtkPhotoLibrary library(loop);
  EXPECT_EQ(library.authorizationStatus(), platform::kPhotoAuthorizationAuthorized);
  auto all = listGroups(library);
  ASSERT_EQ(all.names, (std::vector<std::string>{"Pictures", "Empty", "Holidays"}));
  EXPECT_EQ(all.groups[0]->type(), platform::kAssetsGroupSavedPhotos);
  EXPECT_EQ(all.groups[1]->type(), platform::kAssetsGroupAlbum);
  EXPECT_EQ(all.groups[1]->numberOfAssets(), 0);
  EXPECT_EQ(all.groups[1]->posterImage(), nullptr);
  EXPECT_EQ(all.groups[2]->numberOfAssets(), 1);

  // Assets do not tell their file names, so whole contents identify them. The three files differ
  // in kind or in their Exif block.
  std::vector<Bytes> order;
  for (const auto& asset : assetsOf(*all.groups[0])) {
    EXPECT_EQ(asset->type(), std::optional<std::string>(platform::kAssetTypePhoto));
    order.push_back(*asset->fullResolutionImageData());
  }
  // By modification time the third file would come first; its Exif date, 100000 seconds back, puts
  // it last.
  EXPECT_EQ(order, (std::vector<Bytes>{contentOf(pictures / "newer.png"), contentOf(pictures / "older.jpg"),
                                       contentOf(pictures / "taken-long-ago.jpg")}));

  EXPECT_EQ(listGroups(library, platform::kAssetsGroupAlbum).names, (std::vector<std::string>{"Empty", "Holidays"}));
  EXPECT_EQ(listGroups(library, platform::kAssetsGroupSavedPhotos).names, std::vector<std::string>{"Pictures"});
}

TEST_F(GtkPhotoLibraryTest, ThumbnailsAreSmallUprightPicturesOfTheAsset) {
  // Twice as wide as high, so the expected thumbnail is 150 by 75: the longer side meets the limit
  // and the other follows.
  writeFile(pictures / "wide.jpg", encoded(1200, 600, "jpeg", 0xff0000ff));
  GtkPhotoLibrary library(loop);
  auto assets = assetsOf(*listGroups(library).groups[0]);
  ASSERT_EQ(assets.size(), 1u);
  auto thumbnail = assets[0]->thumbnail();
  ASSERT_TRUE(thumbnail);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, thumbnail->data(), thumbnail->size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* shown = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(shown), 150);
  EXPECT_EQ(gdk_pixbuf_get_height(shown), 75);
  const guchar* pixel = gdk_pixbuf_get_pixels(shown);
  // JPEG is lossy, so the red is checked within bounds and not for exact values.
  EXPECT_GT(pixel[0], 200);
  EXPECT_LT(pixel[1], 50);
  // The pixbuf belongs to the loader, so it must not be used after this.
  g_object_unref(loader);
  // A second listing makes new asset objects, so this also checks that the same file gives the
  // same PNG bytes again.
  EXPECT_EQ(*listGroups(library).groups[0]->posterImage(), *thumbnail);
}

TEST_F(GtkPhotoLibraryTest, WhatIsNoPictureOfTheLibraryIsLeftOut) {
  writeFile(pictures / "good.jpg", encoded(8, 8, "jpeg"));
  // Lies beside the home folder, outside the library, so only a followed link could bring it in.
  fs::path outside = apps.root() / "secret.jpg";
  writeFile(outside, encoded(8, 8, "jpeg"));
  // The badly compressing pattern makes the file mostly picture data, so cutting it in half leaves
  // the header whole.
  Bytes truncated = encoded(256, 256, "jpeg", 0);
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* name;
    Bytes bytes;
    bool listed;
  } cases[] = {
      {"notes.jpg", Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'}, false},
      {"bomb.png", pngBomb(), false},
      {"picture.gif", encoded(8, 8, "bmp"), false},  // a kind the app's pictures are not
      {"truncated.jpg", truncated, true},             // its header is whole: listed; its decoder judges the rest
  };
  for (const auto& c : cases) writeFile(pictures / c.name, c.bytes);
  fs::create_symlink(outside, pictures / "link-out.jpg");
  fs::create_symlink(pictures / "good.jpg", pictures / "link-in.jpg");
  fs::create_symlink(apps.root(), pictures / "linked-album");

  GtkPhotoLibrary library(loop);
  auto listed = listGroups(library);
  EXPECT_EQ(listed.names, std::vector<std::string>{"Pictures"}) << "a linked folder is no album";
  std::vector<Bytes> seen;
  for (const auto& asset : assetsOf(*listed.groups[0])) seen.push_back(*asset->fullResolutionImageData());
  // The files are written at nearly the same moment, so their order is not fixed; both sides are
  // sorted before they are compared.
  std::sort(seen.begin(), seen.end());
  // The picture, the link to it inside the folder, and the cases listed.
  std::vector<Bytes> expected = {contentOf(pictures / "good.jpg"), contentOf(pictures / "good.jpg")};
  for (const auto& c : cases)
    if (c.listed) expected.push_back(c.bytes);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}

TEST_F(GtkPhotoLibraryTest, WebpAndHeifFilesAreListedByTheirBytesWithTheirKindsAndDates) {
  // Without the variable the fixtures are looked for from the current directory.
  const char* source = std::getenv("VYR_SOURCE_DIR");
  fs::path formats = fs::path(source ? source : ".") / "tests/fixtures/photo-formats";
  std::time_t now = std::time(nullptr);
  // The two dated portraits get the latest modification time on purpose: only a reader that uses
  // their Exif dates can put them last. The PNG with a WebP name shows that the type comes from
  // the bytes and not from the extension.
  struct Case {
    const char* file;
    std::time_t modified;
    const char* mimeType;  // nullptr: left out
  } cases[] = {
      {"wide.webp", now - 10, "image/webp"},
      {"landscape.heic", now - 20, "image/heic"},
      {"png-named.webp", now - 30, "image/png"},
      // Taken in 2021 as their Exif blocks say: the oldest.
      {"dated-portrait.webp", now, "image/webp"},
      {"turned-portrait.heic", now, "image/heic"},
      // Refused from their headers, before anything decodes them.
      {"huge.webp", now, nullptr},
      {"huge.heic", now, nullptr},
      {"truncated.heic", now, nullptr},
      {"animated.webp", now, nullptr},  // no photo, and refused when picked
      {"garbage.webp", now, nullptr},
      {"garbage.heic", now, nullptr},
  };
  for (const auto& c : cases) writeFile(pictures / c.file, contentOf(formats / c.file), c.modified);

  // Called directly because the test needs each picture's file name and date, which the library's
  // assets do not expose.
  auto listed = picturesIn(pictures, pictures);
  std::vector<std::string> names, types;
  for (const auto& picture : listed) names.push_back(picture.file.filename().string()), types.push_back(picture.mimeType);
  EXPECT_EQ(names, (std::vector<std::string>{"wide.webp", "landscape.heic", "png-named.webp", "dated-portrait.webp",
                                             "turned-portrait.heic"}));
  for (const auto& c : cases) {
    auto at = std::find(names.begin(), names.end(), c.file);
    // Checks both directions: a file with a type must be listed, and one without must be absent.
    EXPECT_EQ(at != names.end(), c.mimeType != nullptr) << c.file;
    if (at != names.end() && c.mimeType) {
      EXPECT_EQ(types[at - names.begin()], c.mimeType) << c.file;
    }
  }
  // Years count from 1900 and months from 0, so this is 14 July 2021, 09:30 local time. The -1
  // lets mktime work out whether summer time applied.
  std::tm taken{};
  taken.tm_year = 121, taken.tm_mon = 6, taken.tm_mday = 14, taken.tm_hour = 9, taken.tm_min = 30, taken.tm_isdst = -1;
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[3].date, std::mktime(&taken));
  EXPECT_EQ(listed[4].date, std::mktime(&taken));

  // Served under their own types.
  GtkPhotoLibrary library(loop);
  // The library lists the same folder in the order checked above, so 0 is wide.webp, 1 is
  // landscape.heic, and 3 and 4 are the portraits.
  auto assets = assetsOf(*listGroups(library).groups[0]);
  ASSERT_EQ(assets.size(), 5u);
  EXPECT_EQ(assets[1]->urls()[0].first, "image/heic");
  EXPECT_NE(assets[1]->urls()[0].second.absoluteString().find("ext=HEIC"), std::string::npos);
  EXPECT_EQ(served(library, assets[0]->urls()[0].second).asset.mimeType, "image/webp");
  // Both portraits' thumbnails are upright (taller than wide): the HEIF turned by its own box,
  // the WebP by its Exif tag.
  for (std::size_t portrait : {3u, 4u}) {
    auto thumbnail = assets[portrait]->thumbnail();
    ASSERT_TRUE(thumbnail) << portrait;
    auto* loader = gdk_pixbuf_loader_new();
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, thumbnail->data(), thumbnail->size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr));
    GdkPixbuf* shown = gdk_pixbuf_loader_get_pixbuf(loader);
    EXPECT_LT(gdk_pixbuf_get_width(shown), gdk_pixbuf_get_height(shown)) << portrait;
    g_object_unref(loader);
  }
}

TEST_F(GtkPhotoLibraryTest, AFileWhoseDecodingWouldCostFarMoreThanItsPictureShowsNoThumbnail) {
  // Each would have the toolkit's loader decode for seconds, or allocate gigabytes, for a
  // picture of a few pixels; each header is small enough to list it.
  const char* source = std::getenv("VYR_SOURCE_DIR");
  fs::path root = fs::path(source ? source : ".");
  std::time_t now = std::time(nullptr);
  writeFile(pictures / "overlay.heic", contentOf(root / "fuzz/corpus/fuzz_picture_decode/heif-coded-far-larger"), now - 10);
  for (const char* hostile : {"many-scans.jpg", "inflating.png", "text-bombs.png"})
    writeFile(pictures / hostile, contentOf(root / "tests/fixtures/photo-formats" / hostile), now - 10);
  // Ten seconds newer than the rest, which fixes it at index 0. The other four share one time, so
  // the loop below does not depend on their order.
  writeFile(pictures / "good.jpg", encoded(120, 90, "jpeg"), now);
  GtkPhotoLibrary library(loop);
  auto assets = assetsOf(*listGroups(library).groups[0]);
  // All five must be listed, so that the missing thumbnails come from thumbnail() itself and not
  // from a file left out earlier.
  ASSERT_EQ(assets.size(), 5u);
  ASSERT_TRUE(assets[0]->thumbnail()) << "good.jpg, the newest";
  for (std::size_t i = 1; i < assets.size(); ++i) EXPECT_EQ(assets[i]->thumbnail(), nullptr) << assets[i]->urls()[0].second.absoluteString();
}

TEST_F(GtkPhotoLibraryTest, AFileGoneOrReplacedByALinkAfterListingIsAnErrorForThatFileAlone) {
  writeFile(pictures / "stays.jpg", encoded(8, 8, "jpeg"), std::time(nullptr) - 10);
  // With no time given it is the newest, ahead of the files set 10 and 20 seconds back, so the
  // indexes are 0 removed, 1 stays, 2 swapped.
  writeFile(pictures / "removed.png", encoded(8, 8, "png"));
  writeFile(pictures / "swapped.jpg", encoded(4, 4, "jpeg"), std::time(nullptr) - 20);
  fs::path outside = apps.root() / "secret.jpg";
  writeFile(outside, encoded(8, 8, "jpeg"));
  GtkPhotoLibrary library(loop);
  auto assets = assetsOf(*listGroups(library).groups[0]);
  ASSERT_EQ(assets.size(), 3u);
  Bytes stays = contentOf(pictures / "stays.jpg");
  fs::remove(pictures / "removed.png");
  fs::remove(pictures / "swapped.jpg");
  // The name exists again but now leads out of the library.
  fs::create_symlink(outside, pictures / "swapped.jpg");

  EXPECT_EQ(assets[0]->fullResolutionImageData(), std::nullopt);  // removed.png, the newest
  EXPECT_EQ(assets[0]->thumbnail(), nullptr);
  EXPECT_EQ(assets[1]->fullResolutionImageData(), std::optional<Bytes>(stays));
  EXPECT_EQ(assets[2]->fullResolutionImageData(), std::nullopt) << "the link out is not followed";

  using Kind = platform::PhotoAssetAnswer::Kind;
  // Both URLs are still in the library's map, so the difference comes from the read that fails:
  // nothing is left at the first path, while at the second the link itself exists.
  EXPECT_EQ(served(library, assets[0]->urls().front().second).kind, Kind::NotFound);
  EXPECT_EQ(served(library, assets[2]->urls().front().second).kind, Kind::Failure);
  auto found = served(library, assets[1]->urls().front().second);
  EXPECT_EQ(found.kind, Kind::Asset);
  EXPECT_EQ(found.asset.bytes, stays);
}

TEST_F(GtkPhotoLibraryTest, AssetUrlsServeTheirFilesInThisRunAndInALaterOne) {
  writeFile(pictures / "Holidays" / "beach.png", encoded(8, 8, "png"));
  std::vector<std::pair<std::string, Url>> urls;
  {
    // The library and its map of ids end with this block, and only the copied URLs remain. Group 0
    // is the folder itself, so Holidays is group 1.
    GtkPhotoLibrary library(loop);
    urls = assetsOf(*listGroups(library).groups[1])[0]->urls();
  }
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].first, "image/png");
  EXPECT_TRUE(urls[0].second.absoluteString().starts_with("assets-library://asset/asset.PNG?id="));
  EXPECT_TRUE(urls[0].second.absoluteString().ends_with("&ext=PNG"));

  GtkPhotoLibrary later(loop);  // has listed nothing yet
  // With an empty map the id has to be found by hashing the files on disk, which works only if the
  // hash is the same for every library object.
  auto answer = served(later, urls[0].second);
  ASSERT_EQ(answer.kind, platform::PhotoAssetAnswer::Kind::Asset);
  EXPECT_EQ(answer.asset.bytes, contentOf(pictures / "Holidays" / "beach.png"));
  EXPECT_EQ(answer.asset.mimeType, "image/png");
  // The first URL has an id that matches no file, so the whole search runs and fails. The second
  // has no id and is answered without a search.
  for (const char* unknown : {"assets-library://asset/asset.PNG?id=0000000000000000&ext=PNG", "assets-library://asset/asset.PNG"})
    EXPECT_EQ(served(later, *Url::parse(unknown)).kind, platform::PhotoAssetAnswer::Kind::NotFound) << unknown;
}

TEST_F(GtkPhotoLibraryTest, WrittenPicturesBecomeNewAssetsOfTheSavedPhotosAlbum) {
  // Takes the first number, so the saved picture has to become IMG_0002 even though its extension
  // differs.
  writeFile(pictures / "IMG_0001.JPG", encoded(8, 8, "jpeg"));
  Bytes before = contentOf(pictures / "IMG_0001.JPG");
  GtkPhotoLibrary library(loop);
  Bytes png = encoded(6, 6, "png");
  std::optional<Url> url;
  std::optional<platform::Error> error;
  bool done = false;
  library.writeImageDataToSavedPhotosAlbum(png, [&](std::optional<Url> u, std::optional<platform::Error> e) {
    url = u;
    error = e;
    done = true;
  });
  ASSERT_TRUE(testing::waitUntil([&] { return done; }));
  ASSERT_TRUE(url) << (error ? error->localizedDescription : "");
  EXPECT_EQ(contentOf(pictures / "IMG_0002.PNG"), png);
  EXPECT_EQ(contentOf(pictures / "IMG_0001.JPG"), before);
  // Answered from the map, since saving has remembered the new file and no listing has run yet.
  EXPECT_EQ(served(library, *url).asset.bytes, png);
  EXPECT_EQ(listGroups(library).groups[0]->numberOfAssets(), 2);

  // A library folder that cannot be written answers the error.
  fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec);
  // Left true, it would end the next wait at once, and the checks would see the results of the
  // first save.
  done = false;
  library.writeImageDataToSavedPhotosAlbum(png, [&](std::optional<Url> u, std::optional<platform::Error> e) {
    url = u;
    error = e;
    done = true;
  });
  ASSERT_TRUE(testing::waitUntil([&] { return done; }));
  // Write access comes back before the checks below, one of which can leave the test early;
  // without it the files in the folder could not be deleted.
  fs::permissions(pictures, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_FALSE(url);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "ALAssetsLibraryErrorDomain");
  }
}

TEST(ExifCaptureDateTest, TheOriginalDateIsReadFromWellFormedExifOnly) {
  std::tm tm{};
  tm.tm_year = 2021 - 1900;
  tm.tm_mon = 6;
  tm.tm_mday = 14;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_isdst = -1;
  std::time_t expected = std::mktime(&tm);
  // Only as much of a JPEG as a search for the date needs: the opening marker, the Exif segment
  // and the start of the scan. It holds no picture to decode.
  auto withExif = [](const std::string& date) {
    Bytes jpeg = {0xFF, 0xD8};
    Bytes exif = exifSegment(date);
    jpeg.insert(jpeg.end(), exif.begin(), exif.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 2});
    return jpeg;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::int64_t> date;
  } cases[] = {
      {"a camera's date", withExif("2021:07:14 09:30:00"), expected},
      {"a camera that knew no date", withExif("0000:00:00 00:00:00"), std::nullopt},
      {"no Exif", encoded(4, 4, "jpeg"), std::nullopt},
      {"not a JPEG", encoded(4, 4, "png"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exifCaptureTime(c.bytes), c.date) << c.what;
  // Cut anywhere, the block yields no date rather than a read beyond it.
  Bytes whole = withExif("2021:07:14 09:30:00");
  // The last four bytes are the scan header behind the Exif block. The whole has 2 + 74 + 4 = 80
  // bytes, so the sizes run from 0 to 75, and even the longest cut lacks the zero that ends the
  // date.
  for (std::size_t size = 0; size < whole.size() - 4; ++size)
    EXPECT_EQ(exifCaptureTime(std::span(whole.data(), size)), std::nullopt) << size;
}

}  // namespace
}  // namespace vyr::gtk
