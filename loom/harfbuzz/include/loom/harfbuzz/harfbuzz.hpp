#pragma once
// HarfBuzz, loaded on first use: the one way every component reaches the text shaper and the
// font subsetter.
//
// Debian ships HarfBuzz as a shared library only, and it brings glib along (2-3 ms at every
// start). Nothing links it: the program is compiled against HarfBuzz's headers for the types,
// and the functions it calls are resolved with dlopen/dlsym the first time a caller asks for
// them, once per process and safely from any thread. A command that shapes no text never loads
// it, and the subsetter (libharfbuzz-subset) is loaded only when a font is subset.
//
// When a library or one of its functions is missing, the table is absent: callers answer
// "nothing" (no plan, no shaped glyphs, no subset) and fall back as they do for a font the shaper
// cannot use, and one warning goes to the log sink for the process. A call through the table
// costs one indirect call, the same as the dynamic linker's own.

#include <initializer_list>
#include <string>

#include <hb-subset.h>
#include <hb.h>

#include <loom/base/result.hpp>

namespace loom::harfbuzz {

// The shaper's functions the project calls, named after HarfBuzz's without the "hb_" prefix.
struct Api {
  decltype(&hb_blob_create) blob_create = nullptr;
  decltype(&hb_blob_destroy) blob_destroy = nullptr;
  decltype(&hb_face_create) face_create = nullptr;
  decltype(&hb_face_destroy) face_destroy = nullptr;
  decltype(&hb_font_create) font_create = nullptr;
  decltype(&hb_font_destroy) font_destroy = nullptr;
  decltype(&hb_font_set_var_coords_normalized) font_set_var_coords_normalized = nullptr;
  decltype(&hb_buffer_create) buffer_create = nullptr;
  decltype(&hb_buffer_destroy) buffer_destroy = nullptr;
  decltype(&hb_buffer_clear_contents) buffer_clear_contents = nullptr;
  decltype(&hb_buffer_add_codepoints) buffer_add_codepoints = nullptr;
  decltype(&hb_buffer_guess_segment_properties) buffer_guess_segment_properties = nullptr;
  decltype(&hb_buffer_set_direction) buffer_set_direction = nullptr;
  decltype(&hb_buffer_allocation_successful) buffer_allocation_successful = nullptr;
  decltype(&hb_buffer_get_glyph_infos) buffer_get_glyph_infos = nullptr;
  decltype(&hb_buffer_get_glyph_positions) buffer_get_glyph_positions = nullptr;
  decltype(&hb_shape_full) shape_full = nullptr;
  decltype(&hb_shape_plan_create2) shape_plan_create2 = nullptr;
  decltype(&hb_shape_plan_destroy) shape_plan_destroy = nullptr;
  decltype(&hb_script_from_string) script_from_string = nullptr;
  decltype(&hb_language_from_string) language_from_string = nullptr;
};

// The subsetter's functions, with the few shaper functions only subsetting needs.
struct SubsetApi {
  decltype(&hb_blob_get_data) blob_get_data = nullptr;
  decltype(&hb_face_reference_blob) face_reference_blob = nullptr;
  decltype(&hb_face_get_glyph_count) face_get_glyph_count = nullptr;
  decltype(&hb_set_add) set_add = nullptr;
  decltype(&hb_map_get) map_get = nullptr;
  decltype(&hb_subset_input_create_or_fail) input_create_or_fail = nullptr;
  decltype(&hb_subset_input_destroy) input_destroy = nullptr;
  decltype(&hb_subset_input_glyph_set) input_glyph_set = nullptr;
  decltype(&hb_subset_input_set) input_set = nullptr;
  decltype(&hb_subset_input_set_flags) input_set_flags = nullptr;
  decltype(&hb_subset_input_pin_axis_location) input_pin_axis_location = nullptr;
  decltype(&hb_subset_plan_create_or_fail) plan_create_or_fail = nullptr;
  decltype(&hb_subset_plan_execute_or_fail) plan_execute_or_fail = nullptr;
  decltype(&hb_subset_plan_destroy) plan_destroy = nullptr;
  decltype(&hb_subset_plan_old_to_new_glyph_mapping) plan_old_to_new_glyph_mapping = nullptr;
};

// The shaper library's names, in the order they are tried.
inline constexpr std::initializer_list<const char*> SHAPER_LIBRARIES = {"libharfbuzz.so.0", "libharfbuzz.so"};
inline constexpr std::initializer_list<const char*> SUBSET_LIBRARIES = {"libharfbuzz-subset.so.0",
                                                                       "libharfbuzz-subset.so"};

// The shaper's table, loaded on the first call; nullptr when HarfBuzz cannot be loaded (warned
// once under the target "loom_harfbuzz::load").
const Api* api();
// The subsetter's table, loaded on the first call (with the shaper's); nullptr when either
// cannot be loaded (warned once likewise).
const SubsetApi* subset_api();

// Loads a table from the first of `names` that opens. The error says which library failed to
// load or which function it lacks. api() and subset_api() call these once with the names above.
loom::Result<Api, std::string> load_api(std::initializer_list<const char*> names);
loom::Result<SubsetApi, std::string> load_subset_api(std::initializer_list<const char*> names);

}  // namespace loom::harfbuzz
