#include "backends/gtk/window/GtkScreens.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>

#include "backends/gtk/window/GtkCameraCapture.h"
#include "backends/gtk/window/GtkImageChooser.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "platform/ImagePicker.h"

namespace vyr::gtk {
namespace {

// Often enough to follow a navigation stack or a reload, seldom enough to cost nothing.
constexpr guint kRefreshMs = 100;

GtkWidget* gAppWindow = nullptr;

// The table of a table controller: the rows as the controller counted them at the last
// reload; cells that leave the screen wait to be reused.
class GtkTableView : public platform::TableView {
 public:
  explicit GtkTableView(platform::TableViewController& controller) : controller_(controller) {}
  void reloadData() override {
    ++reloads;
    for (auto& cell : shownCells) reusable_.push_back(cell);
    shownCells.clear();
    rows_.clear();
    int sections = controller_.numberOfSectionsInTableView();
    for (int s = 0; s < sections; ++s) rows_.push_back(controller_.numberOfRowsInSection(s));
  }
  int numberOfSections() const override { return static_cast<int>(rows_.size()); }
  int numberOfRowsInSection(int section) const override {
    return section >= 0 && section < numberOfSections() ? rows_[static_cast<std::size_t>(section)] : 0;
  }
  void scrollToRowAtIndexPath(platform::IndexPath, platform::TableViewScrollPosition, bool) override {}
  std::shared_ptr<platform::TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier) override {
    auto it = std::find_if(reusable_.begin(), reusable_.end(), [&](const auto& c) { return c->reuseIdentifier() == identifier; });
    if (it == reusable_.end()) return nullptr;
    auto cell = *it;
    reusable_.erase(it);
    return cell;
  }
  void setSeparatorsShown(bool) override {}
  void setAllowsSelection(bool allows) override { allowsSelection = allows; }

  int reloads = 0;
  bool allowsSelection = true;
  std::vector<std::shared_ptr<platform::TableViewCell>> shownCells;

 private:
  platform::TableViewController& controller_;
  std::vector<int> rows_;
  std::vector<std::shared_ptr<platform::TableViewCell>> reusable_;
};

platform::ViewController& topOf(platform::ViewController& controller) {
  if (auto* stack = dynamic_cast<platform::NavigationController*>(&controller)) return *stack->topViewController();
  return controller;
}

}  // namespace

GtkWindow* GtkScreens::appWindow() { return gAppWindow ? GTK_WINDOW(gAppWindow) : nullptr; }
void GtkScreens::setAppWindow(GtkWidget* window) { gAppWindow = window; }

GtkScreens::~GtkScreens() {
  if (refreshSource_) g_source_remove(refreshSource_);
  for (auto& s : shown_) gtk_widget_destroy(s->window);
}

void GtkScreens::presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated, platform::Task completion) {
  auto shown = std::make_unique<Shown>();
  shown->controller = controller;
  GtkWindow* over = shown_.empty() ? appWindow() : GTK_WINDOW(shown_.back()->window);
  if (auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(controller)) {
    HostEntry host = [this](platform::Task task) { loop_.enterHost(std::move(task)); };
    shown->window = picker->sourceType == platform::kImagePickerSourceCamera ? openCameraCapture(picker, over, host)
                                                                              : openImageChooser(picker, over, host);
    shown->chooser = true;
    controller->loadViewIfNeeded();
    controller->viewWillAppear(animated);
    shown_.push_back(std::move(shown));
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
  controller->loadViewIfNeeded();
  controller->viewWillAppear(animated);
  draw(*shown);
  gtk_widget_show_all(shown->window);
  shown_.push_back(std::move(shown));
  keepRefreshing();
  if (completion) loop_.post(std::move(completion));
}

void GtkScreens::dismissViewController(const platform::ViewController& controller, bool, platform::Task completion) {
  auto it = std::find_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s->controller.get() == &controller; });
  for (auto gone = it; gone != shown_.end(); ++gone) gtk_widget_destroy((*gone)->window);
  shown_.erase(it, shown_.end());
  if (completion) loop_.post(std::move(completion));
}

std::unique_ptr<platform::TableView> GtkScreens::createTableView(platform::TableViewController& controller) {
  return std::make_unique<GtkTableView>(controller);
}

platform::Rect GtkScreens::viewBounds(const platform::ViewController&) const {
  auto screen = device_.screenBounds();
  return {0, 0, screen.width, screen.height};
}

void GtkScreens::keepRefreshing() {
  if (refreshSource_) return;
  refreshSource_ = g_timeout_add(
      kRefreshMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkScreens*>(data);
        if (self->shown_.empty()) {
          self->refreshSource_ = 0;
          return G_SOURCE_REMOVE;
        }
        self->loop_.enterHost([self] { self->refresh(); });
        return G_SOURCE_CONTINUE;
      },
      this);
}

void GtkScreens::refresh() {
  for (auto& shown : shown_) {
    if (shown->chooser) continue;
    platform::ViewController& top = topOf(*shown->controller);
    auto* table = dynamic_cast<platform::TableViewController*>(&top);
    int reloads = table ? static_cast<GtkTableView&>(table->tableView()).reloads : 0;
    if (&top != shown->drawnTop || top.title() != shown->drawnTitle || reloads != shown->drawnReloads ||
        top.rightBarButtonItem().has_value() != shown->drawnButton)
      draw(*shown);
  }
}

void GtkScreens::draw(Shown& shown) {
  platform::ViewController& top = topOf(*shown.controller);
  auto* stack = dynamic_cast<platform::NavigationController*>(shown.controller.get());
  std::weak_ptr<platform::ViewController> presented = shown.controller;
  auto host = [this](platform::Task task) { loop_.enterHost(std::move(task)); };
  using Host = decltype(host);

  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), top.title().c_str());
  if (stack && stack->viewControllers().size() > 1) {
    GtkWidget* back = gtk_button_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_BUTTON);
    g_signal_connect_data(back, "clicked", G_CALLBACK(+[](GtkButton*, std::pair<Host, std::weak_ptr<platform::ViewController>>* p) {
                            auto target = p->second;
                            p->first([target] {
                              if (auto c = std::dynamic_pointer_cast<platform::NavigationController>(target.lock())) c->popViewController(true);
                            });
                          }),
                          new std::pair<Host, std::weak_ptr<platform::ViewController>>(host, presented),
                          [](gpointer d, GClosure*) { delete static_cast<std::pair<Host, std::weak_ptr<platform::ViewController>>*>(d); },
                          static_cast<GConnectFlags>(0));
    gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), back);
  }
  if (const auto& item = top.rightBarButtonItem()) {
    const char* label = item->systemItem == platform::BarButtonSystemItem::Done ? "Done" : "Cancel";
    GtkWidget* button = gtk_button_new_with_label(label);
    auto* action = new std::pair<Host, platform::Task>(host, item->action);
    g_signal_connect_data(button, "clicked", G_CALLBACK(+[](GtkButton*, std::pair<Host, platform::Task>* p) {
                            auto task = p->second;
                            p->first([task] {
                              if (task) task();
                            });
                          }),
                          action, [](gpointer d, GClosure*) { delete static_cast<std::pair<Host, platform::Task>*>(d); },
                          static_cast<GConnectFlags>(0));
    gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  }
  gtk_window_set_titlebar(GTK_WINDOW(shown.window), bar);

  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(shown.window))) gtk_widget_destroy(old);
  GtkWidget* body;
  auto* table = dynamic_cast<platform::TableViewController*>(&top);
  int reloads = 0;
  if (table) {
    auto& view = static_cast<GtkTableView&>(table->tableView());
    if (view.reloads == 0) view.reloadData();
    reloads = view.reloads;
    GtkWidget* list = gtk_list_box_new();
    view.shownCells.clear();
    for (int section = 0; section < view.numberOfSections(); ++section)
      for (int row = 0; row < view.numberOfRowsInSection(section); ++row) {
        platform::IndexPath path{section, row};
        auto cell = table->cellForRowAtIndexPath(path);
        if (!cell) continue;
        cell->setBounds({0, 0, viewBounds(top).width, table->heightForRowAtIndexPath(path)});
        cell->layoutSubviews();
        view.shownCells.push_back(cell);
        std::string text = cell->text;
        if (cell->accessory == platform::TableViewCellAccessory::DisclosureIndicator) text += "  ›";
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        GtkWidget* box = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(box), label);
        gtk_widget_set_size_request(box, -1, static_cast<int>(table->heightForRowAtIndexPath(path)));
        struct Tap {
          Host host;
          std::weak_ptr<platform::ViewController> presented;
          platform::TableViewController* table;
          std::weak_ptr<platform::TableViewCell> cell;
          platform::IndexPath path;
          bool selectable;
        };
        auto released = +[](GtkWidget*, GdkEventButton* event, Tap* tap) -> gboolean {
                                platform::Point where;
                                where.x = event->x;
                                where.y = event->y;
                                auto copy = *tap;
                                tap->host([copy, where] {
                                  if (copy.presented.expired()) return;
                                  if (auto c = copy.cell.lock()) c->tapped(where);
                                  if (copy.selectable) copy.table->didSelectRowAtIndexPath(copy.path);
                                });
                                return TRUE;
                              };
        g_signal_connect_data(box, "button-release-event", G_CALLBACK(released),
                              new Tap{host, presented, table, cell, path, view.allowsSelection},
                              [](gpointer d, GClosure*) { delete static_cast<Tap*>(d); }, static_cast<GConnectFlags>(0));
        gtk_list_box_insert(GTK_LIST_BOX(list), box, -1);
      }
    body = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(body), list);
  } else {
    body = gtk_label_new(top.title().c_str());
  }
  gtk_container_add(GTK_CONTAINER(shown.window), body);
  gtk_widget_show_all(shown.window);
  shown.drawnTop = &top;
  shown.drawnTitle = top.title();
  shown.drawnReloads = reloads;
  shown.drawnButton = top.rightBarButtonItem().has_value();
}

}  // namespace vyr::gtk
