// Peak memory of building element trees, against pugixml on the same bytes, and of the hostile
// parts of small packages. Each measurement runs in a child process of its own: the kernel's
// peak resident size is reset (/proc/self/clear_refs), the tree is built, and the peak over the
// size before building is what the tree cost. Times are cold: a fresh process reads one document.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <string>

#include "document_generator.hpp"
#include "loom/opc/opc.hpp"
#include "loom/xml/tree.hpp"

namespace {

long status_kib(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
  return -1;
}

struct Measure {
  double peak_mib = 0;
  double ms = 0;
  bool ok = false;
};

// Runs `build` in a child and gives the peak memory it added and its time.
Measure in_child(const std::function<bool()>& build) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kib("VmRSS:");
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = build();
    auto t1 = std::chrono::steady_clock::now();
    Measure m{(status_kib("VmHWM:") - before) / 1024.0, std::chrono::duration<double, std::milli>(t1 - t0).count(), ok};
    (void)!write(fds[1], &m, sizeof m);
    _exit(0);
  }
  close(fds[1]);
  Measure m;
  if (read(fds[0], &m, sizeof m) != sizeof m) m = {};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return m;
}

loom::xml::XmlReadOptions word_options() {
  loom::xml::XmlReadOptions o;
  o.max_bytes = 2'147'483'648ULL;
  o.max_depth = 257;
  o.max_nodes = 16'000'000;
  o.max_attributes = 16'000'000;
  return o;
}

// A package whose one part holds `elements` empty elements with `attributes` attributes each.
std::vector<uint8_t> hostile_package(int elements, int attributes) {
  std::string element = "<a";
  for (int i = 0; i < attributes; ++i) element += " b" + std::to_string(i) + "=\"\"";
  element += "/>";
  std::string part = "<r>";
  part.reserve(3 + element.size() * elements + 4);
  for (int i = 0; i < elements; ++i) part += element;
  part += "</r>";
  std::vector<loom::opc::OpcPartToWrite> parts{{"word/document.xml", std::vector<uint8_t>(part.begin(), part.end())}};
  return *loom::opc::opc_write_package(parts);
}

void report(const char* what, const Measure& m, double input_mib) {
  std::printf("%-44s %s  %8.1f MiB peak (%.2fx the input)  %7.1f ms\n", what, m.ok ? "  " : "!!", m.peak_mib,
              m.peak_mib / input_mib, m.ms);
}

}  // namespace

int main() {
  const std::string doc = generate_document_xml(32u << 20);
  const double mib = doc.size() / 1048576.0;
  std::printf("generated word/document.xml: %.1f MiB\n", mib);
  const Measure loom = in_child([&] { return xml_parse_document(word_options(), doc).has_value(); });
  const Measure pugi = in_child([&] {
    pugi::xml_document tree;
    return static_cast<bool>(tree.load_buffer(doc.data(), doc.size(), pugi::parse_default));
  });
  report("loom tree", loom, mib);
  report("pugixml", pugi, mib);
  std::printf("cold build speed, loom / pugixml: %.2f\n", pugi.ms / loom.ms);

  // The hostile parts: two million empty elements (the root and 1,999,999 more fill the node
  // limit exactly), then the same with two attributes each (four million: the attribute limit).
  for (int attributes : {0, 2}) {
    const std::vector<uint8_t> package = hostile_package(1'999'999, attributes);
    auto read = loom::opc::opc_read_package(package, {});
    if (!read) return 1;
    const auto& part = *read->part("word/document.xml");
    const double part_mib = part->size() / 1048576.0;
    std::printf("\npackage of %zu bytes, part of %.1f MiB, %d attributes per element\n", package.size(), part_mib, attributes);
    const Measure tree = in_child([&] { return loom::xml::xml_parse_document({}, part->text()).has_value(); });
    report("loom tree of the part", tree, part_mib);
    const Measure pugi_part = in_child([&] {
      pugi::xml_document d;
      return static_cast<bool>(d.load_buffer(part->data(), part->size(), pugi::parse_default));
    });
    report("pugixml tree of the part", pugi_part, part_mib);
    const Measure whole = in_child([&] {
      auto p = loom::opc::opc_read_package(package, {});
      return p && loom::xml::xml_parse_document({}, (*p->part("word/document.xml"))->text()).has_value();
    });
    std::printf("%-44s    %8.1f MiB peak\n", "package read and tree, from the package bytes", whole.peak_mib);
  }
  return 0;
}
