// Hostile words against one fixed dictionary with affixes, continuation classes, COMPOUNDRULE,
// flag-driven compounds with every boundary check, REP, MAP, ICONV and IGNORE.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/proof/word_check.hpp"

namespace {

const loom::proof::AffixDictionary& dictionary() {
  static const auto d = loom::proof::build_affix_dictionary(
                            "COMPOUNDFLAG X\nCOMPOUNDMIN 2\nCHECKCOMPOUNDCASE\nCHECKCOMPOUNDTRIPLE\nSIMPLIFIEDTRIPLE\n"
                            "CHECKCOMPOUNDDUP\nCHECKCOMPOUNDREP\nCOMPOUNDWORDMAX 4\nFORCEUCASE U\nCOMPOUNDPERMITFLAG P\n"
                            "CHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN o b\nNEEDAFFIX N\nONLYINCOMPOUND O\n"
                            "FORBIDDENWORD F\nKEEPCASE K\nCHECKSHARPS\nCIRCUMFIX C\nREP 2\nREP f ph\nREP ^x y\n"
                            "MAP 1\nMAP a\xC3\xA1\nICONV 1\nICONV \xE2\x80\x99 '\nIGNORE -\nCOMPOUNDRULE 1\nCOMPOUNDRULE n*1t\n"
                            "PFX U Y 1\nPFX U 0 un/P .\nPFX G Y 1\nPFX G 0 ge/C .\n"
                            "SFX S Y 3\nSFX S y ies [^aeiou]y\nSFX S 0 s/T [^y]\nSFX S 0 e/P .\n"
                            "SFX T Y 1\nSFX T 0 ness .\nSFX D Y 1\nSFX D 0 t/C .\n",
                            "foo/XSU\nbar/XS\nschiff/X\nfahrt/X\nbaz/XU\nneed/NS\nonly/OX\nbad/F\nKeep/K\n"
                            "Stra\xC3\x9F" "e/X\nmach/GD\nMcDonald/S\n1/n1\n2/n\nth/t\n",
                            {}, false)
                            .value();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view word(reinterpret_cast<const char*>(data), size);
  const auto& d = dictionary();
  auto options = loom::proof::plain_check_options(d);
  loom::proof::proof_check_word(d, word, options);
  loom::proof::compound_split_query(d, word, size / 2);
  return 0;
}
