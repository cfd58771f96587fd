// The file and document families: new, open, save, closing documents, the user name, and the
// document's text.

#include <filesystem>

#include "families.hpp"
#include "templates.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/file_services.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/png_export.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// The title a document is shown by: its file's stem, its name, its core title, or "DocumentN".
std::string display_title(const DocState& d) {
  if (d.path) {
    std::string_view p = *d.path;
    auto cut = p.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? p : p.substr(cut + 1);
    if (name.empty()) return *d.path;
    if (name == "..") return "..";
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
  }
  if (d.name) return *d.name;
  if (!d.doc.core.title.empty()) return d.doc.core.title;
  return "Document" + std::to_string(std::max<uint32_t>(d.untitled_number, 1));
}

Tree documents_list(const Session& s) {
  Tree list = Tree::array();
  auto add = [&](const DocState& d, bool active) {
    Tree t = Tree::object();
    t.insert("id", Tree::unsigned_int(d.id));
    t.insert("title", Tree::string(display_title(d)));
    t.insert("path", d.path ? Tree::string(*d.path) : Tree());
    t.insert("dirty", Tree::boolean(d.dirty));
    t.insert("active", Tree::boolean(active));
    list.push(std::move(t));
  };
  for (uint64_t id : s.open_order) {
    if (id == s.cur.id) add(s.cur, true);
    for (const DocState& d : s.background)
      if (d.id == id) add(d, false);
  }
  return list;
}

CmdResult file_new(Session& s, const Tree& params) {
  // Only the exact template ids choose a built-in document; anything else is the blank one.
  const auto t = params_str(params, "template");
  doc::Document d = !t                ? s.new_blank_document()
                    : *t == "sample" ? template_handbook()
                    : *t == "letter" ? template_letter(std::time(nullptr))
                    : *t == "report" ? template_report()
                    : *t == "resume" ? template_resume()
                                     : s.new_blank_document();
  s.open_beside(std::move(d), s.next_untitled_number());
  return selection_result(s);
}

// Standard base64 with padding optional and white space ignored; nothing for other characters.
std::optional<std::string> base64_decode(std::string_view in) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    else return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

Tree open_result(const Session& s, bool encrypted, bool already_open) {
  Tree r = Tree::object();
  r.insert("path", s.cur.path ? Tree::string(*s.cur.path) : Tree());
  r.insert("paragraphs", Tree::unsigned_int(doc::Document::paragraph_count(s.cur.doc.body)));
  r.insert("words", Tree::unsigned_int(s.cur.doc.word_count(doc::StoryRef::body())));
  r.insert("encrypted", Tree::boolean(encrypted));
  r.insert("alreadyOpen", Tree::boolean(already_open));
  r.insert("id", Tree::unsigned_int(s.cur.id));
  return r;
}

CmdResult file_open(Session& s, const Tree& params) {
  auto path_param = params_str(params, "path");
  if (!path_param) {
    Tree event = Tree::object();
    event.insert("open", Tree::string("openFile"));
    s.push_event(std::move(event));
    return selection_result(s);
  }
  const std::string path(*path_param);
  std::optional<std::string> password;
  if (auto p = params_str(params, "password")) password = std::string(*p);
  auto data = params_str(params, "data");
  if (!data) {
    if (auto open = s.find_open_document(path)) {
      if (auto r = s.activate_document(*open); !r) return loom::fail(std::move(r.error()));
      return open_result(s, s.cur.password.has_value(), true);
    }
  }
  loom::Result<OpenedDocument, std::string> opened = loom::fail(std::string());
  if (data) {
    auto bytes = base64_decode(*data);
    if (!bytes) return loom::fail(CmdError::bad_params("`data` must be base64"));
    opened = open_document_bytes(path, *bytes, password, s.new_blank_document().lastSection);
  } else if (io_is_empty_file(s.scope, path)) {
    opened = OpenedDocument{doc::Document(), false};
  } else {
    opened = open_document(path, s.scope, password, s.new_blank_document().lastSection);
  }
  if (!opened) return loom::fail(CmdError::message(std::move(opened.error())));
  if (!s.replaceable_reason()) s.replace_document(std::move(opened->doc));
  else s.open_beside(std::move(opened->doc), 0);
  s.cur.path = path;
  if (opened->encrypted) s.cur.password = password ? std::optional<SecretText>(SecretText(*password)) : std::nullopt;
  return open_result(s, opened->encrypted, false);
}

// What every save rewrites (zoom aside, which the product document does not record yet).
struct SaveStamps {
  std::string modified, created, lastModifiedBy;
  uint32_t revision = 0;
};

SaveStamps stamps_of(const doc::Document& d) {
  return {d.core.modified, d.core.created, d.core.lastModifiedBy, d.core.revision};
}
void put_stamps(doc::Document& d, const SaveStamps& st) {
  d.core.modified = st.modified;
  d.core.created = st.created;
  d.core.lastModifiedBy = st.lastModifiedBy;
  d.core.revision = st.revision;
}

bool supports_password(const std::string& ext) {
  return ext == "docx" || ext == "docm" || ext == "dotx" || ext == "dotm" || ext == "odt" || ext == "ott";
}

// Formats that keep the whole document: saving to one makes it the document's file.
bool keeps_whole_document(const std::string& ext) {
  for (std::string_view e : {"odt", "ott", "rtf", "xml", "docx", "docm", "dotx", "dotm", "fodt", "json"})
    if (ext == e) return true;
  return false;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Without a path to save to, the front end is asked to open the Save As dialog; nothing is saved.
Tree ask_for_path(Session& s) {
  Tree event = Tree::object();
  event.insert("open", Tree::string("saveAs"));
  s.push_event(std::move(event));
  Tree r = Tree::object();
  r.insert("saved", Tree::boolean(false));
  return r;
}

CmdResult file_save(Session& s, const Tree& params) {
  const bool copy = params_bool(params, "copy").value_or(false);
  auto path_param = params_str(params, "path");
  if (copy && !path_param) return loom::fail(CmdError::bad_params("`copy` needs a `path`: the copy has to go somewhere"));
  std::string target;
  if (path_param) {
    target = std::string(*path_param);
  } else if (s.cur.path) {
    target = *s.cur.path;
  } else {
    return ask_for_path(s);
  }
  const std::string lowered = lower_ascii(target);
  if (params_bool(params, "strict").value_or(false) && !lowered.ends_with(".pdf") && !lowered.ends_with(".png"))
    return loom::fail(CmdError::bad_params("`strict` applies to a .pdf or .png output only"));
  const std::string ext = extension_of(target);
  if (const Tree* pw = params_member(params, "password"); pw && !pw->is_null()) {
    if (copy)
      return loom::fail(CmdError::bad_params(
          "`password` changes the document's own saves, so it can't come with `copy` (use file.encrypt)"));
    if (pw->kind() != loom::json::Kind::string || pw->as_string().empty())
      return loom::fail(CmdError::bad_params("`password` must be a non-empty string (file.encrypt removes a password)"));
    if (!supports_password(ext))
      return loom::fail(CmdError::bad_params("only Word documents (.docx, .docm, .dotx, .dotm) and OpenDocument text "
                                             "files (.odt, .ott) can be saved with a password"));
    s.cur.password = SecretText(pw->as_string());
  }
  if (const Tree* f = params_member(params, "format"); f && !f->is_null()) {
    const bool known = f->kind() == loom::json::Kind::string && (f->as_string() == "flatopc" || f->as_string() == "wordml2003");
    if (!known || ext != "xml")
      return loom::fail(CmdError::bad_params("`format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"));
  }
  if (params_bool(params, "strict").value_or(false) && lowered.ends_with(".png"))
    if (auto refusal = png_strict_refusal(s.cur.doc)) return loom::fail(CmdError::message(std::move(*refusal)));
  const SaveStamps kept = stamps_of(s.cur.doc);
  s.stamp_for_save();
  SaveOptions options;
  options.markup = params_bool(params, "markup").value_or(false);
  if (auto f = params_str(params, "format")) options.wordml2003 = *f == "wordml2003";
  if (s.cur.password) options.password = std::string_view(s.cur.password->text());
  auto written = save_document(s.cur.doc, target, s.scope, options);
  if (copy || !written) put_stamps(s.cur.doc, kept);
  if (!written) return loom::fail(CmdError::message(std::move(written.error())));
  const bool encrypted = s.cur.password && supports_password(ext);
  Tree r = Tree::object();
  r.insert("saved", Tree::boolean(true));
  r.insert("path", Tree::string(target));
  r.insert("encrypted", Tree::boolean(encrypted));
  if (copy) {
    r.insert("copy", Tree::boolean(true));
    return r;
  }
  if ((s.cur.path && *s.cur.path == target) || keeps_whole_document(ext)) {
    s.cur.path = target;
    s.cur.dirty = false;
    s.cur.clean_revision = s.cur.revision;
  }
  r.insert("rewritten", Tree::boolean(false));
  return r;
}

CmdResult file_save_as(Session& s, const Tree& params) {
  if (params_str(params, "path")) return file_save(s, params);
  return ask_for_path(s);
}

CmdResult close_document(Session& s, const Tree& params) {
  uint64_t id = s.cur.id;
  if (const Tree* v = params_member(params, "id"); v && !v->is_null()) {
    const bool whole = v->kind() == loom::json::Kind::unsigned_ ||
                       (v->kind() == loom::json::Kind::floating && v->as_float() >= 0 && v->as_float() < 1.8e19 &&
                        v->as_float() == static_cast<double>(static_cast<uint64_t>(v->as_float())));
    if (!whole) return loom::fail(CmdError::bad_params("`id` must be an open document's id"));
    id = v->kind() == loom::json::Kind::unsigned_ ? v->as_unsigned() : static_cast<uint64_t>(v->as_float());
  }
  const DocState* d = id == s.cur.id ? &s.cur : nullptr;
  for (const DocState& b : s.background)
    if (b.id == id) d = &b;
  if (!d) return loom::fail(CmdError::bad_params("no open document has id " + std::to_string(id)));
  if (d->dirty && !params_bool(params, "force").value_or(false))
    return loom::fail(CmdError::message("the document has unsaved changes: save it first, or pass \"force\": true to discard them"));
  if (auto closed = s.close_document(id); !closed) return loom::fail(std::move(closed.error()));
  Tree r = Tree::object();
  r.insert("closed", Tree::unsigned_int(id));
  r.insert("active", Tree::unsigned_int(s.cur.id));
  r.insert("documents", documents_list(s));
  return r;
}

bool valid_document_name(std::string_view n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < n.size();) {
    char32_t c = loom::utf8::decode(n, i);
    ++chars;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos) return false;
  }
  return chars >= 1 && chars <= 200 && n.back() != '.' && n.back() != ' ';
}

std::string_view trim_unicode(std::string_view s) {
  auto white = [](char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t j = a;
    if (!white(loom::utf8::decode(s, j))) break;
    a = j;
  }
  std::size_t b = s.size();
  while (b > a) {
    std::size_t k = b - 1;
    while (k > a && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    std::size_t j = k;
    if (!white(loom::utf8::decode(s, j))) break;
    b = k;
  }
  return s.substr(a, b - a);
}

CmdResult rename(Session& s, const Tree& params) {
  auto given = params_str_required(params, "name");
  if (!given) return loom::fail(std::move(given.error()));
  const std::string name(trim_unicode(*given));
  if (!valid_document_name(name))
    return loom::fail(CmdError::bad_params("Enter a valid document name (up to 200 characters, without path separators)."));
  if (!s.cur.path) {
    s.cur.name = name;
  } else {
    const std::filesystem::path current(*s.cur.path);
    const std::string ext = extension_of(*s.cur.path);
    std::string file = name;
    if (!ext.empty() && extension_of(name) != ext) file += "." + current.extension().string().substr(1);
    const std::filesystem::path next = current.parent_path() / file;
    if (next != current) {
      if (auto r = document_file_rename(s.scope, current, next); !r) return loom::fail(CmdError::message(std::move(r.error())));
      s.cur.path = next.string();
    }
  }
  Tree r = Tree::object();
  r.insert("name", Tree::string(name));
  r.insert("path", s.cur.path ? Tree::string(*s.cur.path) : Tree());
  return r;
}

CmdResult set_author(Session& s, const Tree& params) {
  // The user name decides which editing exceptions of a protected document apply.
  if (s.cur.doc.settings.protection)
    return loom::fail(CmdError::not_available("file.setAuthor: stop protection before changing the user name"));
  auto name = params_str_required(params, "name");
  if (!name) return loom::fail(std::move(name.error()));
  // At most 255 characters that are not control characters, blanks at the ends removed.
  std::string kept;
  std::size_t chars = 0;
  std::string_view trimmed = trim_unicode(*name);
  for (std::size_t i = 0; i < trimmed.size() && chars < 255;) {
    std::size_t at = i;
    char32_t c = loom::utf8::decode(trimmed, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    kept.append(trimmed.substr(at, i - at));
    ++chars;
  }
  kept = std::string(trim_unicode(kept));
  if (kept.empty()) return loom::fail(CmdError::bad_params("`name` must not be blank"));
  s.author = kept;
  Tree r = selection_result(s);
  r.insert("name", Tree::string(s.author));
  return r;
}

CmdResult document_text(Session& s, const Tree& params) {
  Tree r = Tree::object();
  r.insert("text", Tree::string(s.cur.doc.story_text(story_from_params(s, params))));
  return r;
}

const CommandRecord kTable[] = {
    {"file.rename", "Rename Document", "File › Info", "",
     "{\"name\": string (document name; its extension is kept, so the name may be given with or without it)}",
     always_available, rename, false},
    {"file.new", "New", "File", "Mod+N", "{\"template\"?: \"blank|sample|letter|resume|report\"}", always_available,
     file_new, false},
    {"file.open", "Open", "File", "Mod+O / Mod+F12 / Mod+Alt+F2",
     "{\"path\": string, \"data\"?: base64 (the file's bytes; `path` then only names it), \"password\"?: string (for a "
     "password-protected Word or OpenDocument text file)}",
     always_available, file_open, false},
    {"file.save", "Save", "File", "Mod+S / Shift+F12 / Alt+Shift+F2",
     "{\"path\"?: string (required with `copy`), \"password\"?: string (encrypt this and later saves with it, as "
     "file.encrypt does), \"markup\"?: bool (Print Markup for a PDF, PNG, HTML, Markdown or text copy: comments shown; "
     "default file.printMarkup), \"format\"?: \"wordml2003\" (an .xml file as a Word 2003 XML Document) | \"flatopc\" "
     "(as a Word XML Document, the default; saving over a Word 2003 XML file keeps that format), \"strict\"?: bool (a "
     ".pdf or .png only: refuse, writing nothing, if a character can't be drawn or a picture is missing; see "
     "file.strictReport), \"copy\"?: bool (write a copy at `path`, as File › Export does: the document keeps its own "
     "file, unsaved changes and save stamps; not with `password`), \"ifUnchanged\"?: bool (AutoSave: refuse, writing "
     "nothing, if the document's own file was changed or removed by another program since it was opened or saved "
     "here)}",
     always_available, file_save, false},
    {"file.saveAs", "Save As", "File", "F12 / Alt+F2",
     "{\"path\": string, \"password\"?: string, \"markup\"?: bool, \"format\"?: string (as file.save), \"strict\"?: "
     "bool (as file.save), \"copy\"?: bool (as file.save)}",
     always_available, file_save_as, false},
    {"file.closeDocument", "Close Document", "Agents", "",
     "{\"id\"?: n (an open document, see view.switchWindows; default the active one), \"force\"?: bool (discard unsaved "
     "changes; without it a document with unsaved changes is an error and stays open)} → {\"closed\": id, \"active\": "
     "id, \"documents\": [{\"id\", \"title\", \"path\", \"dirty\", \"active\"}]}; closing the last document leaves a new "
     "blank one",
     always_available, close_document, false},
    {"file.properties", "Properties", "File › Info", "",
     "{\"title\"?, \"subject\"?, \"author\"?, \"keywords\"?, \"comments\"?, \"category\"?, \"custom\"?: {name: string | "
     "{\"value\": string, \"linkTarget\"?: string | null} | null (removes)}}; text values and bookmark targets are at "
     "most 1 MiB; a string keeps an existing target, an object replaces it (omitted/null target unlinks)",
     always_available, file_properties, true},
    {"file.setAuthor", "User Name", "File › Options › General", "",
     "{\"name\": string (author of new tracked changes and comments)}", always_available, set_author, false},
    {"document.text", "Document Text", "Agents", "", "{}", always_available, document_text, false},
};

}  // namespace

std::span<const CommandRecord> file_command_table() { return kTable; }

}  // namespace penloom::engine
