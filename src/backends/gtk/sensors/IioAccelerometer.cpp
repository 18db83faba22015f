/*
 * Finds an accelerometer in the sysfs tree and turns its raw readings into accelerations in units
 * of gravity. Device and mount matrix are looked up once, when a manager is created; a timer on
 * the GLib main loop then reads the axis files afresh for each sample and calls the handler.
 * Without a device the manager exists but never samples.
 */
#include "backends/gtk/sensors/IioAccelerometer.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace vyr::gtk {
namespace {

constexpr double kStandardGravity = 9.80665;

using Matrix = std::array<std::array<double, 3>, 3>;

// Nothing when the file is missing or does not begin with a number.
std::optional<double> readNumber(const std::filesystem::path& file) {
  std::ifstream in(file);
  double value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

// "x1, y1, z1; x2, y2, z2; x3, y3, z3"; the identity when absent or unreadable.
Matrix readMountMatrix(const std::filesystem::path& device) {
  Matrix matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const char* name : {"in_accel_mount_matrix", "mount_matrix"}) {
    std::ifstream in(device / name);
    std::string text;
    if (!std::getline(in, text)) continue;
    Matrix read{};
    // A blank in the format matches any run of white space, even none. Unless all nine numbers are
    // read, the partly filled matrix is dropped and the next file name is tried.
    if (std::sscanf(text.c_str(), "%lf , %lf , %lf ; %lf , %lf , %lf ; %lf , %lf , %lf", &read[0][0], &read[0][1], &read[0][2],
                    &read[1][0], &read[1][1], &read[1][2], &read[2][0], &read[2][1], &read[2][2]) == 9)
      return read;
  }
  return matrix;
}

// The first IIO device that has an accelerometer's three axes.
std::optional<std::filesystem::path> findAccelerometer(const std::filesystem::path& root) {
  std::error_code error;
  // With the error code a missing folder does not throw: the loop is skipped and no device is
  // found. The order of entries is unspecified, so with several accelerometers the choice is not
  // fixed.
  std::filesystem::directory_iterator devices(root / "bus/iio/devices", error), end;
  for (; !error && devices != end; devices.increment(error)) {
    const auto& device = devices->path();
    if (std::filesystem::exists(device / "in_accel_x_raw") && std::filesystem::exists(device / "in_accel_y_raw") &&
        std::filesystem::exists(device / "in_accel_z_raw"))
      return device;
  }
  return std::nullopt;
}

class IioMotionManager : public platform::MotionManager {
 public:
  explicit IioMotionManager(std::optional<std::filesystem::path> device) : device_(std::move(device)) {
    if (device_) matrix_ = readMountMatrix(*device_);
  }
  ~IioMotionManager() override { stopAccelerometerUpdates(); }

  bool isAccelerometerAvailable() override { return device_.has_value(); }
  // Takes effect at the next start; a running timer keeps its interval.
  void setAccelerometerUpdateInterval(double seconds) override { interval_ = seconds; }
  void startAccelerometerUpdates(AccelerometerHandler handler) override {
    stopAccelerometerUpdates();
    if (!device_) return;
    handler_ = std::move(handler);
    // At least 1 ms: 0.1 s gives 100, while 0 or a negative interval gives 1.
    auto milliseconds = static_cast<guint>(std::max(1.0, interval_ * 1000));
    // The timer holds a bare pointer to this object, so the destructor has to remove it.
    timer_ = g_timeout_add(milliseconds, +[](gpointer self) -> gboolean {
      static_cast<IioMotionManager*>(self)->sample();
      return G_SOURCE_CONTINUE;
    }, this);
  }
  void stopAccelerometerUpdates() override {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }

 private:
  void sample() {
    const auto& device = *device_;
    auto scale = readNumber(device / "in_accel_scale");
    std::array<double, 3> raw{};
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      auto value = readNumber(device / (std::string("in_accel_") + axes[i] + "_raw"));
      auto axisScale = readNumber(device / (std::string("in_accel_") + axes[i] + "_scale"));
      // An unreadable axis drops this sample only; the timer goes on.
      if (!value) return;
      // An axis's own scale goes before the shared one, and without either the raw value counts as
      // it is.
      raw[i] = *value * axisScale.value_or(scale.value_or(1.0));
    }
    // The kernel reads +g upwards on a device lying face up; the phone's platform reads -1.
    std::array<double, 3> turned{};
    // With the matrix "0, 1, 0; -1, 0, 0; 0, 0, 1", a scaled reading of (9.80665, -4.903325, 0)
    // turns into (-4.903325, -9.80665, 0), which is reported as (0.5, 1, 0).
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) turned[row] += matrix_[row][column] * raw[column];
    // The copy keeps the running handler alive if it starts updates again and so replaces
    // handler_.
    auto handler = handler_;
    if (handler) handler(platform::Acceleration{-turned[0] / kStandardGravity, -turned[1] / kStandardGravity, -turned[2] / kStandardGravity});
  }

  std::optional<std::filesystem::path> device_;
  // All zeros without a device, which is never used, as no timer starts then.
  Matrix matrix_{};
  double interval_ = 0.1;
  guint timer_ = 0;
  AccelerometerHandler handler_;
};

}  // namespace

std::shared_ptr<platform::MotionManager> IioMotionServices::createMotionManager() {
  return std::make_shared<IioMotionManager>(findAccelerometer(root_));
}

}  // namespace vyr::gtk
