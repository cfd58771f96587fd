#include "document_flows.hpp"

#include <filesystem>

#include "loom/base/utf8.hpp"

#include "console_escape.hpp"
#include "document_options.hpp"
#include "output.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/png_export.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"
#include "run_script.hpp"
#include "usage.hpp"

namespace penloom::cli {

namespace {

using engine::Session;
using loom::json::Tree;

CliError missing_argument() {
  std::string message = "missing argument\n\n";
  message += usage_text();
  return cli_error_fixed(std::move(message));
}

Session cli_new_session(doc::Document document) {
  Session s = Session::create(std::move(document));
  s.region = cli_paper_region();
  return s;
}

loom::Result<Session, CliError> cli_open_document(const std::string& path, const std::optional<std::string>& password) {
  // Formats without a page setup of their own start on the paper of the user's region, as a new
  // document of the session would.
  const engine::RegionSettings region = cli_paper_region();
  const bool letter = region.paper == engine::RegionSettings::Paper::Letter ||
                      (region.paper == engine::RegionSettings::Paper::FollowRegion &&
                       engine::region_uses_letter(region.locale.region));
  doc::SectionProps page;
  if (!letter) {
    page.pageW = 595.3f;
    page.pageH = 841.9f;
  }
  auto opened = engine::open_document(path, std::nullopt, password, page);
  if (!opened) return loom::fail(cli_error_from_text(opened.error()));
  Session s = cli_new_session(std::move(opened->doc));
  s.cur.path = path;
  if (opened->encrypted && password) s.cur.password = engine::SecretText(*password);
  return s;
}

Tree object_with_path(const std::string& path) {
  Tree t = Tree::object();
  t.insert("path", Tree::string(path));
  return t;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

CliOutcome report_result(std::string_view id, const Tree& result, bool print) {
  if (print) {
    std::string line(id);
    line += ": ";
    line += engine::result_compact(result);
    return print_line(line);
  }
  if (result.kind() == loom::json::Kind::object)
    if (const Tree* w = result.find("warning"); w && w->kind() == loom::json::Kind::string)
      write_stderr("penloom-cli: warning: " + cli_error_from_text(w->as_string()).message() + "\n");
  return {};
}

}  // namespace

loom::Result<std::string, std::string> cli_document_text(const doc::Document& document) {
  // The name only selects the plain-text writer; nothing is written, and no comments are added.
  auto bytes = engine::document_bytes_for_path(document, "out.txt");
  if (!bytes) return loom::fail(std::move(bytes.error()));
  std::string text = loom::utf8::to_valid(*bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

namespace {

// A failed save or export under --strict: a refusal ("strict: ...") becomes the strict report on
// standard error with exit code 3; any other failure keeps its own message.
CliError cli_strict_outcome(Session& session, const engine::CmdError& failure, bool markup,
                            std::optional<uint64_t> page) {
  if (failure.kind != engine::CmdError::Kind::Message || !failure.text.starts_with("strict: "))
    return cli_error_from_text(failure.display());
  Tree params = Tree::object();
  params.insert("markup", Tree::boolean(markup));
  if (page) params.insert("page", Tree::unsigned_int(*page));
  auto report = session.execute("file.strictReport", params);
  if (!report)
    return CliError{CliError::Strict{"penloom-cli: strict: refused, and the report could not be made: " +
                                     console_escape(report.error().display(), false)}};
  std::string text;
  for (const auto& line : engine::strict_report_lines(*report))
    text += "penloom-cli: " + console_escape(line, true) + "\n";
  // The JSON stays valid JSON on the console: characters the console must not see are escaped
  // as \uXXXX (two escapes, high surrogate first, above U+FFFF).
  const std::string json = engine::result_compact(*report);
  for (auto it = loom::utf8::CodePoints(json).begin(); it != loom::utf8::CodePoints(json).end(); ++it) {
    char32_t c = *it;
    if (!is_console_unsafe_char(c)) {
      loom::utf8::append(text, c);
      continue;
    }
    auto hex = [&](uint32_t unit) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04x", unit);
      text += buf;
    };
    if (c > 0xFFFF) {
      hex(0xD800 + ((uint32_t(c) - 0x10000) >> 10));
      hex(0xDC00 + ((uint32_t(c) - 0x10000) & 0x3FF));
    } else {
      hex(uint32_t(c));
    }
  }
  return CliError{CliError::Strict{std::move(text)}};
}

}  // namespace

CliOutcome convert_flow(const CommandLine& line) {
  const auto table = option_table(Subcommand::Convert);
  const auto& args = line.arguments;
  if (auto refused = cli_check_options("convert", args, table)) return loom::fail(cli_error_fixed(std::move(*refused)));
  std::optional<std::string> format;
  if (auto it = std::ranges::find(args, "--format"); it != args.end()) {
    if (std::find(it + 1, args.end(), "--format") != args.end())
      return loom::fail(cli_error_fixed("convert: duplicate --format option"));
    if (it + 1 == args.end() || is_option_like(*(it + 1)))
      return loom::fail(cli_error_fixed("convert: --format requires a value"));
    format = *(it + 1);
  }
  const auto files = positional_args(args, table);
  if (files.size() < 2) return loom::fail(missing_argument());
  const std::string& input = line.raw_document_path ? *line.raw_document_path : args[files[0]];
  const std::string& output = args[files[1]];
  const bool markup = cli_has_flag(args, "--markup");
  const bool strict = cli_has_flag(args, "--strict");
  const std::string out_lower = lower(output);
  const bool png = out_lower.ends_with(".png");
  const bool pdf = out_lower.ends_with(".pdf");
  if (strict && !png && !pdf) return loom::fail(cli_error_fixed("convert: --strict needs a .pdf or .png output"));
  auto password = cli_resolve_password(args);
  if (!password) return loom::fail(cli_error_fixed(std::move(password.error())));
  auto session = cli_open_document(input, *password);
  if (!session) return loom::fail(std::move(session.error()));
  if (cli_has_flag(args, "--update-fields")) {
    auto r = session->execute("references.updateFields", Tree::object());
    if (!r) {
      if (r.error().kind != engine::CmdError::Kind::NotAvailable) return loom::fail(cli_error_from_text(r.error().display()));
      write_stderr("penloom-cli: warning: " + r.error().display() + "\n");
    }
  }
  Tree params = object_with_path(output);
  params.insert("markup", Tree::boolean(markup));
  params.insert("strict", Tree::boolean(strict));
  std::string_view id = "file.save";
  if (png) {
    id = "file.exportPng";
    params.insert("page", Tree::unsigned_int(1));
  } else if (format) {
    params.insert("format", Tree::string(*format));
  }
  auto r = session->execute(id, params);
  if (!r) {
    if (strict) return loom::fail(cli_strict_outcome(*session, r.error(), markup, png ? std::optional<uint64_t>(1) : std::nullopt));
    return loom::fail(cli_error_from_text(r.error().display()));
  }
  return print_wrote(output);
}

CliOutcome opening_flow(Subcommand subcommand, const CommandLine& line) {
  const auto table = option_table(subcommand);
  const std::string name(subcommand_name(subcommand));
  if (auto refused = cli_check_options(name, line.arguments, table)) return loom::fail(cli_error_fixed(std::move(*refused)));
  const auto files = positional_args(line.arguments, table);
  auto password = cli_resolve_password(line.arguments);
  if (!password) return loom::fail(cli_error_fixed(std::move(password.error())));
  const std::size_t needed = subcommand == Subcommand::Render ? 2 : 1;
  if (files.size() < needed) return loom::fail(missing_argument());
  uint64_t page = 1;
  double scale = 2;
  if (subcommand == Subcommand::Render) {
    auto p = page_option(name, line.arguments);
    if (!p) return loom::fail(cli_error_fixed(std::move(p.error())));
    auto sc = scale_option(name, line.arguments);
    if (!sc) return loom::fail(cli_error_fixed(std::move(sc.error())));
    page = p->value_or(1);
    scale = sc->value_or(2);
  }
  const std::string& path = line.raw_document_path ? *line.raw_document_path : line.arguments[files[0]];
  auto session = cli_open_document(path, *password);
  if (!session) return loom::fail(std::move(session.error()));
  if (subcommand == Subcommand::Text) {
    auto text = cli_document_text(session->cur.doc);
    if (!text) return loom::fail(cli_error_from_text(text.error()));
    return print_line(*text);
  }
  if (subcommand == Subcommand::Info || subcommand == Subcommand::Inspect) {
    auto r = session->execute(subcommand == Subcommand::Info ? "file.info" : "document.inspect", Tree::object());
    if (!r) return loom::fail(cli_error_from_text(r.error().display()));
    return print_line(engine::result_pretty(*r));
  }
  // render: one page as a PNG picture.
  const bool strict = cli_has_flag(line.arguments, "--strict");
  Tree params = object_with_path(line.arguments[files[1]]);
  params.insert("page", Tree::unsigned_int(page));
  params.insert("scale", Tree::floating(scale));
  params.insert("strict", Tree::boolean(strict));
  if (strict) params.insert("markup", Tree::boolean(false));
  auto r = session->execute("file.exportPng", params);
  if (!r) {
    if (strict) return loom::fail(cli_strict_outcome(*session, r.error(), false, page));
    return loom::fail(cli_error_from_text(r.error().display()));
  }
  return print_line(engine::result_compact(*r));
}

CliOutcome commands_flow(const CommandLine& line) {
  if (auto refused = cli_check_options("commands", line.arguments, option_table(Subcommand::Commands)))
    return loom::fail(cli_error_fixed(std::move(*refused)));
  Session s = cli_new_session(doc::Document());
  if (cli_has_flag(line.arguments, "--json")) return print_line(engine::catalog_json(*s.catalog));
  std::string text = engine::catalog_text(*s.catalog);
  text += "validate" + std::string(24, ' ') + " Structural integrity check\n";
  return write_stdout(text);
}

CliOutcome run_flow(const CommandLine& line) {
  const auto& args = line.arguments;
  auto cmd_value_ok = [&](std::size_t i) { return i + 1 < args.size() && !is_option_like(args[i + 1]); };
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--cmd" && !cmd_value_ok(i)) return loom::fail(cli_error_fixed("--cmd needs a value"));
  if (auto refused = cli_check_options("run", args, option_table(Subcommand::Run)))
    return loom::fail(cli_error_fixed(std::move(*refused)));
  std::vector<std::string> saves;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--save") continue;
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
      return loom::fail(cli_error_fixed("run: --save requires a path"));
    saves.push_back(args[i + 1]);
  }
  if (auto p = page_option("run", args); !p) return loom::fail(cli_error_fixed(std::move(p.error())));
  if (auto s = scale_option("run", args); !s) return loom::fail(cli_error_fixed(std::move(s.error())));
  auto password = cli_resolve_password(args);
  if (!password) return loom::fail(cli_error_fixed(std::move(password.error())));

  std::optional<RunScript> script;
  if (auto it = std::ranges::find(args, "--script"); it != args.end()) {
    if (it + 1 == args.end() || is_option_like(*(it + 1))) return loom::fail(cli_error_fixed("run: --script requires a value"));
    const std::string& path = line.raw_script_path ? *line.raw_script_path : *(it + 1);
    auto loaded = load_run_script(path, *(it + 1));
    if (!loaded) return loom::fail(cli_error_fixed(std::move(loaded.error())));
    script = std::move(*loaded);
  }
  std::optional<std::string> file = cli_option_value(args, "--file");
  std::optional<std::string> tmpl = cli_option_value(args, "--template");
  if (!file && !tmpl && script) {
    file = script->file;
    tmpl = script->template_;
  }

  std::optional<Session> session;
  if (file) {
    auto opened = cli_open_document(line.raw_document_path ? *line.raw_document_path : *file, *password);
    if (!opened) return loom::fail(std::move(opened.error()));
    session.emplace(std::move(*opened));
  } else {
    session.emplace(cli_new_session(doc::Document()));
    const uint64_t blank = session->cur.id;
    Tree params = Tree::object();
    if (tmpl) params.insert("template", Tree::string(*tmpl));
    auto r = session->execute("file.new", params);
    if (!r) return loom::fail(cli_error_from_text(r.error().display()));
    if (!session->close_document(blank)) return loom::fail(cli_error_fixed("run: the blank document could not be closed"));
  }
  Session& s = *session;
  if (auto author = cli_option_value(args, "--author")) {
    Tree params = Tree::object();
    params.insert("name", Tree::string(*author));
    if (auto r = s.execute("file.setAuthor", params); !r)
      return loom::fail(cli_error_from_text("--author: " + r.error().display()));
  }
  const bool print = cli_has_flag(args, "--print");
  if (script) {
    for (std::size_t i = 0; i < script->commands.size(); ++i) {
      const ScriptCommand& c = script->commands[i];
      auto r = s.execute(c.id, c.params);
      if (!r) {
        return loom::fail(cli_error_from_text("command " + std::to_string(i + 1) + " (" + c.id + "): " + r.error().display()));
      }
      if (auto p = report_result(c.id, *r, print); !p) return p;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--cmd") continue;
    if (!cmd_value_ok(i)) return loom::fail(cli_error_fixed("--cmd needs a value"));
    const std::string& value = args[++i];
    std::string id = value;
    Tree params = Tree::object();
    if (auto eq = value.find('='); eq != std::string::npos) {
      id = value.substr(0, eq);
      auto parsed = loom::json::parse_tree(std::string_view(value).substr(eq + 1));
      if (!parsed) return loom::fail(cli_error_from_text(id + ": bad JSON params: " + parsed.error().message()));
      params = std::move(*parsed);
    }
    auto r = s.execute(id, params);
    if (!r) return loom::fail(cli_error_from_text(id + ": " + r.error().display()));
    if (auto p = report_result(id, *r, print); !p) return p;
  }

  std::vector<std::string> outputs = script ? script->save : std::vector<std::string>{};
  outputs.insert(outputs.end(), saves.begin(), saves.end());
  namespace fs = std::filesystem;
  for (const std::string& out : outputs) {
    std::error_code ec;
    const fs::path parent = fs::path(out).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
      return loom::fail(cli_error_from_text(out + ": folder " + parent.string() + " does not exist"));
    if (fs::is_directory(out, ec)) return loom::fail(cli_error_from_text(out + ": is a folder, not a file"));
    if (!lower(out).ends_with(".png"))
      if (auto bytes = engine::document_bytes_for_path(s.cur.doc, out); !bytes)
        return loom::fail(cli_error_from_text(bytes.error()));
  }
  auto page = page_option("run", args);
  auto scale = scale_option("run", args);
  for (const std::string& out : outputs) {
    Tree params = object_with_path(out);
    std::string_view id = "file.save";
    if (lower(out).ends_with(".png")) {
      id = "file.exportPng";
      if (*page) params.insert("page", Tree::unsigned_int(**page));
      if (*scale) params.insert("scale", Tree::floating(**scale));
    }
    auto r = s.execute(id, params);
    if (!r) return loom::fail(cli_error_from_text(r.error().display()));
    if (auto p = print_wrote(out); !p && !std::holds_alternative<CliError::StdoutClosed>(p.error().kind)) return p;
  }
  return {};
}

}  // namespace penloom::cli
