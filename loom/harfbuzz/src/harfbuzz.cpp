#include <loom/harfbuzz/harfbuzz.hpp>

#include <loom/base/log.hpp>
#include <loom/base/shared_library.hpp>

namespace loom::harfbuzz {

namespace {

constexpr std::string_view LOG_TARGET = "loom_harfbuzz::load";

// Resolves functions into a table and remembers the first one the library lacks.
struct Resolver {
  void* lib;
  const char* missing = nullptr;
  template <class Fn>
  void operator()(Fn& fn, const char* name) {
    if (!loom::load_symbol(lib, fn, name) && !missing) missing = name;
  }
};

// The library named first stands for the set in messages.
std::string library_name(std::initializer_list<const char*> names) {
  return names.size() ? std::string(*names.begin()) : std::string("(no library named)");
}

loom::Result<void*, std::string> open(std::initializer_list<const char*> names) {
  void* lib = loom::open_first_library(names);
  if (!lib) {
    std::string why = loom::last_library_error();
    return loom::fail(library_name(names) + " could not be loaded" + (why.empty() ? "" : ": " + why));
  }
  return lib;
}

loom::Result<void, std::string> complete(const Resolver& r, std::initializer_list<const char*> names) {
  if (r.missing) return loom::fail(library_name(names) + " has no function " + r.missing);
  return {};
}

}  // namespace

loom::Result<Api, std::string> load_api(std::initializer_list<const char*> names) {
  auto lib = open(names);
  if (!lib) return loom::fail(lib.error());
  Api a;
  Resolver r{*lib};
  r(a.blob_create, "hb_blob_create");
  r(a.blob_destroy, "hb_blob_destroy");
  r(a.face_create, "hb_face_create");
  r(a.face_destroy, "hb_face_destroy");
  r(a.font_create, "hb_font_create");
  r(a.font_destroy, "hb_font_destroy");
  r(a.font_set_var_coords_normalized, "hb_font_set_var_coords_normalized");
  r(a.buffer_create, "hb_buffer_create");
  r(a.buffer_destroy, "hb_buffer_destroy");
  r(a.buffer_clear_contents, "hb_buffer_clear_contents");
  r(a.buffer_add_codepoints, "hb_buffer_add_codepoints");
  r(a.buffer_guess_segment_properties, "hb_buffer_guess_segment_properties");
  r(a.buffer_set_direction, "hb_buffer_set_direction");
  r(a.buffer_allocation_successful, "hb_buffer_allocation_successful");
  r(a.buffer_get_glyph_infos, "hb_buffer_get_glyph_infos");
  r(a.buffer_get_glyph_positions, "hb_buffer_get_glyph_positions");
  r(a.shape_full, "hb_shape_full");
  r(a.shape_plan_create2, "hb_shape_plan_create2");
  r(a.shape_plan_destroy, "hb_shape_plan_destroy");
  r(a.script_from_string, "hb_script_from_string");
  r(a.language_from_string, "hb_language_from_string");
  if (auto done = complete(r, names); !done) return loom::fail(done.error());
  return a;
}

loom::Result<SubsetApi, std::string> load_subset_api(std::initializer_list<const char*> names) {
  auto lib = open(names);
  if (!lib) return loom::fail(lib.error());
  SubsetApi a;
  // The subsetter links the shaper, so its handle also finds the shaper's functions.
  Resolver r{*lib};
  r(a.blob_get_data, "hb_blob_get_data");
  r(a.face_reference_blob, "hb_face_reference_blob");
  r(a.face_get_glyph_count, "hb_face_get_glyph_count");
  r(a.set_add, "hb_set_add");
  r(a.map_get, "hb_map_get");
  r(a.input_create_or_fail, "hb_subset_input_create_or_fail");
  r(a.input_destroy, "hb_subset_input_destroy");
  r(a.input_glyph_set, "hb_subset_input_glyph_set");
  r(a.input_set, "hb_subset_input_set");
  r(a.input_set_flags, "hb_subset_input_set_flags");
  r(a.input_pin_axis_location, "hb_subset_input_pin_axis_location");
  r(a.plan_create_or_fail, "hb_subset_plan_create_or_fail");
  r(a.plan_execute_or_fail, "hb_subset_plan_execute_or_fail");
  r(a.plan_destroy, "hb_subset_plan_destroy");
  r(a.plan_old_to_new_glyph_mapping, "hb_subset_plan_old_to_new_glyph_mapping");
  if (auto done = complete(r, names); !done) return loom::fail(done.error());
  return a;
}

const Api* api() {
  static const loom::Result<Api, std::string> loaded = [] {
    auto a = load_api(SHAPER_LIBRARIES);
    if (!a) loom::log::warn_once("loom_harfbuzz::shaper", LOG_TARGET,
                                 "text shaping unavailable, glyphs are set from the font's own mapping and advances: " + a.error());
    return a;
  }();
  return loaded ? &*loaded : nullptr;
}

const SubsetApi* subset_api() {
  static const loom::Result<SubsetApi, std::string> loaded = []() -> loom::Result<SubsetApi, std::string> {
    if (!api()) return loom::fail(std::string("the shaper is unavailable"));
    auto a = load_subset_api(SUBSET_LIBRARIES);
    if (!a) loom::log::warn_once("loom_harfbuzz::subset", LOG_TARGET, "font subsetting unavailable: " + a.error());
    return a;
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace loom::harfbuzz
