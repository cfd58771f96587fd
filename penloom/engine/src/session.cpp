#include "penloom/engine/session.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace penloom::engine {

namespace {

std::atomic<uint64_t>& document_ids() {
  static std::atomic<uint64_t> next{1};
  return next;
}

constexpr std::size_t kMaxEvents = 64;

}  // namespace

void SecretText::wipe() {
  volatile char* p = text_.data();
  for (std::size_t i = 0; i < text_.capacity(); ++i) p[i] = 0;
  text_.clear();
}

uint64_t peek_next_document_id() { return document_ids().load(); }

DocState DocState::make(doc::Document document, uint32_t untitled_number) {
  DocState s;
  s.id = document_ids().fetch_add(1);
  s.untitled_number = untitled_number;
  s.anchor = s.focus = document.story_start(doc::StoryRef::body());
  s.doc = std::move(document);
  return s;
}

Session Session::create(doc::Document document) {
  auto catalog = std::make_shared<const CommandCatalog>(CommandCatalog::build());
  return construct(std::move(document), std::move(catalog));
}

Session Session::construct(doc::Document document, std::shared_ptr<const CommandCatalog> catalog) {
  Session s;
  s.catalog = std::move(catalog);
  s.cur = DocState::make(std::move(document), 1);
  s.open_order = {s.cur.id};
  return s;
}

void Session::push_event(Tree event) {
  if (events.size() >= kMaxEvents) events.pop_front();
  events.push_back(std::move(event));
}

std::pair<std::string, std::string> Session::document_title() const {
  if (cur.path) {
    std::filesystem::path p(*cur.path);
    std::string file = p.filename().string();
    return {file.empty() ? *cur.path : file, *cur.path};
  }
  if (cur.name) return {*cur.name, *cur.name};
  std::string t = "Document" + std::to_string(std::max<uint32_t>(cur.untitled_number, 1));
  return {t, t};
}

std::string Session::user_initials() const {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t a = 0, b = initials.size();
  while (a < b && blank(initials[a])) ++a;
  while (b > a && blank(initials[b - 1])) --b;
  if (a < b) return initials.substr(a, b - a);
  // The first character of each word of the author's name.
  std::string out;
  bool start = true;
  for (std::size_t i = 0; i < author.size(); ++i) {
    if (blank(author[i])) { start = true; continue; }
    if (start) {
      std::size_t len = 1;
      unsigned char c = static_cast<unsigned char>(author[i]);
      if (c >= 0xF0) len = 4; else if (c >= 0xE0) len = 3; else if (c >= 0xC0) len = 2;
      out += author.substr(i, len);
      start = false;
    }
  }
  return out;
}

void Session::normalize_selection() {
  cur.anchor = cur.doc.clamp_pos(cur.anchor);
  cur.focus = cur.doc.clamp_pos(cur.focus);
}

uint64_t Session::open_document(doc::Document document, std::optional<std::string> path) {
  DocState next = DocState::make(std::move(document), path ? 0 : ++untitled_count);
  next.path = std::move(path);
  const uint64_t id = next.id;
  background.push_back(std::move(cur));
  cur = std::move(next);
  open_order.push_back(id);
  return id;
}

bool Session::activate_document(uint64_t id) {
  if (cur.id == id) return true;
  auto it = std::ranges::find(background, id, &DocState::id);
  if (it == background.end()) return false;
  std::swap(cur, *it);
  return true;
}

bool Session::close_document(uint64_t id) {
  if (cur.id != id) {
    auto it = std::ranges::find(background, id, &DocState::id);
    if (it == background.end()) return false;
    background.erase(it);
  } else if (background.empty()) {
    cur = DocState::make(doc::Document(), ++untitled_count);
    open_order.push_back(cur.id);
  } else {
    cur = std::move(background.back());
    background.pop_back();
  }
  std::erase(open_order, id);
  return true;
}

}  // namespace penloom::engine
