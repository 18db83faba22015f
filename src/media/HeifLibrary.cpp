/*
 * Binds libheif's functions at run time into one table of pointers, built at the first request and
 * shared by later ones. A separate byte test needs no library, so a caller can rule out other
 * files before asking for the table. The table's pointer must be tested for null before a call
 * through it.
 */
#include "media/HeifLibrary.h"

#include <algorithm>
#include <optional>

#include "platform/SharedLibrary.h"

namespace vyr::media {

const HeifLibrary* heifLibrary() {
  // A static local is initialised once, even when several threads ask together. Its outcome is
  // kept: after a failed load, later calls return null without another try.
  static const std::optional<HeifLibrary> loaded = []() -> std::optional<HeifLibrary> {
    auto library = platform::SharedLibrary::open(platform::kHeifLibrary);
    if (!library) return std::nullopt;
    HeifLibrary h{};
    // The chain stops at the first bind that returns false, and one gap withholds the whole table,
    // so callers need not test single members. A member added to the struct needs its own bind
    // here, or it stays null.
    bool complete = library->bind(h.checkFiletype, "heif_check_filetype") &&
                    library->bind(h.readMainBrand, "heif_read_main_brand") &&
                    library->bind(h.contextAlloc, "heif_context_alloc") && library->bind(h.contextFree, "heif_context_free") &&
                    library->bind(h.contextSetMaximumImageSizeLimit, "heif_context_set_maximum_image_size_limit") &&
                    library->bind(h.contextReadFromMemoryWithoutCopy, "heif_context_read_from_memory_without_copy") &&
                    library->bind(h.contextReadFromFile, "heif_context_read_from_file") &&
                    library->bind(h.contextGetPrimaryImageHandle, "heif_context_get_primary_image_handle") &&
                    library->bind(h.imageHandleRelease, "heif_image_handle_release") &&
                    library->bind(h.imageHandleGetWidth, "heif_image_handle_get_width") &&
                    library->bind(h.imageHandleGetHeight, "heif_image_handle_get_height") &&
                    library->bind(h.imageHandleIsPremultipliedAlpha, "heif_image_handle_is_premultiplied_alpha") &&
                    library->bind(h.imageHandleGetListOfMetadataBlockIds, "heif_image_handle_get_list_of_metadata_block_IDs") &&
                    library->bind(h.imageHandleGetMetadataSize, "heif_image_handle_get_metadata_size") &&
                    library->bind(h.imageHandleGetMetadata, "heif_image_handle_get_metadata") &&
                    library->bind(h.decodingOptionsAlloc, "heif_decoding_options_alloc") &&
                    library->bind(h.decodingOptionsFree, "heif_decoding_options_free") &&
                    library->bind(h.decodeImage, "heif_decode_image") && library->bind(h.imageRelease, "heif_image_release") &&
                    library->bind(h.imageGetWidth, "heif_image_get_width") &&
                    library->bind(h.imageGetHeight, "heif_image_get_height") &&
                    library->bind(h.imageGetPlaneReadonly, "heif_image_get_plane_readonly");
    if (!complete) return std::nullopt;
    return h;
  }();
  return loaded ? &*loaded : nullptr;
}

bool beginsWithFileTypeBox(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kFileType[] = {'f', 't', 'y', 'p'};
  // A box starts with a 4-byte size, so its type stands at bytes 4 to 7. The length test comes
  // first to keep the comparison inside the span.
  return bytes.size() >= 12 && std::equal(std::begin(kFileType), std::end(kFileType), bytes.begin() + 4);
}

}  // namespace vyr::media
