// Runs the built program as a user's shell would, and checks exit code, standard output and
// standard error together.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loom/opc/package_writer.hpp"
#include "usage.hpp"

extern char** environ;

namespace penloom::cli {
namespace {

// Where the child's standard output goes.
enum class StdoutTo { Pipe, Closed, ClosedPipe, DevFull };

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Variables the sanitizer builds need in the child; nothing else of the test's environment
// reaches the program, so an outer SOURCE_DATE_EPOCH cannot change the results.
std::vector<std::string> base_environment() {
  std::vector<std::string> env{"PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

void read_both(int out_fd, int err_fd, ProgramRun& run) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 0;
  for (auto& p : fds) open += p.fd >= 0;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ProgramRun run_cli(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
            StdoutTo stdout_to = StdoutTo::Pipe) {
  ProgramRun run;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  if (stdout_to == StdoutTo::Pipe || stdout_to == StdoutTo::ClosedPipe) {
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  }
  if (stdout_to == StdoutTo::ClosedPipe) {
    // The reader is gone before the program writes anything.
    ::close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (stdout_to) {
    case StdoutTo::Pipe:
    case StdoutTo::ClosedPipe: posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1); break;
    case StdoutTo::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case StdoutTo::DevFull: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> argv_text{PENLOOM_CLI_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = base_environment();
  env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, PENLOOM_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << PENLOOM_CLI_PATH;
    return run;
  }
  read_both(out_pipe[0], err_pipe[0], run);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string usage() { return std::string(usage_text()); }
std::string missing_argument() { return "penloom-cli: missing argument\n\n" + usage() + "\n"; }
std::string error_line(const std::string& message) { return "penloom-cli: " + message + "\n"; }

const std::string kLauncherRefused =
    "penloom-cli: --launch-profile and --profile-root are the desktop app's Nightly bootstrap, not a CLI option\n";
const std::string kVersion = "penloom-cli 0.20.2\n";
const std::string kBadEpochWarning =
    "penloom-cli: warning: SOURCE_DATE_EPOCH=\"abc\" is not a whole number of seconds from 1970 to 9999-12-31, so "
    "saved and exported files take the clock's date\n";
const std::string kConnectWarning =
    "penloom-cli: --connect is deprecated and will be removed in the next release: plain `penloom-cli mcp` finds the "
    "open Penloom window by itself while AI agents are on in Inkloom Launcher › Settings › AI agents. The address "
    "given is not used.\n";

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int exit_code;
  std::string out;
  std::string err;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = run_cli(c.args, c.env);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CliProgram, HelpAndVersion) {
  expect_cases({
      {"no arguments", {}, {}, 0, usage(), ""},
      {"-h", {"-h"}, {}, 0, usage(), ""},
      {"--help", {"--help"}, {}, 0, usage(), ""},
      {"help", {"help"}, {}, 0, usage(), ""},
      {"-V", {"-V"}, {}, 0, kVersion, ""},
      {"--version", {"--version"}, {}, 0, kVersion, ""},
      {"--version wins over later words", {"--version", "convert", "--bogus"}, {}, 0, kVersion, ""},
      {"help after a subcommand's files", {"convert", "a.docx", "b.pdf", "--help"}, {}, 0, usage(), ""},
      {"help as an option's value", {"info", "--password", "-h"}, {}, 0, usage(), ""},
      {"help wins over a bad option", {"render", "--bogus", "-h"}, {}, 0, usage(), ""},
      {"help wins over missing files", {"zotero", "-h"}, {}, 0, usage(), ""},
      {"help for mcp", {"mcp", "--automation-read-root", "-h"}, {}, 0, usage(), ""},
      {"help for validate", {"validate", "--help"}, {}, 0, usage(), ""},
  });
}

TEST(CliProgram, UnknownCommandsAndMissingArguments) {
  const std::string unknown = "penloom-cli: unknown command `frobnicate`\n\n" + usage() + "\n";
  expect_cases({
      {"unknown command", {"frobnicate"}, {}, 1, "", unknown},
      {"unknown command wins over -h", {"frobnicate", "-h"}, {}, 1, "", unknown},
      {"an option as the command", {"--json"}, {}, 1, "", "penloom-cli: unknown command `--json`\n\n" + usage() + "\n"},
      {"-- as the command", {"--"}, {}, 1, "", "penloom-cli: unknown command `--`\n\n" + usage() + "\n"},
      {"info without a file", {"info"}, {}, 1, "", missing_argument()},
      {"text without a file", {"text", "--password", "x"}, {}, 1, "", missing_argument()},
      {"inspect: a lone hyphen is the option's value", {"inspect", "--password-file", "-"}, {}, 1, "",
       error_line("--password-file -: No such file or directory (os error 2)")},
      {"convert with one file", {"convert", "a.docx"}, {}, 1, "", missing_argument()},
      {"convert: the format value is not a file", {"convert", "a.docx", "--format", "flatopc"}, {}, 1, "",
       missing_argument()},
      {"render with one file", {"render", "a.docx", "--page", "2"}, {}, 1, "", missing_argument()},
      {"zotero with a command only", {"zotero", "addNote"}, {}, 1, "", missing_argument()},
  });
}

TEST(CliProgram, OptionChecks) {
  expect_cases({
      {"unknown option", {"convert", "a", "b", "--bogus"}, {}, 1, "", error_line("convert: unknown option --bogus")},
      {"values are never joined with =", {"convert", "a", "b", "--format=flatopc"}, {}, 1, "",
       error_line("convert: unknown option --format=flatopc")},
      {"-- alone", {"info", "a", "--"}, {}, 1, "", error_line("info: unknown option --")},
      {"a value beginning with -- is an option", {"info", "a", "--password", "--bogus"}, {}, 1, "",
       error_line("info: unknown option --bogus")},
      {"--password takes no value before --password-file", {"info", "a", "--password", "--password-file"}, {}, 1,
       "", error_line("a: No such file or directory (os error 2)")},
      {"option checks come before file counts", {"text", "--strict"}, {}, 1, "",
       error_line("text: unknown option --strict")},
      {"inspect", {"inspect", "a", "--json"}, {}, 1, "", error_line("inspect: unknown option --json")},
      {"render", {"render", "a", "b", "--markup"}, {}, 1, "", error_line("render: unknown option --markup")},
      {"run", {"run", "--json"}, {}, 1, "", error_line("run: unknown option --json")},
      {"commands", {"commands", "--markdown"}, {}, 1, "", error_line("commands: unknown option --markdown")},
      {"parity", {"parity", "--json"}, {}, 1, "", error_line("parity: unknown option --json")},
      {"zotero", {"zotero", "refresh", "a.docx", "--password", "x"}, {}, 1, "",
       error_line("zotero: unknown option --password")},
      {"mcp", {"mcp", "--when-closed=launch"}, {}, 1, "", error_line("mcp: unknown option --when-closed=launch")},
      {"near-launcher options are ordinary options", {"convert", "a", "b", "--profile-rootx"}, {}, 1, "",
       error_line("convert: unknown option --profile-rootx")},
      {"near-launcher option as the command", {"--launch-profiles"}, {}, 1, "",
       "penloom-cli: unknown command `--launch-profiles`\n\n" + usage() + "\n"},
  });
}

TEST(CliProgram, SubcommandsStopAtTheirFirstFailure) {
  expect_cases({
      {"convert", {"convert", "in.docx", "out.pdf", "--markup", "--update-fields", "--strict", "--format", "x",
                   "--password", "p", "--password-file", "f"}, {}, 1, "", error_line("in.docx: No such file or directory (os error 2)")},
      {"info", {"info", "a.docx"}, {}, 1, "", error_line("a.docx: No such file or directory (os error 2)")},
      {"text", {"text", "-"}, {}, 1, "", error_line("-: No such file or directory (os error 2)")},
      {"inspect", {"inspect", "a.docx", "extra"}, {}, 1, "", error_line("a.docx: No such file or directory (os error 2)")},
      {"render", {"render", "a.docx", "p.png", "--page", "0", "--scale", "x", "--strict"}, {}, 1, "",
       error_line("render: invalid --page `0`: page numbers start at 1")},
      {"run", {"run", "--file", "f", "--password", "p", "--password-file", "q", "--template", "t", "--cmd", "c",
               "--script", "s", "--save", "o", "--page", "1", "--scale", "2", "--print", "--author", "me"},
       {}, 1, "", error_line("--script s: No such file or directory (os error 2)")},
      {"run alone", {"run"}, {}, 0, "", ""},
      {"parity", {"parity", "--markdown", "extra"}, {}, 1, "", error_line("parity: not available yet")},
      {"zotero", {"zotero", "refresh", "a.docx", "--cmd", "caret.docEnd", "--save", "o.docx", "--trace", "--port",
                  "1"}, {}, 1, "", error_line("zotero: not available yet")},
  });
}

TEST(CliProgram, Validate) {
  const std::string exactly_one = "penloom-cli: validate takes exactly one file\n\n" + usage() + "\n";
  const std::string missing = "penloom-cli: a.docx: No such file or directory (os error 2)\n";
  expect_cases({
      {"no file", {"validate"}, {}, 3, "", exactly_one},
      {"only --json", {"validate", "--json"}, {}, 3, "", exactly_one},
      {"two files", {"validate", "a.docx", "b.docx"}, {}, 3, "", exactly_one},
      {"unknown option", {"validate", "a.docx", "--markdown"}, {}, 3, "",
       error_line("validate: unknown option --markdown")},
      {"file then --json", {"validate", "a.docx", "--json"}, {}, 3, "", missing},
      {"--json then file", {"validate", "--json", "a.docx"}, {}, 3, "", missing},
  });
}

// Writes `bytes` to a file of the test's temporary folder and returns its path.
std::string temp_file(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::string small_package(const std::string& document) {
  auto as_bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<loom::opc::OpcPartToWrite> parts{
      {"[Content_Types].xml",
       as_bytes("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")},
      {"_rels/.rels",
       as_bytes("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "officeDocument\" Target=\"word/document.xml\"/></Relationships>")},
      {"word/_rels/document.xml.rels",
       as_bytes("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>")},
      {"word/document.xml", as_bytes(document)},
  };
  const auto bytes = *loom::opc::opc_write_package(parts);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CliProgram, ValidateReportsAndExitCodes) {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string good = temp_file("good.docx", small_package("<w:document xmlns:w=\"" + w + "\"><w:body><w:p/></w:body></w:document>"));
  const std::string bad = temp_file("bad.docx", small_package("<w:document xmlns:w=\"" + w + "\"><w:body>\n<w:p></w:document>"));
  const std::string strict = temp_file(
      "strict.docx",
      small_package("<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body/></w:document>"));
  const std::string not_zip = temp_file("notzip.docx", "plain text");

  auto pass = run_cli({"validate", good});
  EXPECT_EQ(pass.exit_code, 0);
  EXPECT_EQ(pass.out, "PASS\n");
  EXPECT_EQ(pass.err, "");

  auto fail = run_cli({"validate", bad});
  EXPECT_EQ(fail.exit_code, 1);
  EXPECT_EQ(fail.out, "FAIL\nCORRUPT XML-MALFORMED [word/document.xml] word/document.xml is not well-formed XML: end tag "
                      "</w:document> does not match start tag <w:p>\n");

  auto incomplete = run_cli({"validate", strict});
  EXPECT_EQ(incomplete.exit_code, 2);
  EXPECT_TRUE(incomplete.out.starts_with("INCOMPLETE\nnote: the Strict OOXML profile is unsupported; ")) << incomplete.out;

  auto json = run_cli({"validate", "--json", not_zip});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.out,
            "{\n  \"verdict\": \"Fail\",\n  \"findings\": [\n    {\n      \"rule\": \"PKG-NOT-ZIP\",\n"
            "      \"severity\": \"Corrupt\",\n      \"evidence\": \"ByConstruction\",\n      \"part\": null,\n"
            "      \"message\": \"the input is not a readable zip archive\"\n    }\n  ],\n  \"coverage_notes\": [],\n"
            "  \"checks_run\": [\n    \"PKG-NOT-ZIP\"\n  ]\n}\n");

  // A reader that has gone keeps the verdict's exit code.
  EXPECT_EQ(run_cli({"validate", bad}, {}, StdoutTo::ClosedPipe).exit_code, 1);
  // A folder cannot be read as a file.
  auto folder = run_cli({"validate", ::testing::TempDir()});
  EXPECT_EQ(folder.exit_code, 3);
  EXPECT_EQ(folder.out, "");
}

TEST(CliProgram, Mcp) {
  const std::string not_yet = error_line("mcp: not available yet");
  expect_cases({
      {"roots in both spellings", {"mcp", "--automation-read-root=/r", "--automation-write-root", "/w", "--headless"},
       {}, 1, "", not_yet},
      {"other words are ignored", {"mcp", "foo"}, {}, 1, "", not_yet},
      {"root without a folder", {"mcp", "--automation-read-root"}, {}, 1, "",
       error_line("mcp: --automation-read-root needs a folder")},
      {"root with an empty folder", {"mcp", "--automation-read-root="}, {}, 1, "",
       error_line("mcp: --automation-read-root needs a non-empty folder")},
      {"root followed by a hyphen", {"mcp", "--automation-write-root", "-x"}, {}, 1, "",
       error_line("mcp: --automation-write-root needs a folder; use --automation-write-root=<dir> for a folder "
                  "starting with '-'")},
      {"root given twice", {"mcp", "--automation-read-root=/a", "--automation-read-root", "/b"}, {}, 1, "",
       error_line("mcp: --automation-read-root given twice")},
      {"root errors come before option errors", {"mcp", "--bogus", "--automation-read-root"}, {}, 1, "",
       error_line("mcp: --automation-read-root needs a folder")},
      {"--connect is taken out with one warning",
       {"mcp", "--connect", "127.0.0.1:9", "--connect=x", "--headless"}, {}, 1, "", kConnectWarning + not_yet},
      {"--connect before an option keeps the option", {"mcp", "--connect", "--bogus"}, {}, 1, "",
       kConnectWarning + error_line("mcp: unknown option --bogus")},
      {"unknown option", {"mcp", "--json"}, {}, 1, "", error_line("mcp: unknown option --json")},
  });
}

TEST(CliProgram, LauncherOptionsAreRefusedBeforeAnythingElse) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"--profile-root"},
      {"--launch-profile"},
      {"--profile-root=C:\\x"},
      {"--launch-profile="},
      {"convert", "a.docx", "b.pdf", "--profile-root=C:\\x"},
      {"frobnicate", "--launch-profile", "nightly"},
      {"run", "--author", "--profile-root"},
      {"--version", "--launch-profile=x"},
      {"convert", std::string("\xff", 1), std::string("\xfe", 1), "--profile-root"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(testing::PrintToString(args));
    // Not even the start-up warning is printed.
    const ProgramRun run = run_cli(args, {"SOURCE_DATE_EPOCH=abc"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kLauncherRefused);
  }
}

TEST(CliProgram, SourceDateEpoch) {
  expect_cases({
      {"bad value warns and goes on", {"--version"}, {"SOURCE_DATE_EPOCH=abc"}, 0, kVersion, kBadEpochWarning},
      {"warning before the subcommand's error", {"info"}, {"SOURCE_DATE_EPOCH=abc"}, 1, "",
       kBadEpochWarning + missing_argument()},
      {"empty value", {"--version"}, {"SOURCE_DATE_EPOCH="}, 0, kVersion, ""},
      {"only spaces", {"--version"}, {"SOURCE_DATE_EPOCH=   "}, 0, kVersion, ""},
      {"good value", {"--version"}, {"SOURCE_DATE_EPOCH= 1700000000 "}, 0, kVersion, ""},
      {"too late", {"--version"}, {"SOURCE_DATE_EPOCH=253402300800"}, 0, kVersion,
       "penloom-cli: warning: SOURCE_DATE_EPOCH=\"253402300800\" is not a whole number of seconds from 1970 to "
       "9999-12-31, so saved and exported files take the clock's date\n"},
      {"control characters stay escaped", {"--version"}, {"SOURCE_DATE_EPOCH=\x1b]0;x\x07"}, 0, kVersion,
       "penloom-cli: warning: SOURCE_DATE_EPOCH=\"\\u{1b}]0;x\\u{7}\" is not a whole number of seconds from 1970 to "
       "9999-12-31, so saved and exported files take the clock's date\n"},
  });
}

TEST(CliProgram, ArgumentsThatAreNotUnicode) {
  const std::string bad = std::string("bad\xff", 4);
  const std::string shown = "bad\uFFFD";
  auto not_unicode = [&](int number) {
    return error_line("argument " + std::to_string(number) + " is not valid Unicode: " + shown);
  };
  expect_cases({
      {"convert input path", {"convert", bad, "out.pdf"}, {}, 1, "", error_line(shown + ": No such file or directory (os error 2)")},
      {"convert output path", {"convert", "in.docx", bad}, {}, 1, "", not_unicode(3)},
      {"info path", {"info", "--password", "p", bad}, {}, 1, "", error_line(shown + ": No such file or directory (os error 2)")},
      {"info: an option's value is not the path", {"info", "--password", bad, "a.docx"}, {}, 1, "", not_unicode(3)},
      {"second file of info", {"info", "a.docx", bad}, {}, 1, "", not_unicode(3)},
      {"render path", {"render", bad, "p.png"}, {}, 1, "", error_line(shown + ": No such file or directory (os error 2)")},
      {"validate path", {"validate", bad}, {}, 3, "", "penloom-cli: " + shown + ": No such file or directory (os error 2)\n"},
      {"zotero document path", {"zotero", "refresh", bad}, {}, 1, "", error_line("zotero: not available yet")},
      {"zotero command name", {"zotero", bad, "a.docx"}, {}, 1, "", not_unicode(2)},
      {"run --file", {"run", "--file", bad}, {}, 1, "", error_line(shown + ": No such file or directory (os error 2)")},
      {"run --script", {"run", "--script", bad}, {}, 1, "", error_line("--script " + shown + ": No such file or directory (os error 2)")},
      {"run --save", {"run", "--save", bad}, {}, 1, "", not_unicode(3)},
      {"only the first --file", {"run", "--file", "a", "--file", bad}, {}, 1, "", not_unicode(5)},
      {"the subcommand itself", {bad}, {}, 1, "", not_unicode(1)},
      {"commands has no path", {"commands", bad}, {}, 1, "", not_unicode(2)},
      {"mcp has no path", {"mcp", "--automation-read-root", bad}, {}, 1, "", not_unicode(3)},
      {"checked before help", {"text", "a", bad, "-h"}, {}, 1, "", not_unicode(3)},
      {"not even --version escapes the check", {"--version", bad}, {}, 1, "", not_unicode(2)},
  });
}

TEST(CliProgram, ClosedStandardOutputEndsQuietly) {
  for (StdoutTo to : {StdoutTo::Closed, StdoutTo::ClosedPipe}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 std::vector<std::string>{"--help"},
                                                 std::vector<std::string>{}}) {
      SCOPED_TRACE(testing::Message() << (to == StdoutTo::Closed ? "closed " : "closed pipe ")
                                      << testing::PrintToString(args));
      const ProgramRun run = run_cli(args, {}, to);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
    }
  }
  // Errors still reach standard error and keep their code.
  const ProgramRun failed = run_cli({"info"}, {}, StdoutTo::ClosedPipe);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, missing_argument());
}

// Every shared library costs the program's start-up its loading and relocations, and the C++
// runtime alone cost more than the rest of `--version`: the program loads only the C library's
// own (libc, libm), the loader and the vDSO. A sanitizer build needs its runtimes, so it is not
// held to this.
TEST(CliProgram, LoadsOnlyTheCLibrary) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build loads the sanitizer runtimes";
#else
  const std::string command = std::string("ldd ") + PENLOOM_CLI_PATH + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << listing;
  std::vector<std::string> loaded;
  for (std::size_t at = 0; at < listing.size();) {
    std::size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    std::string name = line.substr(first, line.find_first_of(" \t", first) - first);
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    loaded.push_back(name);
  }
  EXPECT_FALSE(loaded.empty()) << listing;
  for (const std::string& name : loaded) {
    const bool allowed = name == "libc.so.6" || name == "libm.so.6" || name.starts_with("ld-linux") ||
                         name.starts_with("linux-vdso");
    EXPECT_TRUE(allowed) << name << " in\n" << listing;
  }
#endif
}

TEST(CliProgram, OtherWriteFailuresAreErrors) {
  const ProgramRun run = run_cli({"--version"}, {}, StdoutTo::DevFull);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "penloom-cli: No space left on device\n");
}

}  // namespace
}  // namespace penloom::cli
