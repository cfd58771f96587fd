// Command parameters from outside: any JSON text, as the parameters of every catalogued command
// on a small document. Every command must end with a result or an error, never a crash; file
// commands are confined to an empty scope so that nothing on disk is touched.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/json/value.hpp"
#include "penloom/engine/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace penloom::engine;
  auto params = loom::json::parse_tree(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!params) return 0;
  penloom::doc::Document d;
  Session s = Session::create(std::move(d));
  s.scope = AutomationScope{};  // no authority: every file is refused
  for (const CommandRecord& r : s.catalog->records) {
    (void)s.execute(r.id, *params);
    if (!s.cur.doc.is_normal()) __builtin_trap();
  }
  return 0;
}
