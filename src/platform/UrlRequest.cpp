/*
 * Orders header names with strcasecmp, so "Accept" and "accept" share one entry.
 */
#include "platform/UrlRequest.h"

#include <strings.h>

namespace vyr::platform {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

}  // namespace vyr::platform
