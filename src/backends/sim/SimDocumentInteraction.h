#pragma once
// The simulated document menus. The "other apps" on the device take files of the type
// identifiers a test gives them; a menu stays up until a test picks an app or closes it.
// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DocumentInteraction.h"

namespace vyr::sim {

class SimDocumentInteraction : public platform::DocumentInteraction {
 public:
  bool presentOpenInMenu(platform::DocumentOffer offer, std::function<void(const std::string&)> willSendToApplication,
                         std::function<void()> didDismiss) override;
  // Shown when some app takes the type; the system's own actions (print, copy) are offered
  // only beside an app here.
  bool presentOptionsMenu(platform::DocumentOffer offer) override;

  struct Menu {
    enum class Kind { OpenIn, Options } kind;
    platform::DocumentOffer offer;
    std::vector<std::string> applications;  // what the menu lists
    std::vector<unsigned char> fileAtShowing;  // the file's bytes when the menu came up
  };
  const std::vector<Menu>& menus() const { return menus_; }
  bool openInMenuShowing() const { return static_cast<bool>(didDismiss_); }
  // The user picks an app in the open-in menu, which then goes; or closes it without a pick.
  bool pickApplication(const std::string& application);
  bool closeMenu();

  // Type identifier → apps that take it.
  std::map<std::string, std::vector<std::string>> applicationsForType;

 private:
  Menu record(Menu::Kind kind, platform::DocumentOffer offer);
  std::vector<Menu> menus_;
  std::function<void(const std::string&)> willSend_;
  std::function<void()> didDismiss_;
};

}  // namespace vyr::sim
