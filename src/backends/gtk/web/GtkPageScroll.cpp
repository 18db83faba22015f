/*
 * Switches a page's scrolling off and on with a user style sheet, and moves the page by running a
 * script in it.
 */
#include "backends/gtk/web/GtkPageScroll.h"

#include <webkit2/webkit2.h>

#include <string>

namespace vyr::gtk {
namespace {

// No callback is given, so the call returns without waiting for the script and its errors go
// unreported.
void runInPage(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace

GtkPageScroll::GtkPageScroll(WebKitWebView* view) : view_(view) {}

GtkPageScroll::~GtkPageScroll() {
  if (noScroll_) webkit_user_style_sheet_unref(noScroll_);
}

void GtkPageScroll::setScrollEnabled(bool on) {
  // noScroll_ is the state itself: set while scrolling is off. A repeated call returns here, so
  // the sheet is never added twice.
  if (on == !noScroll_) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  if (on) {
    webkit_user_content_manager_remove_style_sheet(content, noScroll_);
    webkit_user_style_sheet_unref(noScroll_);
    noScroll_ = nullptr;
    return;
  }
  noScroll_ = webkit_user_style_sheet_new("html, body { overflow: hidden !important; }",
                                          WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr,
                                          nullptr);
  // Our own reference is kept, as removal must name this same sheet.
  webkit_user_content_manager_add_style_sheet(content, noScroll_);
  setContentOffset({0, 0});
}

// Fractions are cut toward zero: 12.7 scrolls to 12.
void GtkPageScroll::setContentOffset(platform::Point offset) {
  runInPage(view_, "window.scrollTo(" + std::to_string(static_cast<long long>(offset.x)) + "," +
                       std::to_string(static_cast<long long>(offset.y)) + ");");
}

}  // namespace vyr::gtk
