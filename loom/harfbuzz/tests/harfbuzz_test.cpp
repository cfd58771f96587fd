#include <loom/harfbuzz/harfbuzz.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <loom/base/shared_library.hpp>
#include <loom/testsupport/log_capture.hpp>
#include <loom/testsupport/preloaded.hpp>

namespace {

using loom::harfbuzz::api;
using loom::harfbuzz::subset_api;

// Runs `body` in a freshly started copy of this test program (not a fork of this process, which
// may have loaded HarfBuzz already); the child exits with the number of the first failed step.
template <class Body>
void in_fresh_process(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(body()), testing::ExitedWithCode(0), "");
}

TEST(HarfbuzzLoad, NothingIsLoadedBeforeFirstUseAndEachLibraryOnItsOwnFirstUse) {
  in_fresh_process([] {
    if (loom::library_loaded("libharfbuzz.so.0") || loom::library_loaded("libglib-2.0.so.0")) return 1;
    // Many threads asking at once all get the one table.
    std::vector<const loom::harfbuzz::Api*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = api(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen)
      if (!s || s != seen[0]) return 2;
    if (!loom::library_loaded("libharfbuzz.so.0")) return 3;
    if (loom::library_loaded("libharfbuzz-subset.so.0")) return 4;  // shaping never loads the subsetter
    if (!subset_api() || subset_api() != subset_api()) return 5;
    if (!loom::library_loaded("libharfbuzz-subset.so.0")) return 6;
    return 0;
  });
}

TEST(HarfbuzzLoad, AShaperWithoutItsFunctionsLeavesBothTablesAbsentWithOneWarning) {
  // The stand-in carries the shaper library's name but none of its functions.
  loom::testsupport::Preloaded stand_in(LOOM_HARFBUZZ_STAND_IN);
  in_fresh_process([] {
    loom::testsupport::LogCapture log;
    if (api() || api()) return 1;
    if (subset_api()) return 2;
    auto records = log.records();
    if (records.size() != 1) return 3;
    if (records[0].level != loom::log::Level::Warn || records[0].target != "loom_harfbuzz::load") return 4;
    if (records[0].message !=
        "text shaping unavailable, glyphs are set from the font's own mapping and advances: "
        "libharfbuzz.so.0 has no function hb_blob_create")
      return 5;
    return 0;
  });
}

TEST(HarfbuzzLoad, ShapesAndSubsetsThroughTheTables) {
  const auto* hb = api();
  ASSERT_NE(hb, nullptr);
  // A face without tables maps every character to glyph 0; the calls still make one glyph per
  // character with clusters in order, which checks the table's functions are the right ones.
  hb_blob_t* blob = hb->blob_create("", 0, HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb->face_create(blob, 0);
  hb->blob_destroy(blob);
  hb_font_t* font = hb->font_create(face);
  hb_buffer_t* buf = hb->buffer_create();
  const uint32_t text[] = {'a', 'b', 'c'};
  hb->buffer_add_codepoints(buf, text, 3, 0, 3);
  hb->buffer_guess_segment_properties(buf);
  hb->buffer_set_direction(buf, HB_DIRECTION_LTR);
  ASSERT_TRUE(hb->shape_full(font, buf, nullptr, 0, nullptr));
  unsigned n = 0;
  hb_glyph_info_t* info = hb->buffer_get_glyph_infos(buf, &n);
  ASSERT_EQ(n, 3u);
  for (unsigned i = 0; i < n; ++i) {
    EXPECT_EQ(info[i].codepoint, 0u);
    EXPECT_EQ(info[i].cluster, i);
  }
  EXPECT_EQ(hb->script_from_string("Arab", 4), HB_SCRIPT_ARABIC);

  const auto* sub = subset_api();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->face_get_glyph_count(face), 0u);
  hb_subset_input_t* input = sub->input_create_or_fail();
  ASSERT_NE(input, nullptr);
  sub->set_add(sub->input_glyph_set(input), 0);
  sub->input_destroy(input);

  hb->buffer_destroy(buf);
  hb->font_destroy(font);
  hb->face_destroy(face);
}

TEST(HarfbuzzLoad, ReportsTheMissingLibraryOrFunction) {
  struct Case {
    bool subset;
    std::initializer_list<const char*> names;
    std::string error;
  };
  const Case cases[] = {
      {false, {"libloom-absent.so.0", "libloom-absent.so"}, "libloom-absent.so.0 could not be loaded: "},
      {false, {}, "(no library named) could not be loaded"},
      {false, {"libc.so.6"}, "libc.so.6 has no function hb_blob_create"},
      {true, {"libloom-absent.so.0"}, "libloom-absent.so.0 could not be loaded: "},
      // The shaper alone has the shared functions but not the subsetter's.
      {true, {"libharfbuzz.so.0"}, "libharfbuzz.so.0 has no function hb_subset_input_create_or_fail"},
  };
  for (const auto& c : cases) {
    std::string error = "(loaded)";
    if (c.subset) {
      if (auto r = loom::harfbuzz::load_subset_api(c.names); !r) error = r.error();
    } else {
      if (auto r = loom::harfbuzz::load_api(c.names); !r) error = r.error();
    }
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  }
  EXPECT_TRUE(loom::harfbuzz::load_api(loom::harfbuzz::SHAPER_LIBRARIES).has_value());
}

}  // namespace
