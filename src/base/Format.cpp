/*
 * Expands %-formats by walking the format string once and taking the arguments in order. Plain
 * characters are copied, texts are appended directly, and each number goes through snprintf with a
 * directive rebuilt from the parsed flags, width and precision. The argument's stored type, not
 * the format's length modifier, tells how it is read.
 */
#include "base/Format.h"

#include <cstdio>
#include <vector>

#include "base/CLocale.h"

namespace vyr {
namespace {

std::string printfOne(const std::string& directive, const FormatArg::Storage& arg, char conv) {
  // Holds until the function returns, so that snprintf writes a decimal point in whatever locale
  // the process runs.
  CLocaleScope numbers;
  char buf[512];
  int n = 0;
  if (conv == 'f' || conv == 'g' || conv == 'e' || conv == 'F' || conv == 'G' || conv == 'E') {
    // Stays 0 when the argument is a text or absent. Integers are converted because snprintf reads
    // a double for these conversions.
    double d = 0;
    if (auto p = std::get_if<double>(&arg)) d = *p;
    else if (auto i = std::get_if<std::int64_t>(&arg)) d = static_cast<double>(*i);
    else if (auto u = std::get_if<std::uint64_t>(&arg)) d = static_cast<double>(*u);
    n = std::snprintf(buf, sizeof buf, (directive + conv).c_str(), d);
  } else if (conv == 'd' || conv == 'i' || conv == 'c') {
    long long v = 0;
    if (auto i = std::get_if<std::int64_t>(&arg)) v = *i;
    else if (auto u = std::get_if<std::uint64_t>(&arg)) v = static_cast<long long>(*u);
    else if (auto p = std::get_if<double>(&arg)) v = static_cast<long long>(*p);
    if (conv == 'c') n = std::snprintf(buf, sizeof buf, (directive + 'c').c_str(), static_cast<int>(v));
    else n = std::snprintf(buf, sizeof buf, (directive + "lld").c_str(), v);
  } else {  // u x X o
    unsigned long long v = 0;
    if (auto i = std::get_if<std::int64_t>(&arg)) v = static_cast<unsigned long long>(*i);
    else if (auto u = std::get_if<std::uint64_t>(&arg)) v = *u;
    else if (auto p = std::get_if<double>(&arg)) v = static_cast<unsigned long long>(*p);
    n = std::snprintf(buf, sizeof buf, (directive + "ll" + conv).c_str(), v);
  }
  if (n < 0) return {};
  // snprintf returns the length the whole result would have had, so a longer result is cut to the
  // 511 characters that buf holds.
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  auto next = args.begin();
  // Stands in once the arguments run out: it holds monostate, which gives "(null)" for %@ and 0
  // for %d.
  static const FormatArg kMissing(nullptr);
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Remembers the percent sign, so that an unfinished or unknown directive can be copied as
    // written.
    std::size_t start = i++;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      continue;
    }
    // Length modifiers are skipped below and never collected: "%08lx" leaves "%08" here, and
    // printfOne makes it "%08llx".
    std::string directive = "%";
    while (i < fmt.size() && std::string_view("-+ #0").find(fmt[i]) != std::string_view::npos) directive += fmt[i++];
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') directive += fmt[i++];
    if (i < fmt.size() && fmt[i] == '.') {
      directive += fmt[i++];
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') directive += fmt[i++];
    }
    while (i < fmt.size() && (fmt[i] == 'l' || fmt[i] == 'h' || fmt[i] == 'z' || fmt[i] == 'q')) ++i;
    if (i >= fmt.size()) {
      out.append(fmt.substr(start));
      break;
    }
    char conv = fmt[i];
    const FormatArg& arg = next != args.end() ? *next : kMissing;
    if (conv == '@' || conv == 's') {
      if (next != args.end()) ++next;
      if (auto s = std::get_if<std::string_view>(&arg.storage())) out.append(*s);
      else if (std::holds_alternative<std::monostate>(arg.storage())) out.append("(null)");
      else out.append(printfOne("%", arg.storage(), std::holds_alternative<double>(arg.storage()) ? 'g' : 'd'));
    } else if (std::string_view("diuxXofFeEgGc").find(conv) != std::string_view::npos) {
      if (next != args.end()) ++next;
      out.append(printfOne(directive, arg.storage(), conv));
    } else {
      // An unknown conversion takes no argument, so the next directive still gets the one that was
      // due.
      out.append(fmt.substr(start, i - start + 1));
    }
  }
  return out;
}

}  // namespace vyr
