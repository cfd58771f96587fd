#pragma once
// The program run as a user's shell would run it, for the end-to-end tests: in a given folder,
// with a clean environment, standard output and error captured in files there.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace penloom::cli::testing {

struct Ran {
  int code = -1;
  bool signalled = false;  // killed by a signal, or stopped by the time limit
  std::string out;
  std::string err;
};

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Runs `program args...` in `dir` with only PATH and SOURCE_DATE_EPOCH set, plus `env`
// ("NAME=value ..." words, quoted by the caller), standard input from `stdin_name` in `dir` (or
// /dev/null) and a limit of 60 seconds.
inline Ran run_program(const std::filesystem::path& program, const std::filesystem::path& dir,
                       const std::vector<std::string>& args, const std::string& env = "",
                       const std::string& stdin_name = "") {
  std::string cmd = "cd " + shell_quote(dir.string()) + " && env -i PATH=/usr/bin:/bin SOURCE_DATE_EPOCH=86399 " +
                    env + " timeout 60 " + shell_quote(program.string());
  for (const auto& a : args) cmd += " " + shell_quote(a);
  cmd += " < " + (stdin_name.empty() ? std::string("/dev/null") : shell_quote(stdin_name)) + " > .out 2> .err";
  const int status = std::system(cmd.c_str());
  Ran r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The shell reports a program killed by a signal as 128 + the signal; timeout as 124.
  r.signalled = !WIFEXITED(status) || r.code >= 124;
  r.out = read_file(dir / ".out");
  r.err = read_file(dir / ".err");
  return r;
}

}  // namespace penloom::cli::testing
