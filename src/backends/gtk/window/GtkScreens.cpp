/*
 * Gives each presented controller a toplevel window, kept in shown_ from the lowest to the
 * topmost, and keeps that window's header bar and body in step with the controller. Presenting
 * loads the controller, draws both parts and then records the entry; dismissing cuts the stack
 * from that entry upwards. A reported change draws nothing at once: it posts one pass, which
 * compares what each entry remembers with its controller and rebuilds the parts that differ.
 * Clicks and turns go through the run loop's enterHost, so they do not run nested in a wait.
 */
#include "backends/gtk/window/GtkScreens.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/pictures/GtkCameraCapture.h"
#include "backends/gtk/pictures/GtkImageChooser.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkTableView.h"
#include "platform/ImagePicker.h"

namespace vyr::gtk {
namespace {

// Borrowed: no reference is taken, so it is valid only as long as the window its setter passed.
GtkWidget* gAppWindow = nullptr;

// Dereferences the stack's top, so a navigation stack must hold a controller before it is drawn.
platform::ViewController& topOf(platform::ViewController& controller) {
  if (auto* stack = dynamic_cast<platform::NavigationController*>(&controller)) return *stack->topViewController();
  return controller;
}

// A controller that is no stack counts as 1, so drawBar gives it no back button.
std::size_t depthOf(platform::ViewController& controller) {
  auto* stack = dynamic_cast<platform::NavigationController*>(&controller);
  return stack ? stack->viewControllers().size() : 1;
}

// The reload count works as a version of the rows: a body drawn at 3 is stale once this answers 4.
// The cast relies on the table view coming from createTableView.
int reloadsOf(platform::ViewController& top) {
  auto* table = dynamic_cast<platform::TableViewController*>(&top);
  return table ? static_cast<GtkTableView&>(table->tableView()).reloadCount : 0;
}

}  // namespace

GtkWindow* GtkScreens::appWindow() { return gAppWindow ? GTK_WINDOW(gAppWindow) : nullptr; }
void GtkScreens::setAppWindow(GtkWidget* window) { gAppWindow = window; }

// GTK holds toplevels itself, so dropping the entries alone would leave the windows open with
// handlers pointing here.
GtkScreens::~GtkScreens() {
  for (auto& s : shown_) gtk_widget_destroy(s->window);
}

void GtkScreens::presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated, platform::Task completion) {
  auto shown = std::make_unique<Shown>();
  shown->controller = controller;
  // Null when nothing is presented and the app's window is not set; the window then has no parent.
  GtkWindow* over = shown_.empty() ? appWindow() : GTK_WINDOW(shown_.back()->window);
  if (auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(controller)) {
    HostEntry host = [this](platform::Task task) { loop_.enterHost(std::move(task)); };
    shown->window = picker->sourceType == platform::kImagePickerSourceCamera ? openCameraCapture(picker, over, host)
                                                                              : openImageChooser(picker, over, host);
    shown->chooser = true;
    controller->loadViewIfNeeded();
    controller->viewWillAppear(animated);
    shown_.push_back(std::move(shown));
    // Posted, so the completion runs after this call has returned to the presenter.
    if (completion) loop_.post(std::move(completion));
    return;
  }
  shown->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto screen = device_.screenBounds();
  gtk_window_set_default_size(GTK_WINDOW(shown->window), static_cast<int>(screen.width), static_cast<int>(screen.height));
  if (over) gtk_window_set_transient_for(GTK_WINDOW(shown->window), over);
  gtk_window_set_modal(GTK_WINDOW(shown->window), TRUE);
  // Closing the window is not one of the controller's answers; its own buttons end it.
  g_signal_connect(shown->window, "delete-event", G_CALLBACK(gtk_true), nullptr);
  // The handler keeps the entry's address. The entry lives on the heap, so moving its unique_ptr
  // into shown_ leaves that address good.
  followSize(*shown);
  // Loaded before drawing, because the bar and body are read from what the controller holds by
  // then.
  controller->loadViewIfNeeded();
  controller->viewWillAppear(animated);
  drawBar(*shown);
  drawBody(*shown);
  gtk_widget_show_all(shown->window);
  shown_.push_back(std::move(shown));
  if (completion) loop_.post(std::move(completion));
}

// Whatever was presented over the controller goes too: with A, B and C shown, dismissing B closes
// B and C. A controller that is not shown closes nothing, yet the completion is still posted.
// Windows are destroyed before their entries, which the size handler points into.
void GtkScreens::dismissViewController(const platform::ViewController& controller, bool, platform::Task completion) {
  auto it = std::find_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s->controller.get() == &controller; });
  for (auto gone = it; gone != shown_.end(); ++gone) gtk_widget_destroy((*gone)->window);
  shown_.erase(it, shown_.end());
  if (completion) loop_.post(std::move(completion));
}

void GtkScreens::followSize(Shown& shown) {
  Shown* followed = &shown;
  connectSignal<void(GtkWidget*, GdkRectangle*)>(shown.window, "size-allocate", [this, followed](GtkWidget* window, GdkRectangle*) {
    GtkWidget* body = gtk_bin_get_child(GTK_BIN(window));
    if (!body) return;
    platform::Rect was = followed->bounds;
    followed->bounds = {0, 0, static_cast<double>(gtk_widget_get_allocated_width(body)),
                        static_cast<double>(gtk_widget_get_allocated_height(body))};
    // A window made narrower or wider is the desktop's turn of the device: the screen shown
    // is asked, and told, as a phone's turned screen is.
    if (was.width <= 0 || was.width == followed->bounds.width) return;
    // A square counts as portrait. Going from 600x800 to 900x800 reports portrait to landscape;
    // going on to 1000x800 still asks, with landscape on both sides. The first layout and changes
    // of height alone have returned above.
    auto orientation = [](platform::Rect r) {
      return r.width > r.height ? platform::kInterfaceOrientationLandscapeRight : platform::kInterfaceOrientationPortrait;
    };
    int from = orientation(was), to = orientation(followed->bounds);
    std::weak_ptr<platform::ViewController> presented = followed->controller;
    // Held weakly, since the screen may be dismissed while the task waits.
    loop_.enterHost([presented, from, to] {
      auto controller = presented.lock();
      if (controller && controller->shouldAutorotateToInterfaceOrientation(to)) controller->didRotateFromInterfaceOrientation(from);
    });
  });
}

// Each controller in a presented stack gets the window's bounds, not just the top one. Until the
// body's first layout the width is 0 and the base class answers.
platform::Rect GtkScreens::viewBounds(const platform::ViewController& controller) const {
  for (const auto& shown : shown_) {
    auto* stack = dynamic_cast<const platform::NavigationController*>(shown->controller.get());
    bool holds = shown->controller.get() == &controller ||
                 (stack && std::any_of(stack->viewControllers().begin(), stack->viewControllers().end(),
                                       [&](const auto& c) { return c.get() == &controller; }));
    if (holds && shown->bounds.width > 0) return shown->bounds;
  }
  return Screens::viewBounds(controller);
}

std::unique_ptr<platform::TableView> GtkScreens::createTableView(platform::TableViewController& controller) {
  return std::make_unique<GtkTableView>(controller, *this, [this](platform::Task task) { loop_.enterHost(std::move(task)); });
}

void GtkScreens::screenChanged(const platform::ViewController&) {
  if (!shown_.empty()) redrawSoon();
}

// The flag is cleared before drawing, so a change reported during the pass posts another instead
// of being lost.
void GtkScreens::redrawSoon() {
  if (redrawPosted_) return;
  redrawPosted_ = true;
  loop_.post([this] {
    redrawPosted_ = false;
    redrawChanged();
  });
}

void GtkScreens::redrawChanged() {
  for (auto& shown : shown_) {
    if (shown->chooser) continue;
    platform::ViewController& top = topOf(*shown->controller);
    // The depth matters to the bar alone, for its back button; the body is compared by top, title
    // and reload count.
    if (&top != shown->barTop || depthOf(*shown->controller) != shown->barDepth || top.title() != shown->barTitle ||
        top.rightBarButtonItem().has_value() != shown->barButton)
      drawBar(*shown);
    if (&top != shown->bodyTop || top.title() != shown->bodyTitle || reloadsOf(top) != shown->bodyReloads) drawBody(*shown);
  }
}

void GtkScreens::drawBar(Shown& shown) {
  platform::ViewController& top = topOf(*shown.controller);
  std::weak_ptr<platform::ViewController> presented = shown.controller;
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), top.title().c_str());
  if (depthOf(*shown.controller) > 1) {
    GtkWidget* back = gtk_button_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_BUTTON);
    connectSignal<void(GtkButton*)>(back, "clicked", [this, presented](GtkButton*) {
      loop_.enterHost([presented] {
        if (auto c = std::dynamic_pointer_cast<platform::NavigationController>(presented.lock())) c->popViewController(true);
      });
    });
    gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), back);
  }
  if (const auto& item = top.rightBarButtonItem()) {
    const char* label = item->systemItem == platform::BarButtonSystemItem::Done ? "Done" : "Cancel";
    GtkWidget* button = gtk_button_new_with_label(label);
    // The action is copied into the handler and again into the task, so it outlives the button and
    // the bar item.
    connectSignal<void(GtkButton*)>(button, "clicked", [this, task = item->action](GtkButton*) {
      loop_.enterHost([task] {
        if (task) task();
      });
    });
    gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  }
  gtk_window_set_titlebar(GTK_WINDOW(shown.window), bar);
  gtk_widget_show_all(bar);
  shown.barTop = &top;
  shown.barDepth = depthOf(*shown.controller);
  shown.barTitle = top.title();
  shown.barButton = top.rightBarButtonItem().has_value();
}

void GtkScreens::drawBody(Shown& shown) {
  platform::ViewController& top = topOf(*shown.controller);
  // The window holds a single child, so the old body goes first. If it was a table's, its destroy
  // handler also returns the cells for reuse before a new body asks for them.
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(shown.window))) gtk_widget_destroy(old);
  auto* table = dynamic_cast<platform::TableViewController*>(&top);
  GtkWidget* body = table ? tableBody(*table) : gtk_label_new(top.title().c_str());
  gtk_container_add(GTK_CONTAINER(shown.window), body);
  gtk_widget_show_all(body);
  shown.bodyTop = &top;
  shown.bodyTitle = top.title();
  // Read after the body is made, because makeBody may itself load the rows; an earlier count would
  // cause a needless second drawing.
  shown.bodyReloads = reloadsOf(top);
}

GtkWidget* GtkScreens::tableBody(platform::TableViewController& table) {
  return static_cast<GtkTableView&>(table.tableView()).makeBody();
}

}  // namespace vyr::gtk
