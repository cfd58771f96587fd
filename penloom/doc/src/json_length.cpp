// Compact JSON lengths through the counting writer.

#include "penloom/doc/json_length.hpp"

#include "loom/json/writer.hpp"
#include "penloom/doc/content_json.hpp"

namespace penloom::doc {

namespace {
template <class T> uint64_t count(const T& v) {
  auto w = loom::json::Writer::counter();
  loom::json::write(w, v);
  return w.count();
}
}  // namespace

uint64_t json_length(const CharProps& v) { return count(v); }
uint64_t json_length(const ParaProps& v) { return count(v); }
uint64_t json_length(const SectionProps& v) { return count(v); }
uint64_t json_length(const ContentControl& v) { return count(v); }
uint64_t json_length(const Paragraph& v) { return count(v); }
uint64_t json_length(const Table& v) { return count(v); }

}  // namespace penloom::doc
