// The legacy documents among the real files: the FIB and the piece table of each Word 97-2003
// file read, and every character of the main text decodes or is a gap; never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "loom/base/utf8.hpp"
#include "loom/msdoc/fib.hpp"
#include "loom/msdoc/officeart.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/sections.hpp"
#include "loom/msdoc/streams.hpp"
#include "loom/msdoc/style_model.hpp"
#include "loom/msdoc/summary_information.hpp"
#include "loom/msdoc/tables.hpp"

using namespace loom::msdoc;

TEST(MsdocCorpus, EveryDocumentReadsItsTextOrEndsInAnError) {
  const std::filesystem::path folder(LOOM_CORPUS_DEV);
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "corpus-dev is not here: " << folder;
  int documents = 0, texts = 0, sheets = 0, summaries = 0, with_sections = 0, drawings = 0, models = 0, model_texts = 0, with_lists = 0, with_pictures = 0, with_drawn = 0;
  std::map<std::string, int> errors;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().extension() != ".doc") continue;
    ++documents;
    std::ifstream in(item.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole reader: a document whose text is valid UTF-8, or the reader's error.
    if (auto doc = doc_binary_read(bytes, std::nullopt)) {
      ++models;
      std::string all;
      bool drawn = false;
      for (const auto& block : doc->body)
        loom::wordmodel::for_each_paragraph(*block, [&](const loom::wordmodel::Paragraph& p) {
          all += p.text;
          for (const auto& o : p.objects) {
            const auto* image = o.get_if<loom::wordmodel::ObjImage>();
            if (o.get_if<loom::wordmodel::ObjShape>() || o.get_if<loom::wordmodel::ObjGroup>() ||
                (image && image->float_.wrap != loom::wordmodel::WrapKind::Inline))
              drawn = true;
          }
        });
      if (drawn) ++with_drawn;
      EXPECT_TRUE(loom::utf8::is_valid(all)) << item.path().filename();
      EXPECT_FALSE(doc->body.empty()) << item.path().filename();
      if (!all.empty()) ++model_texts;
      if (!doc->numbering->abstracts.empty()) ++with_lists;
      if (!doc->media.empty()) ++with_pictures;
      std::printf("  %s: %zu blocks, %zu parts, %zu bytes of text\n", item.path().filename().c_str(), doc->body.size(), doc->parts.size(), all.size());
    } else {
      ++errors[doc.error().message()];
      std::printf("  %s: %s\n", item.path().filename().c_str(), doc.error().message().c_str());
    }
    auto file = open_compound_file(bytes);
    if (!file) continue;
    if (auto core = read_summary_information(*file)) {
      ++summaries;
      EXPECT_TRUE(loom::utf8::is_valid(core->title));
    }
    auto word = read_stream(*file, "WordDocument");
    if (!word || !*word) continue;
    const auto& w = **word;
    if (w.size() >= 2 && (w[0] | (w[1] << 8)) == 0xA5DC) {
      (void)read_word6_fib(w);
      continue;
    }
    auto fib = read_fib(w);
    if (!fib) continue;
    if (doc_is_encrypted(bytes)) continue;
    auto table = read_table_stream(*file, fib->which_table_stream);
    ASSERT_TRUE(table) << item.path().filename();
    std::vector<std::string> fonts;
    if (auto pair = fc_lcb_pair(fib->fc_lcb, kPairSttbfFfn)) fonts = read_font_table(*table, pair->first, pair->second);
    if (auto pair = fc_lcb_pair(fib->fc_lcb, kPairStshf)) {
      auto styles = read_stsh(*table, pair->first, pair->second);
      if (styles && !styles->empty()) {
        auto sheet = build_style_sheet(*styles, fonts, read_stsh_default_fonts(*table, pair->first, pair->second));
        ++sheets;
        EXPECT_TRUE(std::any_of(sheet.styles.begin(), sheet.styles.end(), [](const auto& s) { return s.id == "Normal"; }))
            << item.path().filename();
      }
    }
    if (auto pair = fc_lcb_pair(fib->fc_lcb, 50); pair && static_cast<uint64_t>(pair->first) + pair->second <= table->size()) {
      const auto art = read_officeart_data(std::span<const uint8_t>(*table).subspan(pair->first, pair->second));
      if (!art.main_shapes.empty() || !art.blip_store.empty()) ++drawings;
    }
    RevisionTable revisions = RevisionTable::from_fib(*table, fib->fc_lcb);
    const auto sections = read_sections(w, *table, fib->fc_lcb, revisions);
    if (!sections.empty()) ++with_sections;
    for (const auto& s : sections) EXPECT_GE(s.props.pageW, 7.2f) << item.path().filename();
    auto clx = fc_lcb_pair(fib->fc_lcb, kPairClx);
    if (!clx || clx->second == 0) continue;
    auto pieces = read_piece_table(*table, clx->first, clx->second, ClxTextMode::Word97);
    if (!pieces) continue;
    std::string text;
    for (uint32_t cp = 0; cp < fib->ccp_text;) {
      auto c = char_at_cp(*pieces, w, cp);
      if (auto* ch = std::get_if<CharAt::Char>(&c.result)) {
        loom::utf8::append(text, ch->value);
        cp += ch->width;
      } else {
        auto next = std::get<CharAt::Gap>(c.result).next_cp;
        if (!next) break;
        cp = *next;
      }
    }
    EXPECT_TRUE(loom::utf8::is_valid(text));
    if (!text.empty()) ++texts;
  }
  std::printf("%d read into the model (%d with text, %d with lists, %d with pictures, %d with floating objects); errors:\n", models,
              model_texts, with_lists, with_pictures, with_drawn);
  for (const auto& [message, count] : errors) std::printf("  %d x %s\n", count, message.c_str());
  std::printf("%d legacy documents, %d with main text read, %d style sheets, %d summaries, %d with sections, %d with drawings\n",
              documents, texts, sheets, summaries, with_sections, drawings);
}
