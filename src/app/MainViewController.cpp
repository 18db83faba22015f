/*
 * Blackens the web view, when there is one, before the base class's didFinishLoad.
 */
#include "app/MainViewController.h"

namespace vyr {

void MainViewController::didFinishLoad() {
  if (webView) webView->setBackgroundColor(platform::Color::black());
  VYRViewController::didFinishLoad();
}

}  // namespace vyr
