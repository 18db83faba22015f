#pragma once
// The one event-driven XML parser of the system (expat underneath). It never loads an external
// entity or DTD and stops entity-expansion bombs, so a hostile file can neither pull in local
// files nor exhaust memory. Handlers see element starts, ends and character data.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vyr::xml {

// Where an event or an error is: line and column both count from 1 (the column in bytes).
struct Position {
  long line = 0;
  long column = 0;
};

// The attributes of one element start, valid during that call only.
class Attributes {
 public:
  explicit Attributes(const char* const* pairs) : pairs_(pairs) {}
  // The attribute's value, or none when the element lacks it. Names compare exactly.
  std::optional<std::string_view> find(std::string_view name) const;

 private:
  const char* const* pairs_;
};

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void startElement(std::string_view name, const Attributes& attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  // Character data may arrive in several pieces; entities are already replaced.
  virtual void characters(std::string_view text) = 0;
};

enum class Outcome {
  Parsed,      // the whole document was well-formed
  Malformed,   // a syntax error, an entity bomb or an external entity in an attribute
  Stopped,     // a handler called `stop`
  Unreadable,  // the file could not be opened or read
  NoParser,    // the parser could not be created
};

class Parser {
 public:
  explicit Parser(Handler& handler);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Each parser runs one document. An exception thrown by a handler ends the parse and is
  // rethrown from here, never through the parser's own frames.
  Outcome parse(std::string_view document);
  Outcome parseFile(const std::filesystem::path& file);

  // During a handler: the position of the current event. After `Malformed`: of the error.
  Position position() const;
  // The parser's description of the syntax error after `Malformed`.
  std::string errorMessage() const;
  // Called from a handler: ends the parse with `Stopped` after the current event.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vyr::xml
