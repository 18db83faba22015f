#pragma once
// libheif's functions that the host calls, from the library opened at the first HEIF file
// (platform/SharedLibrary.h): most runs see none, and the library with its HEVC codecs costs
// every start-up some milliseconds.
#include <libheif/heif.h>

#include <cstdint>
#include <span>

namespace vyr::media {

struct HeifLibrary {
  decltype(&heif_check_filetype) checkFiletype;
  decltype(&heif_read_main_brand) readMainBrand;
  decltype(&heif_context_alloc) contextAlloc;
  decltype(&heif_context_free) contextFree;
  decltype(&heif_context_set_maximum_image_size_limit) contextSetMaximumImageSizeLimit;
  decltype(&heif_context_read_from_memory_without_copy) contextReadFromMemoryWithoutCopy;
  decltype(&heif_context_read_from_file) contextReadFromFile;
  decltype(&heif_context_get_primary_image_handle) contextGetPrimaryImageHandle;
  decltype(&heif_image_handle_release) imageHandleRelease;
  decltype(&heif_image_handle_get_width) imageHandleGetWidth;
  decltype(&heif_image_handle_get_height) imageHandleGetHeight;
  decltype(&heif_image_handle_is_premultiplied_alpha) imageHandleIsPremultipliedAlpha;
  decltype(&heif_image_handle_get_list_of_metadata_block_IDs) imageHandleGetListOfMetadataBlockIds;
  decltype(&heif_image_handle_get_metadata_size) imageHandleGetMetadataSize;
  decltype(&heif_image_handle_get_metadata) imageHandleGetMetadata;
  decltype(&heif_decoding_options_alloc) decodingOptionsAlloc;
  decltype(&heif_decoding_options_free) decodingOptionsFree;
  decltype(&heif_decode_image) decodeImage;
  decltype(&heif_image_release) imageRelease;
  decltype(&heif_image_get_width) imageGetWidth;
  decltype(&heif_image_get_height) imageGetHeight;
  decltype(&heif_image_get_plane_readonly) imageGetPlaneReadonly;
};

// The library's functions, or null when it is not installed (or lacks one of them).
const HeifLibrary* heifLibrary();

// Whether the bytes may be a HEIF file, told without the library: they begin with a file-type
// box, as every file of the format's family does. Bytes that do not need no library opened.
bool beginsWithFileTypeBox(std::span<const std::uint8_t> bytes);

}  // namespace vyr::media
