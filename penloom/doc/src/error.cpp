// Display texts of errors, story references and block paths.

#include "penloom/doc/error.hpp"

#include <fmt/format.h>

#include "penloom/doc/position.hpp"

namespace penloom::doc {

std::string StoryRef::to_string() const { return is_body() ? "Body" : fmt::format("Part({})", id); }

std::string DocError::message() const {
  struct V {
    std::string operator()(const BadOffset& e) const {
      return fmt::format("offset {} is not a character boundary in the paragraph", e.offset);
    }
    std::string operator()(const NoParagraph& e) const { return "no paragraph at " + e.path; }
    std::string operator()(const NoStory& e) const { return "no story " + e.story.to_string(); }
    std::string operator()(const Other& e) const { return e.text; }
  };
  return std::visit(V{}, value);
}

std::string fmt_block_path(const BlockPath& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i) out += '/';
    out += std::to_string(path[i]);
  }
  return out;
}

}  // namespace penloom::doc
