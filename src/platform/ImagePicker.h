#pragma once
// The platform's picture and movie picker, which sources it offers, and whether the camera may
// be used. The picker is a screen (presented, or shown in a popover); the platform shows the
// camera or the library for its settings and tells its delegate, on the main thread, what the
// user chose.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "base/Value.h"
#include "platform/Screens.h"
#include "platform/UrlRequest.h"

namespace vyr::platform {

inline constexpr long kImagePickerSourcePhotoLibrary = 0;
inline constexpr long kImagePickerSourceCamera = 1;
inline constexpr long kImagePickerSourceSavedPhotosAlbum = 2;

// Type identifiers of what a picker offers and hands over.
inline constexpr const char* kTypeImage = "public.image";
inline constexpr const char* kTypeMovie = "public.movie";

// The camera authorization states.
inline constexpr int kCameraAuthorizationNotDetermined = 0;
inline constexpr int kCameraAuthorizationRestricted = 1;
inline constexpr int kCameraAuthorizationDenied = 2;
inline constexpr int kCameraAuthorizationAuthorized = 3;

// What the user chose. Pictures come as the bytes of an image file, their orientation in the
// file's own metadata.
struct PickedMedia {
  std::optional<std::string> mediaType;  // kTypeImage or kTypeMovie
  std::optional<Bytes> originalImage;
  std::optional<Bytes> editedImage;  // when the picker let the user crop
  std::optional<Url> referenceUrl;  // the library URL of the item; none for a fresh camera picture
  std::optional<Url> mediaUrl;  // the movie's file
  // Properties of a fresh camera picture ("{Exif}", "{TIFF}", "Orientation"...).
  std::optional<Object> mediaMetadata;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // The user chose.
  virtual void imagePickerController(ImagePickerController& picker, const PickedMedia& didFinishPickingMediaWithInfo) = 0;
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
  // The source failed (a camera that does not start or stops): the picker has closed itself.
  virtual void imagePickerController(ImagePickerController& picker, const Error& didFailWithError) = 0;
  // The picker is about to show one of its own screens.
  virtual void navigationController(ImagePickerController& navigationController, ViewController& willShowViewController,
                                    bool animated) = 0;
};

class ImagePickerController : public ViewController {
 public:
  long sourceType = kImagePickerSourcePhotoLibrary;
  bool allowsEditing = false;
  std::vector<std::string> mediaTypes{kTypeImage};
  long cameraDevice = 0;  // 0 rear, 1 front
  std::weak_ptr<ImagePickerControllerDelegate> delegate;
};

// May be asked from any thread.
class ImageSources {
 public:
  virtual ~ImageSources() = default;
  virtual bool isSourceTypeAvailable(long sourceType) = 0;
  virtual std::vector<std::string> availableMediaTypesForSourceType(long sourceType) = 0;
  // None when the platform has no such query.
  virtual std::optional<int> cameraAuthorizationStatus() = 0;
};

}  // namespace vyr::platform
