/*
 * Gathers the author, description and licence texts and one preference from config.xml through the
 * parser's callbacks. startElement points `open_` at the buffer of an element met for the first
 * time, characters appends to that buffer, and endElement lets go of it; finished then collapses
 * the spaces. Elements are known by name alone, at whatever depth they lie.
 */
#include "app/WidgetAbout.h"

#include <cctype>
#include <optional>

#include "base/XmlParser.h"

namespace vyr {
namespace {

// Runs of white space (line breaks and indentation of the file) become one space.
std::string collapsed(std::string_view text) {
  // White space before the first word adds nothing and at most one space can trail, so the result
  // is trimmed as well.
  std::string out;
  for (char c : text) {
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class AboutReader : public xml::Handler {
 public:
  WidgetAbout about;

  void startElement(std::string_view name, const xml::Attributes& attributes) override {
    // A second author matches no branch, so `open_` is not pointed at a buffer and its text is
    // passed over.
    if (name == "author" && !authorSeen_) {
      authorSeen_ = true;
      about.authorEmail = std::string(attributes.find("email").value_or(""));
      open_ = &authorText_;
    } else if (name == "description" && !descriptionSeen_) {
      descriptionSeen_ = true;
      open_ = &descriptionText_;
    } else if (name == "license" && !licenseSeen_) {
      licenseSeen_ = true;
      open_ = &licenseText_;
    } else if (name == "preference") {
      // Preference names are read regardless of case, as the host reads them; the last counts.
      std::string preference(attributes.find("name").value_or(""));
      // std::tolower is undefined for negative values other than EOF, hence the cast for bytes
      // above 127.
      for (char& c : preference) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A preference without a value gives an empty string, which stays distinct from no
      // preference at all.
      if (preference == "packageexclude") about.packageExclude = std::string(attributes.find("value").value_or(""));
    }
  }
  void endElement(std::string_view name) override {
    // The end of any other element changes nothing, so text goes on being gathered after markup
    // nested in a description.
    if (name == "author" || name == "description" || name == "license") open_ = nullptr;
  }
  void characters(std::string_view text) override {
    // Appends because a parser may hand over one text in several pieces.
    if (open_) open_->append(text);
  }

  // Spaces are collapsed only now, since a run of them may be split between two pieces.
  WidgetAbout finished() {
    about.authorName = collapsed(authorText_);
    about.description = collapsed(descriptionText_);
    about.license = collapsed(licenseText_);
    return about;
  }

 private:
  bool authorSeen_ = false, descriptionSeen_ = false, licenseSeen_ = false;
  std::string authorText_, descriptionText_, licenseText_;
  std::string* open_ = nullptr;  // the text being gathered, if any
};

}  // namespace

Expected<WidgetAbout> readWidgetAbout(const std::filesystem::path& configXml) {
  AboutReader reader;
  xml::Parser parser(reader);
  switch (parser.parseFile(configXml)) {
    case xml::Outcome::Parsed:
    case xml::Outcome::Stopped:
      return reader.finished();
    case xml::Outcome::Malformed:
      return fail(configXml.string() + " is not well-formed: " + parser.errorMessage());
    case xml::Outcome::Unreadable:
    case xml::Outcome::NoParser:
      break;
  }
  return fail("cannot read " + configXml.string());
}

}  // namespace vyr
