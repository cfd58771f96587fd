// Alternative-format chunks through the product's importer.

#include <gtest/gtest.h>

#include <limits>

#include "loom/testsupport/log_capture.hpp"
#include "penloom/docx/alt_chunk.hpp"

namespace {

namespace doc = penloom::doc;
using penloom::docx::AltChunkImporter;

const std::span<const uint8_t> kBytes{};

TEST(BridgeAltChunk, ImportsThroughTheProductImporter) {
  std::string seen;
  AltChunkImporter importer([&](std::string_view type, std::string_view part, std::span<const uint8_t>) {
    seen = std::string(type) + " " + std::string(part);
    return std::optional<doc::Document>(doc::Document::from_plain_text("chunk text"));
  });
  auto w = importer.import("text/html", "word/afchunk.htm", kBytes);
  ASSERT_TRUE(w);
  EXPECT_EQ(seen, "text/html word/afchunk.htm");
  EXPECT_EQ(w->body[0]->para()->text, "chunk text");
}

TEST(BridgeAltChunk, NothingWithoutImporterOrResult) {
  EXPECT_FALSE(AltChunkImporter().import("text/html", "a.htm", kBytes));
  AltChunkImporter refuses([](auto, auto, auto) { return std::optional<doc::Document>(); });
  EXPECT_FALSE(refuses.import("text/html", "a.htm", kBytes));
}

TEST(BridgeAltChunk, ConversionFailureWarnsAndGivesNothing) {
  loom::testsupport::LogCapture log;
  AltChunkImporter importer([](auto, auto, auto) {
    doc::Document d;
    d.lastSection.pageW = std::numeric_limits<float>::quiet_NaN();
    return std::optional<doc::Document>(std::move(d));
  });
  EXPECT_FALSE(importer.import("application/rtf", "word/chunk.rtf", kBytes));
  const auto messages = log.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("docx: dropping alt chunk word/chunk.rtf: shared model conversion: ")) << messages[0];
}

}  // namespace
