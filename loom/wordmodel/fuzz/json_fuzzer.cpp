// Reads arbitrary text as the model's JSON forms; every outcome must be a record or an error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace wm = loom::wordmodel;
namespace js = loom::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto blocks = js::from_text<wm::BlockList>(text)) {
    // What was read writes back and reads again to the same text.
    std::string out = js::to_compact(*blocks);
    auto again = js::from_text<wm::BlockList>(out);
    if (!again || js::to_compact(*again) != out) __builtin_trap();
  }
  (void)js::from_text<wm::StyleSheet>(text);
  (void)js::from_text<wm::SectionProps>(text);
  (void)js::from_text<wm::InlineObject>(text);
  if (auto n = js::from_text<wm::Numbering>(text)) {
    // Labels of any read list definitions end without failing.
    wm::ListCounterState st;
    for (const auto& num : n->nums)
      for (uint8_t l = 0; l < 10; ++l) (void)wm::wordmodel_next_list_label(st, *n, num.id, l);
  }
  (void)js::from_text<wm::Settings>(text);
  (void)js::from_text<wm::Comment>(text);
  return 0;
}
