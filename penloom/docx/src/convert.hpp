#pragma once
// `shared_model_convert`: one record of either model into the other through their common JSON
// form. The value is written as compact JSON into a fresh buffer and read back by the target
// type's whole-text reader (nesting budget 128, nothing but white space after the value).

#include <string>
#include <utility>

#include "loom/base/result.hpp"
#include "loom/json/record.hpp"
#include "penloom/docx/bridge.hpp"

namespace penloom::docx::detail {

// The first byte budget of a conversion buffer: most records are a few dozen bytes.
inline constexpr std::size_t kConvertBufferStart = 128;

inline DocxError conversion_error(const loom::json::Error& e) {
  return DocxError::conversion(e.message());
}

// Reads `text` as a `To` into `out`; on failure, the prefixed error.
template <class To> loom::Result<void, DocxError> read_whole(std::string_view text, To& out) {
  auto r = loom::json::from_text<To>(text);
  if (!r) return std::unexpected(conversion_error(r.error()));
  out = std::move(*r);
  return {};
}

template <class To, class From> loom::Result<To, DocxError> shared_model_convert(const From& value) {
  std::string buf;
  buf.reserve(kConvertBufferStart);
  loom::json::to_compact(value, buf);
  auto r = loom::json::from_text<To>(buf);
  if (!r) return std::unexpected(conversion_error(r.error()));
  return std::move(*r);
}

}  // namespace penloom::docx::detail
