/*
 * Measures all rows but builds widgets just for those within a page of the view. makeBody fixes
 * the geometry in paths_ and tops_ and ties the scroll adjustment to showRowsInView, which drops
 * rows that left the band and adds those that entered it. A row's cell comes from the base class,
 * is drawn into an event box and goes back for reuse when the row is dropped. reloadData leaves
 * the body as it is and tells the screens, which ask for a new one.
 */
#include "backends/gtk/window/GtkTableView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "backends/gtk/GLibKit.h"

namespace vyr::gtk {

GtkTableView::GtkTableView(platform::TableViewController& controller, platform::Screens& screens, HostEntry host)
    : CountedTableView(controller), screens_(screens), host_(std::move(host)) {}

// The shared pointer is nulled first, so a handler still holding a lock on it finds null rather
// than a table being torn down.
GtkTableView::~GtkTableView() {
  *self_ = nullptr;
  letBodyGo();
}

void GtkTableView::reloadData() {
  CountedTableView::reloadData();
  screens_.screenChanged(controller_);
}

// Turns the path into a place among all rows: after a section of 3 rows, section 1 row 2 is 3 + 2
// = 5. A place past the last row stays wanted until a body has it.
void GtkTableView::scrollToRowAtIndexPath(platform::IndexPath indexPath, platform::TableViewScrollPosition position, bool) {
  std::size_t index = 0;
  for (int section = 0; section < indexPath.section; ++section) index += static_cast<std::size_t>(numberOfRowsInSection(section));
  scrollWanted_ = {index + static_cast<std::size_t>(indexPath.row), position};
  showRowsInView();
}

// Rows go first, because dropRow destroys their boxes only while layout_ is set. Calling this
// twice does no harm: the second call finds nothing left.
void GtkTableView::letBodyGo() {
  recycleShownCells();
  // Their handlers hold this table weakly and may stay.
  layout_.reset();
  scroll_.reset();
}

GtkWidget* GtkTableView::makeBody() {
  if (reloadCount == 0) reloadData();
  letBodyGo();
  width_ = controller_.viewBounds().width;
  paths_.clear();
  // Heights 44, 60 and 44 give 0, 44, 104, 148: row i spans tops_[i] to tops_[i + 1], and the last
  // entry is the full height.
  tops_.assign(1, 0.0);
  for (int section = 0; section < numberOfSections(); ++section)
    for (int row = 0; row < numberOfRowsInSection(section); ++row) {
      paths_.push_back({section, row});
      tops_.push_back(tops_.back() + controller_.heightForRowAtIndexPath({section, row}));
    }
  GtkWidget* body = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(body), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  layout_ = Ref<GtkWidget>::adopt(gtk_layout_new(nullptr, nullptr));
  GtkWidget* layout = layout_.get();
  gtk_layout_set_size(GTK_LAYOUT(layout), static_cast<guint>(width_), static_cast<guint>(std::ceil(tops_.back())));
  gtk_container_add(GTK_CONTAINER(body), layout);
  scroll_ = Ref<GtkAdjustment>::share(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(layout)));
  std::weak_ptr<GtkTableView*> self = self_;
  auto follow = [self](GtkAdjustment*) {
    if (auto me = self.lock(); me && *me) (*me)->showRowsInView();
  };
  connectSignal<void(GtkAdjustment*)>(scroll_.get(), "value-changed", follow);
  // Also fires when the page size changes, which is how the first allocation brings real rows and
  // a waiting scroll.
  connectSignal<void(GtkAdjustment*)>(scroll_.get(), "changed", follow);
  // Lets go of whichever body is current, so the old body must be destroyed before makeBody is
  // called again, as the screens do.
  connectSignal<void(GtkWidget*)>(layout, "destroy", [self](GtkWidget*) {
    if (auto me = self.lock(); me && *me) (*me)->letBodyGo();
  });
  showRowsInView();
  return body;
}

void GtkTableView::showRowsInView() {
  if (!layout_) return;
  double page = gtk_adjustment_get_page_size(scroll_.get());
  // Before the first allocation the view is as tall as the controller's.
  bool laidOut = page > 0;
  if (!laidOut) page = controller_.viewBounds().height;
  if (scrollWanted_ && laidOut && scrollWanted_->first < paths_.size()) {
    auto [index, position] = *scrollWanted_;
    // Cleared before the value is set, or the nested call would find the request again.
    scrollWanted_.reset();
    double top = tops_[index], bottom = tops_[index + 1];
    // With a page of 400 and a row from 500 to 544, Bottom gives 144, Middle 322 and the rest 500,
    // then kept within the scrollable range.
    double value = position == platform::TableViewScrollPosition::Bottom   ? bottom - page
                   : position == platform::TableViewScrollPosition::Middle ? (top + bottom - page) / 2
                                                                           : top;
    // Answers with value-changed, which comes back here.
    gtk_adjustment_set_value(scroll_.get(), std::clamp(value, 0.0, std::max(0.0, tops_.back() - page)));
    return;
  }
  double value = laidOut ? gtk_adjustment_get_value(scroll_.get()) : 0;
  // Until the height is real, builds the rows around the wanted one as if it stood at the bottom,
  // and keeps the request for the first layout.
  if (scrollWanted_ && !laidOut && scrollWanted_->first < paths_.size())
    value = std::max(0.0, tops_[scrollWanted_->first + 1] - page);
  // One page above the view and one below: at 1000 with a page of 400, the band is 600 to 1800.
  double from = value - page, to = value + 2 * page;
  for (auto it = rows_.begin(); it != rows_.end();) {
    // Taken first, since dropRow erases the entry.
    auto next = std::next(it);
    if (tops_[it->first + 1] <= from || tops_[it->first] >= to) dropRow(it);
    it = next;
  }
  // Searches the row ends for the first one beyond the band's start. With ends 44, 104, 148 and a
  // start of 44 it is row 1; row 0, ending right there, is out, as in the dropping test above.
  auto first = std::upper_bound(tops_.begin() + 1, tops_.end(), from) - (tops_.begin() + 1);
  for (auto index = static_cast<std::size_t>(first); index < paths_.size() && tops_[index] < to; ++index)
    if (!rows_.count(index)) addRow(index);
}

void GtkTableView::addRow(std::size_t index) {
  platform::IndexPath path = paths_[index];
  auto cell = cellComingIntoView(path);
  // Without a cell nothing is recorded, so the next pass asks again.
  if (!cell) return;
  Row& row = rows_[index];
  row.cell = cell;
  row.box = gtk_event_box_new();
  gtk_widget_set_size_request(row.box, static_cast<int>(width_), static_cast<int>(tops_[index + 1] - tops_[index]));
  std::weak_ptr<GtkTableView*> self = self_;
  std::weak_ptr<platform::TableViewCell> tapped = cell;
  connectSignal<gboolean(GtkWidget*, GdkEventButton*)>(row.box, "button-release-event",
                                                        [self, tapped, path](GtkWidget*, GdkEventButton* event) -> gboolean {
    auto me = self.lock();
    if (!me || !*me) return TRUE;
    platform::Point where{event->x, event->y};
    (*me)->host_([self, tapped, path, where] {
      if (auto c = tapped.lock()) c->tapped(where);
      // Locked anew after the cell's own tap, which may have ended the table.
      auto table = self.lock();
      if (table && *table && (*table)->allowsSelection_) (*table)->controller_.didSelectRowAtIndexPath(path);
    });
    return TRUE;
  });
  // Looks the row up by its place instead of keeping a reference, which would dangle once the row
  // is dropped.
  cell->onNeedsDisplay([self, index] {
    auto me = self.lock();
    if (!me || !*me) return;
    auto it = (*me)->rows_.find(index);
    if (it != (*me)->rows_.end()) (*me)->drawRow(it->second);
  });
  drawRow(row);
  gtk_layout_put(GTK_LAYOUT(layout_.get()), row.box, 0, static_cast<int>(tops_[index]));
  gtk_widget_show_all(row.box);
}

void GtkTableView::drawRow(Row& row) {
  const platform::TableViewCell& cell = *row.cell;
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(row.box))) gtk_widget_destroy(old);
  int height = static_cast<int>(cell.bounds().height);
  // One windowless container, so that a tap anywhere reaches the row with the row's coordinates.
  GtkWidget* canvas = gtk_fixed_new();
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_size_request(content, static_cast<int>(width_), height);
  if (cell.image) {
    // Leaves 2 above and below: a row 44 high gets a picture of 40.
    int side = std::max(1, height - 4);
    gtk_box_pack_start(GTK_BOX(content), pictureIn(*cell.image, side, side), FALSE, FALSE, 2);
  }
  std::string text = cell.text;
  if (cell.accessory == platform::TableViewCellAccessory::DisclosureIndicator) text += "  \u203a";
  if (!text.empty()) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_pack_start(GTK_BOX(content), label, TRUE, TRUE, cell.image ? 0 : 8);
  }
  gtk_fixed_put(GTK_FIXED(canvas), content, 0, 0);
  for (const auto& view : cell.subviews()) {
    if (view->hidden || !view->image) continue;
    GtkWidget* picture = pictureIn(*view->image, static_cast<int>(view->frame.width), static_cast<int>(view->frame.height));
    gtk_fixed_put(GTK_FIXED(canvas), picture, static_cast<int>(view->frame.x), static_cast<int>(view->frame.y));
  }
  gtk_container_add(GTK_CONTAINER(row.box), canvas);
  gtk_widget_show_all(canvas);
}

GtkWidget* GtkTableView::pictureIn(const Bytes& bytes, int width, int height) const {
  int scale = layout_ ? gtk_widget_get_scale_factor(layout_.get()) : 1;
  // Works in device pixels: 40x40 at scale 2 is decoded to 80x80, and the surface carries the
  // scale so it still shows at 40x40.
  int w = std::max(1, width * scale), h = std::max(1, height * scale);
  auto loader = Ref<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  bool read = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader.get(), nullptr);
  // Owned by the loader, which has to live until the scaled copy is made.
  GdkPixbuf* decoded = read ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  GtkWidget* picture = nullptr;
  if (decoded) {
    // Filled, centred, the overflow cut off, as the grid's square thumbnails show.
    int iw = gdk_pixbuf_get_width(decoded), ih = gdk_pixbuf_get_height(decoded);
    // The larger factor covers both sides: 200x100 into 80x80 takes 0.8, becomes 160x80 and loses
    // 40 on the left and right. Rounding up keeps the cut inside the scaled picture.
    double factor = std::max(static_cast<double>(w) / iw, static_cast<double>(h) / ih);
    int sw = std::max(w, static_cast<int>(std::ceil(iw * factor))), sh = std::max(h, static_cast<int>(std::ceil(ih * factor)));
    auto scaled = Ref<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(decoded, sw, sh, GDK_INTERP_BILINEAR));
    auto cut = Ref<GdkPixbuf>::adopt(gdk_pixbuf_new_subpixbuf(scaled.get(), (sw - w) / 2, (sh - h) / 2, w, h));
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(cut.get(), scale, nullptr);
    picture = gtk_image_new_from_surface(surface);
    cairo_surface_destroy(surface);
  } else {
    // Unreadable bytes give an empty image of the same size, so the row keeps its layout.
    picture = gtk_image_new();
  }
  gtk_widget_set_size_request(picture, width, height);
  return picture;
}

void GtkTableView::dropRow(std::map<std::size_t, Row>::iterator it) {
  // Unhooked before reuse, or the cell's later changes would redraw whichever row then has this
  // place.
  it->second.cell->onNeedsDisplay(nullptr);
  recycle(it->second.cell);
  if (layout_) gtk_widget_destroy(it->second.box);
  rows_.erase(it);
}

// Starts from the beginning each time, because dropRow invalidates the iterator it is given.
void GtkTableView::recycleShownCells() {
  while (!rows_.empty()) dropRow(rows_.begin());
}

}  // namespace vyr::gtk
