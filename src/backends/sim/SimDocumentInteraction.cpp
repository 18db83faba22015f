/*
 * Plays the document menus by recording each one shown and holding the open-in callbacks until the
 * menu ends. A non-empty didDismiss_ is what marks an open-in menu as up, so picking and closing
 * both test it. Options menus are only recorded and leave that state alone.
 */
#include "backends/sim/SimDocumentInteraction.h"

#include <fstream>
#include <iterator>

namespace vyr::sim {

// A path that can't be read leaves fileAtShowing empty; the menu is still built.
SimDocumentInteraction::Menu SimDocumentInteraction::record(Menu::Kind kind, platform::DocumentOffer offer) {
  Menu menu{kind, std::move(offer), {}, {}};
  if (auto it = applicationsForType.find(menu.offer.typeIdentifier); it != applicationsForType.end())
    menu.applications = it->second;
  std::ifstream in(menu.offer.path, std::ios::binary);
  menu.fileAtShowing.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return menu;
}

bool SimDocumentInteraction::presentOpenInMenu(platform::DocumentOffer offer,
                                               std::function<void(const std::string&)> willSendToApplication,
                                               std::function<void()> didDismiss) {
  Menu menu = record(Menu::Kind::OpenIn, std::move(offer));
  // Tested before the old menu is closed, so a refused offer leaves that menu up.
  if (menu.applications.empty()) return false;
  // A menu still up is replaced: it goes first.
  closeMenu();
  menus_.push_back(std::move(menu));
  willSend_ = std::move(willSendToApplication);
  didDismiss_ = std::move(didDismiss);
  return true;
}

bool SimDocumentInteraction::presentOptionsMenu(platform::DocumentOffer offer) {
  Menu menu = record(Menu::Kind::Options, std::move(offer));
  if (menu.applications.empty()) return false;
  menus_.push_back(std::move(menu));
  return true;
}

bool SimDocumentInteraction::pickApplication(const std::string& application) {
  if (!didDismiss_) return false;
  if (willSend_) willSend_(application);
  return closeMenu();
}

bool SimDocumentInteraction::closeMenu() {
  if (!didDismiss_) return false;
  // Both members are cleared before the call, so the callback finds no menu up and can present
  // another.
  auto dismissed = std::move(didDismiss_);
  didDismiss_ = nullptr;
  willSend_ = nullptr;
  dismissed();
  return true;
}

}  // namespace vyr::sim
