// The file and document families: new, open, save, closing documents, the user name, and the
// document's text.

#include "families.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

Tree documents_list(const Session& s) {
  Tree list = Tree::array();
  auto add = [&](const DocState& d, bool active) {
    Tree t = Tree::object();
    t.insert("id", Tree::unsigned_int(d.id));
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
  if (auto t = params_str(params, "template"); t && *t != "blank")
    return loom::fail(CmdError::bad_params("`template` " + std::string(*t) + " is not available yet"));
  s.open_document(doc::Document(), std::nullopt);
  return selection_result(s);
}

CmdResult file_open(Session& s, const Tree& params) {
  auto path = params_str_required(params, "path");
  if (!path) return loom::fail(std::move(path.error()));
  std::optional<std::string> password;
  if (auto p = params_str(params, "password")) password = std::string(*p);
  auto opened = open_document(std::string(*path), s.scope, password);
  if (!opened) return loom::fail(CmdError::message(std::move(opened.error())));
  s.open_document(std::move(opened->doc), std::string(*path));
  return selection_result(s);
}

CmdResult file_save(Session& s, const Tree& params) {
  std::optional<std::string> path;
  if (auto p = params_str(params, "path")) path = std::string(*p);
  const bool copy = params_bool(params, "copy").value_or(false);
  if (copy && !path) return loom::fail(CmdError::bad_params("`path` (string) is required"));
  if (!path) path = s.cur.path;
  if (!path) return loom::fail(CmdError::bad_params("`path` (string) is required"));
  if (auto r = save_document(s.cur.doc, *path, s.scope); !r) return loom::fail(CmdError::message(std::move(r.error())));
  if (!copy) {
    s.cur.path = *path;
    s.cur.dirty = false;
    s.cur.clean_revision = s.cur.revision;
  }
  Tree r = Tree::object();
  r.insert("path", Tree::string(*path));
  return r;
}

CmdResult close_document(Session& s, const Tree& params) {
  uint64_t id = params_u64(params, "id").value_or(s.cur.id);
  const bool force = params_bool(params, "force").value_or(false);
  const DocState* d = id == s.cur.id ? &s.cur : nullptr;
  for (const DocState& b : s.background)
    if (b.id == id) d = &b;
  if (!d) return loom::fail(CmdError::message("file.closeDocument: no open document has the id " + std::to_string(id)));
  if (d->dirty && !force)
    return loom::fail(CmdError::message("file.closeDocument: the document has unsaved changes (use force to discard them)"));
  s.close_document(id);
  Tree r = Tree::object();
  r.insert("closed", Tree::unsigned_int(id));
  r.insert("active", Tree::unsigned_int(s.cur.id));
  r.insert("documents", documents_list(s));
  return r;
}

CmdResult set_author(Session& s, const Tree& params) {
  auto name = params_str_required(params, "name");
  if (!name) return loom::fail(std::move(name.error()));
  s.author = std::string(*name);
  Tree r = Tree::object();
  r.insert("author", Tree::string(s.author));
  return r;
}

CmdResult document_text(Session& s, const Tree& params) {
  Tree r = Tree::object();
  r.insert("text", Tree::string(s.cur.doc.story_text(story_from_params(s, params))));
  return r;
}

const CommandRecord kTable[] = {
    {"file.new", "New", "File", "Mod+N", "{\"template\"?: \"blank|sample|letter|resume|report\"}", always_available,
     file_new, false},
    {"file.open", "Open", "File", "Mod+O / Mod+F12 / Mod+Alt+F2",
     "{\"path\": string, \"data\"?: base64 (the file's bytes; `path` then only names it), \"password\"?: string (for a "
     "password-protected Word or OpenDocument text file)}",
     always_available, file_open, false},
    {"file.save", "Save", "File", "Mod+S / Shift+F12 / Alt+Shift+F2",
     "{\"path\"?: string (required with `copy`), \"copy\"?: bool (write a copy at path and keep the document's own file)}",
     always_available, file_save, false},
    {"file.saveAs", "Save As", "File", "F12 / Alt+F2", "{\"path\": string, \"copy\"?: bool (as file.save)}",
     always_available, file_save, false},
    {"file.closeDocument", "Close Document", "Agents", "",
     "{\"id\"?: n (an open document, see view.switchWindows; default the active one), \"force\"?: bool (discard unsaved "
     "changes; without it a document with unsaved changes is an error and stays open)} → {\"closed\": id, \"active\": "
     "id, \"documents\": [{\"id\", \"title\", \"path\", \"dirty\", \"active\"}]}; closing the last document leaves a new "
     "blank one",
     always_available, close_document, false},
    {"file.setAuthor", "User Name", "File › Options › General", "",
     "{\"name\": string (author of new tracked changes and comments)}", always_available, set_author, false},
    {"document.text", "Document Text", "Agents", "", "{}", always_available, document_text, false},
};

}  // namespace

std::span<const CommandRecord> file_command_table() { return kTable; }

}  // namespace penloom::engine
