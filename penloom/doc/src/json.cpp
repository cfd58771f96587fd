// Whole-document JSON entry points and the few value forms that are not records.

#include "penloom/doc/document_json.hpp"

#include "loom/base/utf8.hpp"

namespace penloom::doc {

bool CharCodec::read(lj::In& in, char32_t& c) {
  std::string s;
  if (!lj::read_string(in, s)) return false;
  std::size_t i = 0;
  char32_t cp = s.empty() ? 0 : loom::utf8::decode(s, i);
  if (s.empty() || i != s.size()) return in.fail("invalid value: string \"" + s + "\", expected a character");
  c = cp;
  return true;
}

void CharCodec::write(lj::Writer& w, char32_t c) {
  std::string s;
  loom::utf8::append(s, c);
  w.string(s);
}

std::string write_document_json(const Document& doc) { return lj::to_compact(doc); }

loom::Result<Document, std::string> read_document_json(std::string_view text) {
  auto doc = lj::from_text<Document>(text);
  if (!doc) return loom::fail(doc.error().message());
  doc->repair();
  doc->ensure_final_paragraphs();
  return std::move(*doc);
}

}  // namespace penloom::doc
