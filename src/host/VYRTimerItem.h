#pragma once
// One named timer: when it started and, once stopped, when it ended.
#include <optional>
#include <string>

namespace vyr {

class VYRTimerItem {
 public:
  VYRTimerItem(std::string name, double started) : _name(std::move(name)), _started(started) {}

  const std::string& name() const { return _name; }
  double started() const { return _started; }
  const std::optional<double>& ended() const { return _ended; }
  void setEnded(double ended) { _ended = ended; }

  // Writes the elapsed milliseconds; a timer not yet stopped counts up to now.
  void log() const;

 private:
  std::string _name;  // as passed to start, letter case kept
  double _started;
  std::optional<double> _ended;
};

}  // namespace vyr
