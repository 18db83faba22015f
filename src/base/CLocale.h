#pragma once
// Numbers are written and read the same whatever the process locale (GTK's start-up takes
// it from the environment, and a German one writes "0,5"): within a scope of this kind the
// calling thread uses the C locale.
#include <clocale>
#include <locale.h>

namespace vyr {

class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace vyr
