// The document-wide registries: the media store with its content index, custom text
// properties, shape ids and the bookmarks of the body.

#include <string_view>

#include "loom/base/ascii.hpp"
#include "loom/base/saturating.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

std::size_t MediaIndex::ByContent::operator()(const MediaBytes& b) const {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
}

void MediaIndex::rebuild(const std::map<std::string, MediaBytes>& media) {
  names.clear();
  for (const auto& [name, bytes] : media) names.insert_or_assign(bytes, name);
  syncedCount = media.size();
  nextNumber = 0;
}

std::string Document::add_media(MediaBytes bytes, std::string_view ext) {
  if (mediaIndex.syncedCount != media.size()) mediaIndex.rebuild(media);
  // A hit counts only while `media` still holds those bytes under that name; a stale hit forces
  // one rebuild and a second look.
  auto valid_hit = [&]() -> const std::string* {
    auto it = mediaIndex.names.find(bytes);
    if (it == mediaIndex.names.end()) return nullptr;
    auto held = media.find(it->second);
    if (held != media.end() && MediaIndex::ByContent{}(held->second, bytes)) return &it->second;
    return nullptr;
  };
  if (const std::string* name = valid_hit()) return *name;
  if (mediaIndex.names.contains(bytes)) {
    mediaIndex.rebuild(media);
    if (const std::string* name = valid_hit()) return *name;
  }
  uint64_t n = std::max<uint64_t>(mediaIndex.nextNumber, loom::saturating_add<uint64_t>(media.size(), 1));
  std::string name;
  for (;; n = loom::saturating_add<uint64_t>(n, 1)) {
    name = "image" + std::to_string(n) + "." + std::string(ext);
    if (!media.contains(name) || n == UINT64_MAX) break;
  }
  media.insert_or_assign(name, bytes);
  mediaIndex.names.insert_or_assign(std::move(bytes), name);
  mediaIndex.syncedCount = media.size();
  mediaIndex.nextNumber = loom::saturating_add<uint64_t>(n, 1);
  return name;
}

namespace {

void collect_shape_ids(const InlineObject& o, std::vector<uint32_t>& ids) {
  if (const auto* s = o.get<object::Shape>()) {
    if (s->extra.id != 0) ids.push_back(s->extra.id);
  } else if (const auto* g = o.get<object::Group>()) {
    for (const object::GroupChild& c : g->children) collect_shape_ids(c.obj, ids);
  }
}

void collect_shape_ids(const Blocks& blocks, std::vector<uint32_t>& ids) {
  for (const SharedBlock& b : blocks)
    b->for_each_paragraph([&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) collect_shape_ids(o, ids);
    });
}

}  // namespace

void Document::set_custom_text_prop(std::string_view name, std::string_view value) {
  for (CustomProp& p : customProps) {
    if (!loom::ascii_iequals(p.name, name)) continue;
    p.kind = "lpwstr";
    p.value = std::string(value);
    return;
  }
  customProps.push_back(CustomProp{std::string(name), "lpwstr", std::string(value), std::nullopt, false});
}

uint32_t Document::next_shape_id() const {
  std::vector<uint32_t> ids;
  collect_shape_ids(body, ids);
  for (const auto& [id, part] : parts) collect_shape_ids(part.blocks, ids);
  for (const NoteSeparators* s : {&footnoteSeparators, &endnoteSeparators})
    for (const std::optional<Blocks>* list : {&s->separator, &s->continuationSeparator, &s->continuationNotice})
      if (*list) collect_shape_ids(**list, ids);
  return next_free_id(ids, 1).value_or(0);
}

std::vector<std::pair<std::string, Pos>> Document::bookmarks() const {
  std::vector<std::pair<std::string, Pos>> out;
  for (const BlockPath& path : paragraph_paths(StoryRef::body())) {
    const Paragraph* p = paragraph_at(StoryRef::body(), path);
    if (!p) continue;
    std::vector<std::size_t> marks = p->marker_offsets();
    for (std::size_t k = 0; k < marks.size() && k < p->objects.size(); ++k)
      if (const auto* b = p->objects[k].get<object::BookmarkStart>())
        out.emplace_back(b->name, Pos{StoryRef::body(), path, marks[k]});
  }
  return out;
}

}  // namespace penloom::doc
