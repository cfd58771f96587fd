#include "usage.hpp"

namespace penloom::cli {

namespace {

// Synopsis lines start after two spaces, their continuations after 20, and descriptions in
// the column after 46 characters.
constexpr std::string_view kUsage = R"USAGE(
penloom-cli — Penloom from the command line

USAGE:
  penloom-cli convert <in> <out> [--markup] [--update-fields] [--strict] [--format wordml2003|flatopc]
                                              convert between formats (docx, doc [read], pdf, odt, rtf, html, md, tex, txt, json, png,
                                              xml); --update-fields refreshes unlocked fields before saving
                                              (if protection blocks updates, they are skipped with a warning);
                                              an .xml file is a Word XML Document (Flat OPC), or with
                                              --format wordml2003 a Word 2003 XML Document;
                                              --markup (Print Markup): comments beside each page and
                                              tracked changes in pdf/png, a comment list in html/md/txt;
                                              --strict (pdf or png output only) writes nothing and exits 3
                                              if a character can't be drawn or a picture is missing or
                                              undecodable; the report is on stderr, with one JSON line
  penloom-cli info <file>                     pages, words, paragraphs, properties (JSON)
  penloom-cli text <file>                     plain text
  penloom-cli inspect <file>                  document structure (JSON)
  penloom-cli render <file> <out.png> [--page N] [--scale S] [--strict]
                                              --strict writes nothing and exits 3 if a character on the
                                              page can't be drawn or a picture is missing or undecodable
                                              (report on stderr, as for convert --strict)
  penloom-cli run [--file F | --template T] [--script FILE|-] [--cmd 'id={json}' …]
                    [--save OUT …] [--page N] [--scale S] [--print] [--author NAME]
                                              run commands headlessly, then save (--author names
                                              who tracked changes and comments are by).
                                              Repeat --save OUT to write multiple outputs in order,
                                              after any outputs from --script.
                                              PNG saves use --page (1-based, default 1) and --scale (default 2).
                                              --script runs a JSON file (- is stdin) first:
                                              {"file"?, "template"?, "commands": [{"command": id,
                                              "params"?: {…}} | id, …], "save"?: [OUT, …]}; save
                                              formats follow the extension (docx and pdf in one run);
                                              relative paths resolve against the script's folder.
                                              file.new and file.open open another document and
                                              make it active; later commands and the saves work on
                                              the active one; view.switchWindows lists the open
                                              documents and with {"id": N} makes one active
  penloom-cli commands [--json]               list every command
  penloom-cli parity [--markdown]             feature-catalog parity
  penloom-cli validate <file> [--json]        structural integrity check (exit 0 pass, 1 fail, 2 incomplete, 3 usage/IO)
  penloom-cli mcp [--automation-read-root DIR --automation-write-root DIR] [--headless]
                    [--when-closed launch|headless|error] [--author NAME]
                                              MCP server on stdio. While AI agents are on in
                                              Inkloom Launcher › Settings › AI agents, each tool
                                              call goes to the open Penloom window, working in
                                              its agent folder (File › Options › Agents); while
                                              Penloom is closed, --when-closed or that page's
                                              choice decides: open it, work without a window, or
                                              ask to open it. Otherwise, and with --headless, a
                                              headless session, which needs both roots: the
                                              agent's commands read files (open, insert text or
                                              picture, mail-merge data, templates…) only inside
                                              the read root and write them (save, export, merge
                                              output…) only inside the write root, links followed;
                                              the same folder may be both. Given with AI agents
                                              on, the roots replace the agent folder for headless
                                              work. --author names the author of a headless
                                              session's tracked changes and comments.
                                              --connect HOST:PORT is deprecated and ignored.
  penloom-cli zotero <command> <file> [--cmd 'id={json}' …] [--save OUT] [--trace] [--port P]
                                              run a Zotero command on a document (Zotero must be
                                              running): addEditCitation, addEditBibliography,
                                              addNote, refresh, removeCodes, setDocPrefs
                                              (--cmd runs first, e.g. --cmd caret.docEnd)
  penloom-cli [<command>] -h | --help         this help
  penloom-cli --version

A password-protected Word file is opened with --password PASS, --password-file PATH or the
PENLOOM_PASSWORD environment variable; a password given on the command line is readable by
every other process, so the other two are better. A file opened with a password is written with
it again, as the app does. Exports that cannot carry a password (pdf, html, txt) stay plain.

Paper: documents created here, and HTML, Markdown and text files (which give no page size), use
the system region's paper (A4, or Letter in the US and other Letter regions), read from
LC_ALL / LC_PAPER / LANG or the platform. Set PENLOOM_REGION=en-US (or another tag) for the
same output on every machine.
)USAGE";

constexpr std::string_view kVersionLine = "penloom-cli " PENLOOM_VERSION "\n";

}  // namespace

// The raw literal opens with a line feed so that the text lines up in this file.
std::string_view usage_text() noexcept { return kUsage.substr(1); }

std::string_view version_line() noexcept { return kVersionLine; }

}  // namespace penloom::cli
