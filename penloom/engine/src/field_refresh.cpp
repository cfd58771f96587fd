// Field results brought up to date for writing a document out, in a copy made only when some
// result changes.

#include <unordered_map>

#include "penloom/engine/field_code.hpp"
#include "penloom/engine/field_format.hpp"
#include "penloom/engine/field_update.hpp"

namespace penloom::engine {

namespace {

constexpr std::string_view kMissingReference = "Error! Reference source not found.";

const doc::object::Field* simple_field(const doc::Document& d, const FieldUpdate& u) {
  const doc::Paragraph* p = d.paragraph_at(u.story, u.path);
  if (!p || u.index >= p->objects.size()) return nullptr;
  return std::get_if<doc::object::Field>(&p->objects[u.index].value);
}

// The updates that would change something: those whose field shows another text, and those
// whose field is gone (applying them changes nothing but is harmless).
std::vector<FieldUpdate> changing(const doc::Document& d, std::vector<FieldUpdate> updates) {
  std::erase_if(updates, [&](const FieldUpdate& u) {
    const doc::object::Field* f = simple_field(d, u);
    return f && f->result == u.result;
  });
  return updates;
}

// The bookmark name of a REF: first argument, cut at a backslash, quotes stripped.
std::string reference_name(std::string_view code) {
  FieldCode c = field_code_parse(code);
  if (c.args.empty()) return {};
  std::string_view n = c.args[0];
  n = n.substr(0, n.find('\\'));
  while (!n.empty() && n.front() == '"') n.remove_prefix(1);
  while (!n.empty() && n.back() == '"') n.remove_suffix(1);
  return std::string(n);
}

}  // namespace

std::vector<FieldUpdate> styleref_field_updates(const doc::Document&) {
  // The page a field lands on decides its text; with no layout there are no pages, and a
  // document without pages leaves every style reference as it is.
  return {};
}

std::optional<doc::Document> evaluate_ref_field(const doc::Document& input) {
  std::optional<doc::Document> work;
  auto current = [&]() -> const doc::Document& { return work ? *work : input; };
  auto apply = [&](const std::vector<FieldUpdate>& updates) -> bool {
    if (!work) work = input;
    return apply_field_updates(*work, updates).has_value();
  };

  if (auto seq = changing(input, seq_field_updates(input)); !seq.empty())
    if (!apply(seq)) return std::nullopt;
  if (auto style = changing(current(), styleref_field_updates(current())); !style.empty())
    if (!apply(style)) return std::nullopt;

  // The bookmark index: body bookmarks first, then each part's in id order; the first wins.
  std::unordered_map<std::string, BookmarkLocation> index;
  for (auto& [name, at] : story_bookmark_starts(current(), doc::StoryRef::body())) index.try_emplace(name, at);
  for (const auto& [id, part] : current().parts)
    for (auto& [name, at] : story_bookmark_starts(current(), doc::StoryRef::part(id))) index.try_emplace(name, at);
  std::unordered_map<std::string, std::optional<std::string>> texts;

  std::vector<FieldUpdate> refs;
  const doc::StoryRef body = doc::StoryRef::body();
  for (const auto& path : current().paragraph_paths(body)) {
    const doc::Paragraph* p = current().paragraph_at(body, path);
    if (!p) continue;
    for (uint32_t i = 0; i < p->objects.size(); ++i) {
      const auto* f = std::get_if<doc::object::Field>(&p->objects[i].value);
      if (!f || f->locked || field_type_name(f->instr) != "REF") continue;
      if (field_code_has_switch(f->instr, 'p') || field_code_has_switch(f->instr, 'r') ||
          field_code_has_switch(f->instr, 'n') || field_code_has_switch(f->instr, 'w'))
        continue;
      const std::string name = reference_name(f->instr);
      auto at = index.find(name);
      if (at == index.end()) {
        refs.push_back({body, path, i, std::string(kMissingReference)});
        continue;
      }
      auto cached = texts.find(name);
      if (cached == texts.end()) {
        // Body bookmarks are read where the earlier passes left them; a part's from the input.
        const doc::Document& src = at->second.story.is_body() ? current() : input;
        std::optional<std::string> text;
        if (bookmark_ends_in_paragraph(src, name, at->second)) text = bookmark_paragraph_text(src, name, at->second);
        cached = texts.emplace(name, std::move(text)).first;
      }
      if (cached->second) refs.push_back({body, path, i, apply_text_format_switches(f->instr, *cached->second)});
    }
  }
  refs = changing(current(), std::move(refs));
  if (refs.empty()) return work;
  if (!apply(refs)) return std::nullopt;
  return work;
}

}  // namespace penloom::engine
