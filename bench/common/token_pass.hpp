#pragma once
// The token pass, the yardstick the JSON benchmarks compare their readers with: the bare text
// reader over the same text, doing the least any reader must.

#include <string_view>

#include "loom/json/reader.hpp"

namespace bench_json {

// Pulls every token of a value: keys and strings decoded, numbers converted, nothing stored.
inline bool pull_tokens(loom::json::Reader& r) {
  std::string_view s;
  int state = 0;
  switch (r.peek()) {
    case '"': return r.string(s);
    case 'n': return r.literal("ull");
    case 't': return r.literal("rue");
    case 'f': return r.literal("alse");
    case '[':
      if (!r.enter()) return false;
      r.bump();
      for (bool first = true;; first = false) {
        if (!r.array_next(first, state)) return false;
        if (state == 0) break;
        if (!pull_tokens(r)) return false;
      }
      r.leave();
      return r.close_array();
    case '{':
      if (!r.enter()) return false;
      r.bump();
      for (bool first = true;; first = false) {
        if (!r.object_next(first, state)) return false;
        if (state == 0) break;
        if (!r.string(s) || !r.colon() || !pull_tokens(r)) return false;
      }
      r.leave();
      return r.close_object();
    default: {
      loom::json::Number n;
      return r.number(n, false);
    }
  }
}

}  // namespace bench_json
