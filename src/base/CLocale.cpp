/*
 * Switches the calling thread to one shared "C" locale, created on first use, and back on
 * destruction.
 */
#include "base/CLocale.h"

namespace vyr {
namespace {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(previous_); }

}  // namespace vyr
