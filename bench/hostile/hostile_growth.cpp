// hostile_growth [shape-name-substring] [--base N]: for every hostile document shape, builds the
// package at sizes n and 2n, runs the program's `text`, `convert` (to DOCX) and `validate` on each
// as whole processes (best of three runs), and prints per road the time and peak memory at both
// sizes and the growth of time when n doubles. The reference is the simplest full read of the same
// bytes (every entry inflated), measured in the same run: its growth is what linear looks like.
// A road whose time grows more than 2.5x when n doubles is marked "SUPERLINEAR".
//
// Builds with PENLOOM_BENCH=ON; not run by `make test`.

#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loom/testsupport/hostile_docx.hpp"
#include "loom/zip/archive.hpp"

namespace {

namespace fs = std::filesystem;
using loom::testsupport::HostileShape;

struct Sample {
  double seconds = 0;
  long peak_kb = 0;
  int status = 0;
};

// One whole run of the program with its output sent to /dev/null.
Sample run_once(const std::vector<std::string>& args) {
  std::fflush(stdout);  // the child must not print what the parent still buffers
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Sample s;
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.peak_kb = usage.ru_maxrss;
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return s;
}

Sample best_of(const std::vector<std::string>& args, int runs) {
  Sample best = run_once(args);
  for (int i = 1; i < runs; ++i) {
    Sample s = run_once(args);
    if (s.seconds < best.seconds) best = s;
  }
  return best;
}

// The reference pass: every entry of the package inflated.
double inflate_all(const std::vector<uint8_t>& bytes, int runs) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 100000, uint64_t{1} << 34);
    if (!archive) return 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < archive->entry_count(); ++i) {
      auto e = loom::zip::zip_read_entry_at(*archive, i, uint64_t{1} << 33);
      if (e && *e) total += (*e)->size();
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (total && t < best) best = t;
  }
  return best;
}

// The size at which a shape's smaller document takes a noticeable time but no more.
uint32_t base_size(HostileShape shape) {
  switch (shape) {
    case HostileShape::hyperlinks: return 50000;
    case HostileShape::root_attributes: return 100000;
    case HostileShape::style_chains: return 5000;
    case HostileShape::paragraphs: return 500000;
    case HostileShape::merged_table: return 2500;
    case HostileShape::nested_tables: return 1000;
    case HostileShape::crossing_bookmarks: return 50000;
    case HostileShape::comments: return 25000;
    case HostileShape::revisions: return 50000;
    case HostileShape::fonts: return 20000;
    case HostileShape::content_controls: return 50000;
    case HostileShape::footnotes: return 25000;
    case HostileShape::headers: return 2000;
    case HostileShape::sections: return 25000;
  }
  return 1000;
}

}  // namespace

int main(int argc, char** argv) {
  std::string filter;
  uint32_t base_override = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--base") == 0 && i + 1 < argc) base_override = static_cast<uint32_t>(std::stoul(argv[++i]));
    else filter = argv[i];
  }
  const std::string cli = PENLOOM_CLI_PATH;
  const fs::path dir = fs::temp_directory_path() / fmt::format("hostile-growth-{}", ::getpid());
  fs::create_directories(dir);
  constexpr int kRuns = 3;
  fmt::print("{:<20} {:<9} {:>9} {:>10} {:>9} {:>10} {:>7} {:>7}\n", "shape", "road", "t(n) s", "peak(n) MB",
             "t(2n) s", "peak(2n)MB", "growth", "ref");
  int superlinear = 0;
  for (const auto& info : loom::testsupport::hostile_shapes()) {
    if (!filter.empty() && info.name.find(filter) == std::string_view::npos) continue;
    const uint32_t n = base_override ? base_override : base_size(info.shape);
    std::vector<uint8_t> small = loom::testsupport::hostile_docx(info.shape, n);
    std::vector<uint8_t> large = loom::testsupport::hostile_docx(info.shape, 2 * n);
    const fs::path a = dir / "n.docx", b = dir / "2n.docx";
    std::ofstream(a, std::ios::binary).write(reinterpret_cast<const char*>(small.data()), small.size());
    std::ofstream(b, std::ios::binary).write(reinterpret_cast<const char*>(large.data()), large.size());
    const double ref_small = inflate_all(small, kRuns), ref_large = inflate_all(large, kRuns);
    const double ref_growth = ref_small > 0 ? ref_large / ref_small : 0;
    struct Road {
      const char* name;
      std::vector<std::string> args;
    };
    auto roads = [&](const fs::path& in) {
      return std::vector<Road>{{"text", {cli, "text", in.string()}},
                               {"convert", {cli, "convert", in.string(), (dir / "out.docx").string()}},
                               {"validate", {cli, "validate", in.string()}}};
    };
    const auto ra = roads(a), rb = roads(b);
    for (std::size_t i = 0; i < ra.size(); ++i) {
      const Sample s = best_of(ra[i].args, kRuns), l = best_of(rb[i].args, kRuns);
      const double growth = s.seconds > 0 ? l.seconds / s.seconds : 0;
      const bool bad = growth > 2.5 && l.seconds > 0.05;
      superlinear += bad;
      fmt::print("{:<20} {:<9} {:>9.3f} {:>10.1f} {:>9.3f} {:>10.1f} {:>7.2f} {:>7.2f}{}{}\n", info.name, ra[i].name,
                 s.seconds, s.peak_kb / 1024.0, l.seconds, l.peak_kb / 1024.0, growth, ref_growth,
                 bad ? "  SUPERLINEAR" : "", s.status > 1 || l.status > 1 ? fmt::format("  exit {}/{}", s.status, l.status) : "");
      std::fflush(stdout);
    }
  }
  fs::remove_all(dir);
  fmt::print("{} road(s) grew more than 2.5x when n doubled\n", superlinear);
  return 0;
}
