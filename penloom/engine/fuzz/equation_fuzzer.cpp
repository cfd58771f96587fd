// Equation editing from outside: each input line is one equation command, its first byte choosing
// the command and the rest its JSON parameters (or, when that is no JSON, the text typed), run on
// an equation being edited. Every command must end with a result or an error, never a crash, and
// the document must stay in normal form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/json/value.hpp"
#include "penloom/doc/equation_text.hpp"
#include "penloom/engine/session.hpp"

namespace {

// Commands per input, so that one input costs bounded time.
constexpr std::size_t kMaxCommands = 64;

constexpr std::string_view kCommands[] = {
    "equation.type",        "equation.insertStructure", "equation.insertSymbol", "equation.move",
    "equation.backspace",   "equation.delete",          "equation.deleteSurrounding", "equation.enter",
    "equation.inputFormat", "equation.normalText",      "equation.structureActions",  "equation.structure",
    "edit.undo",            "edit.redo",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace penloom;
  using loom::json::Tree;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  doc::Document d;
  d.body.clear();
  d.body.push_back(doc::share(doc::Paragraph::from_text("xy", doc::CharProps{})));
  doc::object::Equation eq;
  eq.linear = "√(a/b)+∑_(i=1)^n▒x_i";
  eq.math.nodes = doc::math_from_linear_text(eq.linear);
  if (!d.insert_object(doc::Pos{doc::StoryRef::body(), {0}, 1}, std::move(eq), doc::CharProps{})) return 0;
  engine::Session s = engine::Session::create(std::move(d));
  s.scope = engine::AutomationScope{};
  s.cur.anchor = s.cur.focus = doc::Pos{doc::StoryRef::body(), {0}, 1};
  s.cur.equation_editing = engine::DocState::EquationEditing{s.cur.focus, {}, 0, 1};
  std::size_t start = 0;
  for (std::size_t n = 0; n < kMaxCommands && start < input.size(); ++n) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const std::string_view id = kCommands[static_cast<uint8_t>(line[0]) % std::size(kCommands)];
    const std::string_view rest = line.substr(1);
    Tree params;
    if (auto t = loom::json::parse_tree(rest)) {
      params = std::move(*t);
    } else {
      params = Tree::object();
      params.insert("text", Tree::string(std::string(rest)));
      params.insert("char", Tree::string(std::string(rest)));
    }
    (void)s.execute(id, params);
    if (!s.cur.doc.is_normal()) __builtin_trap();
    // Editing again after it ended keeps the commands that need it reachable.
    if (!s.cur.equation_editing) {
      const doc::Paragraph* p = s.cur.doc.paragraph_at(doc::StoryRef::body(), {0});
      const doc::Pos at{doc::StoryRef::body(), {0}, 1};
      if (p && p->object_at(1) && p->object_at(1)->is<doc::object::Equation>())
        s.cur.equation_editing = engine::DocState::EquationEditing{at, {}, 0, 1};
    }
  }
  return 0;
}
