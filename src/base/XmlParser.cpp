#include "base/XmlParser.h"

// The installed library is built with DTD support; the header declares the amplification
// limits only when told so.
#define XML_DTD 1
#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace vyr::xml {
namespace {

// Expansion may not exceed this many times the input once it passes the threshold; honest
// documents stay near 1, entity bombs are stopped after about a mebibyte of output.
constexpr float kMaximumAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 1ull << 20;
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

std::optional<std::string_view> Attributes::find(std::string_view name) const {
  for (const char* const* p = pairs_; p && p[0]; p += 2)
    if (name == p[0]) return std::string_view(p[1]);
  return std::nullopt;
}

struct Parser::State {
  Handler& handler;
  XML_Parser expat = nullptr;
  bool stopped = false;
  std::exception_ptr failure;

  explicit State(Handler& h) : handler(h) {}

  // A handler's exception must not unwind through expat's C frames: keep it, stop, rethrow later.
  template <class Body>
  static void guarded(void* data, Body body) {
    auto* self = static_cast<State*>(data);
    if (self->stopped || self->failure) return;  // expat may deliver an event after a stop
    try {
      body(*self);
    } catch (...) {
      self->failure = std::current_exception();
      XML_StopParser(self->expat, XML_FALSE);
    }
  }

  static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    guarded(data, [&](State& s) { s.handler.startElement(name, Attributes(attributes)); });
  }
  static void onEnd(void* data, const XML_Char* name) {
    guarded(data, [&](State& s) { s.handler.endElement(name); });
  }
  static void onCharacters(void* data, const XML_Char* text, int length) {
    guarded(data, [&](State& s) { s.handler.characters(std::string_view(text, static_cast<std::size_t>(length))); });
  }

  bool feed(const char* data, std::size_t length, bool last) {
    return XML_Parse(expat, data, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
  }

  Outcome finish(bool ok) {
    if (failure) std::rethrow_exception(failure);
    if (stopped) return Outcome::Stopped;
    return ok ? Outcome::Parsed : Outcome::Malformed;
  }
};

Parser::Parser(Handler& handler) : state_(std::make_unique<State>(handler)) {
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) return;
  state_->expat = p;
  XML_SetUserData(p, state_.get());
  XML_SetElementHandler(p, &State::onStart, &State::onEnd);
  XML_SetCharacterDataHandler(p, &State::onCharacters);
  // No external entity handler is installed, so external entities are skipped, never read;
  // the DTD's external subset and parameter entities are never fetched either.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, kMaximumAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(p, kAmplificationThreshold);
}

Parser::~Parser() {
  if (state_->expat) XML_ParserFree(state_->expat);
}

Outcome Parser::parse(std::string_view document) {
  if (!state_->expat) return Outcome::NoParser;
  bool ok = true;
  do {
    std::size_t n = std::min(document.size(), kChunk);
    ok = state_->feed(document.data(), n, n == document.size());
    document.remove_prefix(n);
  } while (ok && !document.empty());
  return state_->finish(ok);
}

Outcome Parser::parseFile(const std::filesystem::path& file) {
  if (!state_->expat) return Outcome::NoParser;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Outcome::Unreadable;
  std::string buffer(kChunk, '\0');
  bool ok = true;
  bool readFailed = false;
  while (ok) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readFailed = true;
      break;
    }
    ok = state_->feed(buffer.data(), static_cast<std::size_t>(n), n == 0);
    if (n == 0) break;
  }
  ::close(fd);
  if (readFailed) return Outcome::Unreadable;
  return state_->finish(ok);
}

Position Parser::position() const {
  if (!state_->expat) return {};
  return {static_cast<long>(XML_GetCurrentLineNumber(state_->expat)),
          static_cast<long>(XML_GetCurrentColumnNumber(state_->expat)) + 1};
}

std::string Parser::errorMessage() const {
  if (!state_->expat) return "XML parser could not be created";
  const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(state_->expat));
  return text ? text : "XML error";
}

void Parser::stop() {
  if (!state_->expat || state_->stopped) return;
  state_->stopped = true;
  XML_StopParser(state_->expat, XML_FALSE);
}

}  // namespace vyr::xml
