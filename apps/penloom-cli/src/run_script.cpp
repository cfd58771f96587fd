#include "run_script.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "loom/base/utf8.hpp"

namespace penloom::cli {

using loom::json::Kind;
using loom::json::Tree;

namespace {

std::string os_text(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

// At most `limit` bytes from the descriptor; an errno value on failure.
loom::Result<std::string, int> read_bounded(int fd, std::size_t limit) {
  std::string out;
  char buf[1 << 16];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return loom::fail(errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

loom::Result<std::optional<std::string>, std::string> text_field(const Tree& script, std::string_view key) {
  const Tree* v = script.find(key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (v->kind() != Kind::string) return loom::fail("`" + std::string(key) + "` must be a string");
  return std::optional<std::string>(v->as_string());
}

}  // namespace

std::string resolve_script_path(const std::string& path, const std::optional<std::string>& base) {
  if (!base || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(*base) / path).string();
}

loom::Result<RunScript, std::string> parse_run_script(std::string_view text, const std::optional<std::string>& base) {
  auto parsed = loom::json::parse_tree(text);
  if (!parsed) return loom::fail("bad JSON: " + parsed.error().message());
  const Tree& script = *parsed;
  if (script.kind() != Kind::object) return loom::fail(std::string("a script is a JSON object with a `commands` list"));
  const Tree* commands = script.find("commands");
  if (!commands || commands->kind() != Kind::array) return loom::fail(std::string("`commands` must be a list"));
  const auto& items = commands->items();
  if (items.empty()) return loom::fail(std::string("`commands` is empty"));
  if (items.size() > kMaxScriptCommands) return loom::fail(std::string("too many commands (over 100000)"));
  RunScript out;
  out.commands.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Tree& item = items[i];
    ScriptCommand c;
    c.params = Tree::object();
    if (item.kind() == Kind::string) {
      c.id = item.as_string();
    } else if (const Tree* id = item.kind() == Kind::object ? item.find("command") : nullptr;
               id && id->kind() == Kind::string) {
      c.id = id->as_string();
      if (const Tree* p = item.find("params")) c.params = *p;
    } else {
      return loom::fail("command " + std::to_string(i + 1) +
                        ": expected a command id or {\"command\": id, \"params\": {\u2026}}");
    }
    if (c.id.empty()) return loom::fail("command " + std::to_string(i + 1) + ": empty command id");
    out.commands.push_back(std::move(c));
  }
  if (const Tree* save = script.find("save"); save && !save->is_null()) {
    if (save->kind() == Kind::string) {
      out.save.push_back(resolve_script_path(save->as_string(), base));
    } else if (save->kind() == Kind::array && save->items().size() <= kMaxScriptSaves) {
      for (const Tree& s : save->items()) {
        if (s.kind() != Kind::string) return loom::fail(std::string("`save` entries must be strings"));
        out.save.push_back(resolve_script_path(s.as_string(), base));
      }
    } else {
      return loom::fail(std::string("`save` must be a path or a list of at most 64 paths"));
    }
  }
  auto file = text_field(script, "file");
  if (!file) return loom::fail(std::move(file.error()));
  if (*file) out.file = resolve_script_path(**file, base);
  auto tmpl = text_field(script, "template");
  if (!tmpl) return loom::fail(std::move(tmpl.error()));
  out.template_ = std::move(*tmpl);
  return out;
}

loom::Result<RunScript, std::string> load_run_script(const std::string& path, const std::string& shown) {
  const std::string prefix = "--script " + shown + ": ";
  std::optional<std::string> base;
  loom::Result<std::string, int> bytes;
  if (path == "-") {
    bytes = read_bounded(STDIN_FILENO, kMaxScriptBytes + 1);
  } else {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return loom::fail(prefix + os_text(errno));
    bytes = read_bounded(fd, kMaxScriptBytes + 1);
    ::close(fd);
    std::string parent = std::filesystem::path(path).parent_path().string();
    if (!parent.empty()) base = parent;
  }
  if (!bytes) return loom::fail(prefix + os_text(bytes.error()));
  if (bytes->size() > kMaxScriptBytes) return loom::fail(prefix + "script too large (over 4 MiB)");
  if (!loom::utf8::is_valid(*bytes)) return loom::fail(prefix + "not valid UTF-8");
  auto script = parse_run_script(*bytes, base);
  if (!script) return loom::fail(prefix + script.error());
  return script;
}

}  // namespace penloom::cli
