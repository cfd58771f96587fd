// Opening any bytes under any of the names the engine routes ends with a document or an error.
// The first byte picks the name, so that every road (content check, Word readers, the format
// dispatcher, the content-first road) is reached.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "penloom/engine/document_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static constexpr std::string_view kNames[] = {"f",     "f.txt", "f.docx", "f.doc", "f.rtf", "f.xml",
                                                "f.mht", "f.md",  "f.json", "f.dotm", "f.xyz"};
  if (size == 0) return 0;
  const std::string name(kNames[data[0] % std::size(kNames)]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)penloom::engine::open_document_bytes(name, bytes);
  return 0;
}
