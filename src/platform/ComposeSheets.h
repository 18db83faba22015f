#pragma once
// Compose sheets of the social services the system knows, by service type. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vyr::platform {

inline constexpr const char* kServiceTypeFacebook = "com.apple.social.facebook";
inline constexpr const char* kServiceTypeTwitter = "com.apple.social.twitter";
inline constexpr const char* kServiceTypeSinaWeibo = "com.apple.social.sinaweibo";
inline constexpr const char* kServiceTypeTencentWeibo = "com.apple.social.tencentweibo";

struct ComposeDraft {
  std::optional<std::string> initialText;
  std::vector<std::string> imagePaths;
  std::vector<std::string> urls;
};

inline constexpr int kComposeResultCancelled = 0;
inline constexpr int kComposeResultDone = 1;

class ComposeSheets {
 public:
  virtual ~ComposeSheets() = default;
  virtual bool isAvailableForServiceType(const std::string& serviceType) = 0;
  // Precondition: a sheet exists for the type. `completion` runs once, later, on the main
  // thread with kComposeResultCancelled or kComposeResultDone; the sheet is gone by then.
  virtual void present(const std::string& serviceType, ComposeDraft draft, std::function<void(int result)> completion) = 0;
};

}  // namespace vyr::platform
