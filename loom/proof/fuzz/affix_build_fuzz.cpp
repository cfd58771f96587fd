// Parse-and-build over hostile affix and word-list texts, then a few checks on what was built.
// The input is split at the first NUL byte: the affix text before it, the word list after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/proof/word_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t cut = all.find('\0');
  std::string_view aff = all.substr(0, cut);
  std::string_view dic = cut == std::string_view::npos ? std::string_view{} : all.substr(cut + 1);
  auto d = loom::proof::build_affix_dictionary(aff, dic, {}, false);
  if (!d) return 0;
  auto options = loom::proof::plain_check_options(*d);
  for (std::uint32_t i = 0; i < d->stem_count() && i < 8; ++i) {
    std::string word(d->stem(i));
    loom::proof::proof_check_word(*d, word, options);
    loom::proof::proof_check_word(*d, word + "s", options);
    loom::proof::proof_check_word(*d, "un" + word, options);
  }
  return 0;
}
