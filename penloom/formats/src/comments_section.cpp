#include "penloom/formats/comments_section.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::formats {

namespace {

// Runs of white space become one space; none at either end.
std::string normalized(std::string_view s) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t c = loom::utf8::decode(s, i);
    if (loom::utf8::is_white_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(s.substr(start, i - start));
  }
  return out;
}

std::string first_chars(std::string_view s, std::size_t n, bool& cut) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    loom::utf8::decode(s, i);
    ++count;
  }
  cut = i < s.size();
  return std::string(s.substr(0, i));
}

struct Anchor {
  std::string text;
  std::size_t chars = 0;
};

uint32_t root_of(const std::map<uint32_t, doc::Comment>& comments, uint32_t id) {
  uint32_t cur = id;
  for (std::size_t step = 0; step < kMaxParentSteps; ++step) {
    const auto it = comments.find(cur);
    if (it == comments.end() || !it->second.parent || *it->second.parent == cur) break;
    if (!comments.contains(*it->second.parent)) break;
    cur = *it->second.parent;
  }
  return cur;
}

void append_text(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

std::string comment_author_display(std::string_view author) {
  const std::string_view t = loom::utf8::trim_white_space(author);
  return t.empty() ? std::string("Author") : std::string(t);
}

std::string comment_plain_text(const doc::Document& document, uint32_t part) {
  if (!document.parts.contains(part)) return {};
  return normalized(document.story_text(doc::StoryRef::part(part), 0));
}

std::vector<CommentEntry> comments_collect_entries(const doc::Document& d) {
  std::vector<CommentEntry> entries;
  if (d.comments.empty()) return entries;

  std::vector<uint32_t> order;
  std::set<uint32_t> ordered;
  std::vector<uint32_t> open;
  std::map<uint32_t, Anchor> anchors;

  std::vector<doc::BlockPath> paths;
  doc::BlockPath prefix;
  doc::collect_paragraph_paths(d.body, prefix, paths, 0);
  for (const doc::BlockPath& path : paths) {
    const doc::Paragraph* p = d.paragraph_at(doc::StoryRef::body(), path);
    if (!p) continue;
    std::size_t next_object = 0;
    const std::string_view text = p->text;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t start = i;
      const char32_t c = loom::utf8::decode(text, i);
      if (c == 0xFFFC) {
        const doc::InlineObject* obj = next_object < p->objects.size() ? &p->objects[next_object] : nullptr;
        ++next_object;
        if (!obj) continue;
        if (const auto* s = std::get_if<doc::object::CommentStart>(&obj->value)) {
          if (ordered.insert(s->id).second) order.push_back(s->id);
          if (std::ranges::find(open, s->id) == open.end() && open.size() < kMaxOpenCommentRanges)
            open.push_back(s->id);
        } else if (const auto* e = std::get_if<doc::object::CommentEnd>(&obj->value)) {
          std::erase(open, e->id);
        }
        continue;
      }
      for (uint32_t k : open) {
        Anchor& a = anchors[k];
        if (a.chars > kMaxAnchorChars) continue;
        a.text.append(text.substr(start, i - start));
        ++a.chars;
      }
    }
    for (uint32_t k : open) {
      Anchor& a = anchors[k];
      a.text.push_back(' ');
      ++a.chars;
    }
  }
  for (const auto& [id, c] : d.comments)
    if (ordered.insert(id).second) order.push_back(id);

  std::map<uint32_t, uint32_t> roots;
  std::map<uint32_t, std::vector<uint32_t>> replies;
  for (const auto& [id, c] : d.comments) {
    const uint32_t root = root_of(d.comments, id);
    roots[id] = root;
    if (root == id) continue;
    auto& list = replies[root];
    if (list.size() < kMaxCommentReplies) list.push_back(id);
  }

  for (uint32_t id : order) {
    const auto it = d.comments.find(id);
    if (it == d.comments.end() || roots[id] != id) continue;
    CommentEntry e;
    e.author = comment_author_display(it->second.author);
    if (auto a = anchors.find(id); a != anchors.end()) {
      bool cut = false;
      e.anchor = first_chars(normalized(a->second.text), kMaxAnchorChars, cut);
      if (cut) e.anchor += "\xE2\x80\xA6";
    }
    e.text = comment_plain_text(d, it->second.part);
    if (auto r = replies.find(id); r != replies.end())
      for (uint32_t reply : r->second) {
        const doc::Comment& c = d.comments.at(reply);
        e.replies.emplace_back(comment_author_display(c.author), comment_plain_text(d, c.part));
      }
    entries.push_back(std::move(e));
    if (entries.size() >= kMaxCommentEntries) break;
  }
  return entries;
}

std::string html_escape_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\x0C':
      case '\x0E': break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string markdown_escape_text(std::string_view s, bool strict) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t c = loom::utf8::decode(s, i);
    if (c == 0x0C || c == 0x0E) continue;
    if (strict) {
      if (c == '\t' || c == '\n' || c == '\r') {
        out.push_back(' ');
        continue;
      }
      if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) continue;
      if (c == '!' || c == '#') out.push_back('\\');
    }
    if (c < 0x80 && std::string_view("&*<>[\\]_`|~").find(static_cast<char>(c)) != std::string_view::npos)
      out.push_back('\\');
    out.append(s.substr(start, i - start));
  }
  return out;
}

Bytes comments_append_section(std::string_view kind, const doc::Document& document, Bytes output) {
  const bool text = kind == "txt" || kind == "text";
  const bool html = kind == "htm" || kind == "html" || kind == "xhtml";
  const bool markdown = kind == "md" || kind == "markdown";
  if (!text && !html && !markdown) return output;
  const std::vector<CommentEntry> entries = comments_collect_entries(document);
  if (entries.empty()) return output;

  if (text) {
    std::string s = "\r\n\r\nComments\r\n";
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const CommentEntry& e = entries[n];
      s += "\r\n[" + std::to_string(n + 1) + "] " + e.author;
      if (!e.anchor.empty()) s += " on \xE2\x80\x9C" + e.anchor + "\xE2\x80\x9D";
      s += ": " + e.text + "\r\n";
      for (const auto& [author, reply] : e.replies) s += "    " + author + ": " + reply + "\r\n";
    }
    append_text(output, s);
    return output;
  }
  if (markdown) {
    std::string s = "\n\n## Comments\n\n";
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const CommentEntry& e = entries[n];
      s += std::to_string(n + 1) + ". **" + markdown_escape_text(e.author, false) + "**";
      if (!e.anchor.empty()) s += " on \xE2\x80\x9C" + markdown_escape_text(e.anchor, false) + "\xE2\x80\x9D";
      s += ": " + markdown_escape_text(e.text, false) + "\n";
      for (const auto& [author, reply] : e.replies)
        s += "    - **" + markdown_escape_text(author, false) + "**: " + markdown_escape_text(reply, false) + "\n";
    }
    append_text(output, s);
    return output;
  }
  const std::string_view page(reinterpret_cast<const char*>(output.data()), output.size());
  if (!loom::utf8::is_valid(page)) return output;
  std::string s = "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n";
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const CommentEntry& e = entries[n];
    s += "<li id=\"comment-" + std::to_string(n + 1) + "\"><p><strong>" + html_escape_text(e.author) + "</strong>";
    if (!e.anchor.empty()) s += " on <q>" + html_escape_text(e.anchor) + "</q>";
    s += ": " + html_escape_text(e.text) + "</p>";
    if (!e.replies.empty()) {
      s += "<ul>";
      for (const auto& [author, reply] : e.replies)
        s += "<li><strong>" + html_escape_text(author) + "</strong>: " + html_escape_text(reply) + "</li>";
      s += "</ul>";
    }
    s += "</li>\n";
  }
  s += "</ol>\n</section>\n";
  const std::size_t body_end = page.rfind("</body>");
  if (body_end == std::string_view::npos) {
    append_text(output, s);
  } else {
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(body_end), s.begin(), s.end());
  }
  return output;
}

}  // namespace penloom::formats
