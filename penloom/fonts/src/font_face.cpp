#include <penloom/fonts/font_face.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <loom/base/ascii.hpp>
#include <loom/base/panic.hpp>
#include <penloom/fonts/names.hpp>

#include "compiled_fonts.hpp"
#include "face_tables.hpp"
#include "freetype_engine.hpp"
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_MULTIPLE_MASTERS_H
#include "sfnt.hpp"

namespace penloom::fonts {

using namespace sfnt;

namespace {

std::atomic<uint32_t> g_next_face_id{1};

// How long one glyph may take to hint before it counts as slow.
constexpr auto kHintBudget = std::chrono::milliseconds(50);
// A hinting program asking for more than these is not run.
constexpr uint16_t kMaxTwilightPoints = 1024;
constexpr uint16_t kMaxStackElements = 4096;

}  // namespace

// ---- the recorder ----

bool OutlineRecorder::admit() {
  if (remaining == 0 || overflowed) {
    overflowed = true;
    return false;
  }
  if (remaining != UINT64_MAX) --remaining;
  return true;
}
void OutlineRecorder::move_to(float x, float y) {
  if (admit()) path.elements.push_back({PathVerb::MoveTo, {x, -double(y)}});
}
void OutlineRecorder::line_to(float x, float y) {
  if (admit()) path.elements.push_back({PathVerb::LineTo, {x, -double(y)}});
}
void OutlineRecorder::quad_to(float cx, float cy, float x, float y) {
  if (admit()) path.elements.push_back({PathVerb::QuadTo, {cx, -double(cy), x, -double(y)}});
}
void OutlineRecorder::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (admit()) path.elements.push_back({PathVerb::CurveTo, {c1x, -double(c1y), c2x, -double(c2y), x, -double(y)}});
}
void OutlineRecorder::close() {
  if (admit()) path.elements.push_back({PathVerb::Close, {}});
}

// ---- FreeType handles ----

namespace detail {

FT_Library freetype_library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) loom::panic("the font outline reader starts");
    return lib;
  }();
  return library;
}

std::mutex& freetype_library_mutex() {
  static std::mutex m;
  return m;
}

FaceEngine::~FaceEngine() {
  std::lock_guard lock(freetype_library_mutex());
  for (FT_Face f : idle) FT_Done_Face(f);
}

FT_Face FaceEngine::open_handle() const {
  FT_Face handle = nullptr;
  {
    std::lock_guard lock(freetype_library_mutex());
    const auto& bytes = face->data().bytes;
    if (FT_New_Memory_Face(freetype_library(), bytes.data(), FT_Long(bytes.size()), FT_Long(face->face_index()),
                           &handle) != 0)
      return nullptr;
  }
  if (!face->variations().empty() && FT_HAS_MULTIPLE_MASTERS(handle)) {
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(handle, &mm) == 0) {
      std::vector<FT_Fixed> design(mm->num_axis);
      for (FT_UInt a = 0; a < mm->num_axis; ++a) {
        design[a] = mm->axis[a].def;
        for (const auto& v : face->variations())
          if (FT_ULong(tag_of(std::string_view(v.tag.data(), 4))) == mm->axis[a].tag) {
            design[a] = FT_Fixed(std::lround(double(v.value) * 65536.0));
            break;
          }
      }
      FT_Set_Var_Design_Coordinates(handle, mm->num_axis, design.data());
      FT_Done_MM_Var(freetype_library(), mm);
    }
  }
  return handle;
}

FaceEngine::Lease::~Lease() {
  if (!handle_) return;
  std::lock_guard lock(engine_.mutex);
  engine_.idle.push_back(handle_);
}

FaceEngine::Lease FaceEngine::lease() {
  {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      FT_Face f = idle.back();
      idle.pop_back();
      return Lease(*this, f);
    }
  }
  return Lease(*this, open_handle());
}

HintingEngine::~HintingEngine() {
  if (!handle) return;
  std::lock_guard lock(freetype_library_mutex());
  FT_Done_Face(handle);
}

}  // namespace detail

HintingInstance::HintingInstance(std::unique_ptr<detail::HintingEngine> engine) : engine_(std::move(engine)) {}
HintingInstance::~HintingInstance() = default;

// ---- building ----

FontFace::FontFace(BuildKey) {}
FontFace::~FontFace() = default;

std::optional<FaceRef> FontFace::create(FontData data, uint32_t face_index, std::string family, std::string style,
                                        std::string legacy_family, std::vector<AliasName> aliases,
                                        std::vector<Variation> variations) {
  auto view = sfnt::open(data.bytes, face_index);
  if (!view) return std::nullopt;
  FaceRef ref = FaceRef::make(BuildKey{});
  FontFace& f = const_cast<FontFace&>(*ref);
  f.tables_ = std::make_unique<Tables>();
  f.tables_->view = std::move(*view);
  f.tables_->cmap = choose_cmap(f.tables_->view.table(tag("cmap")));
  f.data_ = std::move(data);
  f.face_index_ = face_index;
  f.family_ = std::move(family);
  f.style_ = style.empty() ? std::string("Regular") : std::move(style);
  f.legacy_family_ = std::move(legacy_family);
  f.aliases_ = std::move(aliases);
  f.variations_ = std::move(variations);

  const FontView& v = f.tables_->view;
  Bytes head = v.table(tag("head")), hhea = v.table(tag("hhea")), os2 = v.table(tag("OS/2"));
  f.coords_ = normalize_coords(v.table(tag("fvar")), v.table(tag("avar")), f.variations_);
  uint16_t upem = u16(head, 18);
  f.units_per_em_ = upem == 0 ? 1.0 : double(upem);

  // Line metrics as the font declares them: typographic when it asks for them, else hhea.
  uint16_t fs_selection = os2.size() >= 64 ? u16(os2, 62) : 0;
  double asc = i16(hhea, 4), desc = i16(hhea, 6);
  if (os2.size() >= 78 && ((fs_selection & 0x80) || (asc == 0 && desc == 0))) {
    asc = i16(os2, 68);
    desc = i16(os2, 70);
  }
  if (asc == 0 && desc == 0 && os2.size() >= 78) {
    asc = u16(os2, 74);
    desc = -double(u16(os2, 76));
  }
  f.ascent_ = asc;
  f.descent_ = -desc;
  double cap = os2.size() >= 90 && u16(os2, 0) >= 2 ? i16(os2, 88) : 0;
  double xh = os2.size() >= 88 && u16(os2, 0) >= 2 ? i16(os2, 86) : 0;
  f.cap_height_ = cap > 0 ? cap : 0.72 * f.ascent_;
  f.x_height_ = xh > 0 ? xh : 0.5 * f.ascent_;

  // Weight and slope.
  auto setting = [&](const char* t) -> const Variation* {
    for (const auto& s : f.variations_)
      if (std::string_view(s.tag.data(), 4) == std::string_view(t, 4)) return &s;
    return nullptr;
  };
  if (const Variation* w = setting("wght")) {
    f.weight_ = w->value;
  } else if (!f.variations_.empty()) {
    f.weight_ = style_text_weight(f.style_);
  } else {
    float w = os2.size() >= 6 ? float(u16(os2, 4)) : 400.0f;
    if (w == 0) w = 400;
    if (w < 600) {
      std::string_view lf = f.legacy_family_;
      while (!lf.empty() && lf.back() == ' ') lf.remove_suffix(1);
      size_t sp = lf.rfind(' ');
      std::string last(sp == std::string_view::npos ? lf : lf.substr(sp + 1));
      for (char& c : last) c = loom::ascii_lower(c);
      if (last == "extrabold" || last == "ultrabold") w = 800;
      else if (last == "black" || last == "heavy") w = 900;
    }
    f.weight_ = w;
  }
  bool style_italic = os2.size() >= 64 ? (fs_selection & 0x201) != 0 : (u16(head, 44) & 2) != 0;
  if (const Variation* it = setting("ital")) f.italic_ = it->value >= 0.5f;
  else if (const Variation* sl = setting("slnt")) f.italic_ = std::fabs(sl->value) > 0.1f;
  else if (!style_italic) f.italic_ = style_text_is_italic(f.style_);
  else f.italic_ = true;

  f.id_ = g_next_face_id.fetch_add(1);

  if (f.variations_.empty()) {
    auto names = read_name_table(v.table(tag("name")));
    f.full_name_ = name_by_ids(names, {4});
    f.postscript_name_ = name_by_ids(names, {6});
  }
  if (f.is_cjk()) {
    f.average_width_ = 0.5 * f.units_per_em_;
  } else {
    double avg = os2.size() >= 78 ? double(i16(os2, 2)) : 0;
    f.average_width_ = (avg > 0 && std::isnormal(avg)) ? avg : 0.5 * f.units_per_em_;
  }
  f.average_width_ = std::min(f.average_width_, f.units_per_em_);
  f.engine_ = std::make_unique<detail::FaceEngine>();
  f.engine_->face = &f;
  return ref;
}

std::optional<FaceRef> FontFace::from_data(FontData data, uint32_t face_index) {
  auto view = sfnt::open(data.bytes, face_index);
  if (!view) return std::nullopt;
  FaceNames n = face_names(*view);
  if (!n.family) return std::nullopt;
  return create(std::move(data), face_index, *n.family, n.style, n.legacy, std::move(n.aliases), {});
}

// ---- queries ----

bool FontFace::readable() const { return engine_->lease().get() != nullptr; }

bool FontFace::answers_to_family(std::string_view name) const {
  return loom::ascii_iequals(name, family_) || loom::ascii_iequals(name, legacy_family_) ||
         (full_name_ && loom::ascii_iequals(name, *full_name_)) || (postscript_name_ && loom::ascii_iequals(name, *postscript_name_));
}

std::span<const uint8_t> FontFace::table(std::string_view t) const { return tables_->view.table(tag_of(t)); }

void FontFace::build_coverage() const {
  std::call_once(coverage_once_, [this] {
    auto bits = std::make_unique<uint64_t[]>(1024);
    std::fill_n(bits.get(), 1024, 0);
    if (tables_->cmap.table.size() >= 4) {
      cmap_for_each(tables_->cmap, [&](uint32_t c, uint32_t g) {
        if (g != 0 && c <= 0xFFFF) bits[c >> 6] |= uint64_t(1) << (c & 63);
        return true;
      });
    }
    coverage_ = std::move(bits);
  });
}

bool FontFace::has_char(uint32_t c) const {
  if (c <= 0xFFFF) {
    build_coverage();
    return (coverage_[c >> 6] >> (c & 63)) & 1;
  }
  if (tables_->cmap.table.size() < 4) return false;
  return cmap_lookup(tables_->cmap, c) != 0;
}

uint32_t FontFace::glyph_index(uint32_t c) const {
  if (tables_->cmap.table.size() < 4) return 0;
  return cmap_lookup(tables_->cmap, c);
}

double FontFace::glyph_advance(uint32_t glyph) const {
  auto lease = engine_->lease();
  if (!lease.get() || glyph >= uint32_t(lease.get()->num_glyphs)) return units_per_em_ / 2;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(lease.get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) return units_per_em_ / 2;
  return double(advance);
}

struct AdvanceMeasurer::Impl {
  detail::FaceEngine::Lease lease;
  double half_em;
  Impl(detail::FaceEngine& engine, double half) : lease(engine.lease()), half_em(half) {}
};
AdvanceMeasurer::AdvanceMeasurer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AdvanceMeasurer::AdvanceMeasurer(AdvanceMeasurer&&) noexcept = default;
AdvanceMeasurer::~AdvanceMeasurer() = default;

double AdvanceMeasurer::advance(uint32_t glyph) const {
  FT_Face handle = impl_->lease.get();
  if (!handle || glyph >= uint32_t(handle->num_glyphs)) return impl_->half_em;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) return impl_->half_em;
  return double(advance);
}

AdvanceMeasurer FontFace::advance_measurer() const {
  return AdvanceMeasurer(std::make_unique<AdvanceMeasurer::Impl>(*engine_, units_per_em_ / 2));
}

std::vector<std::pair<uint32_t, uint32_t>> FontFace::char_map() const {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (tables_->cmap.table.size() < 4) return out;
  cmap_for_each(tables_->cmap, [&](uint32_t c, uint32_t g) {
    if (g != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) out.emplace_back(c, g);
    return true;
  });
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
  out.erase(std::unique(out.begin(), out.end(), [](auto& a, auto& b) { return a.first == b.first; }), out.end());
  return out;
}

bool FontFace::has_gsub() const { return tables_->view.table(tag("GSUB")).size() >= 10; }

bool FontFace::has_color_tables() const {
  const auto& v = tables_->view;
  return v.record(tag("COLR")) || v.record(tag("sbix")) || v.record(tag("CBDT"));
}

bool FontFace::is_cjk() const {
  Bytes os2 = tables_->view.table(tag("OS/2"));
  if (os2.size() >= 82 && u16(os2, 0) != 0) {
    uint32_t pages = u32(os2, 78);
    if (pages != 0) return (pages & (0x1Fu << 17)) != 0;
  }
  return glyph_index(0x4E2D) && glyph_index(0x56FD) && glyph_index(0x65E5);
}

bool FontFace::is_serif() const {
  int8_t known = serif_class_.load(std::memory_order_relaxed);
  if (known >= 0) return known == 1;
  bool serif = [&] {
    if (auto by_name = family_name_serif_class(family_)) return *by_name;
    Bytes os2 = tables_->view.table(tag("OS/2"));
    if (os2.size() < 78) return false;
    uint8_t cls = u8(os2, 30);
    if (cls == 7 || (cls >= 1 && cls <= 5)) return true;
    if (cls == 8) return false;
    return u8(os2, 32) == 2 && u8(os2, 33) >= 2 && u8(os2, 33) <= 10;
  }();
  serif_class_.store(serif ? 1 : 0, std::memory_order_relaxed);
  return serif;
}

// ---- outlines ----

namespace {

struct DecomposeState {
  OutlineRecorder* rec;
  double scale;
  bool open = false;
};

int ft_move(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  if (s->open) s->rec->close();
  s->open = true;
  s->rec->move_to(float(to->x * s->scale), float(to->y * s->scale));
  return 0;
}
int ft_line(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->rec->line_to(float(to->x * s->scale), float(to->y * s->scale));
  return 0;
}
int ft_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->rec->quad_to(float(c->x * s->scale), float(c->y * s->scale), float(to->x * s->scale), float(to->y * s->scale));
  return 0;
}
int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->rec->curve_to(float(c1->x * s->scale), float(c1->y * s->scale), float(c2->x * s->scale), float(c2->y * s->scale),
                   float(to->x * s->scale), float(to->y * s->scale));
  return 0;
}

// Draws the loaded glyph of `handle` into a recorder; false on a drawing error.
bool decompose(FT_Face handle, double scale, OutlineRecorder& rec) {
  if (handle->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  static const FT_Outline_Funcs funcs = {ft_move, ft_line, ft_conic, ft_cubic, 0, 0};
  DecomposeState state{&rec, scale};
  if (FT_Outline_Decompose(&handle->glyph->outline, &funcs, &state) != 0) return false;
  if (state.open) rec.close();
  return true;
}

// Whether the face's outlines carry their own hinting program and it stays within our limits.
bool wants_own_hinting(const FontFace& face) {
  if (face.table("glyf").empty()) return false;
  if (face.table("fpgm").empty() && face.table("prep").empty()) return false;
  return true;
}

bool hinting_program_within_limits(const FontFace& face) {
  Bytes maxp = face.table("maxp");
  if (maxp.size() < 6) return false;
  uint16_t twilight = 0, stack = 0;
  if (u16(maxp, 0) == 1) {
    twilight = maxp.size() >= 18 ? u16(maxp, 16) : 0;
    stack = maxp.size() >= 26 ? u16(maxp, 24) : 0;
  }
  return twilight <= kMaxTwilightPoints && stack <= kMaxStackElements;
}

std::unique_ptr<detail::HintingEngine> make_hinting_engine(const FontFace& face, detail::FaceEngine& pool,
                                                           float pixel_size, bool own_instructions) {
  auto engine = std::make_unique<detail::HintingEngine>();
  engine->handle = pool.open_handle();
  if (!engine->handle) return nullptr;
  FT_F26Dot6 size = FT_F26Dot6(std::lround(double(pixel_size) * 64.0));
  if (FT_Set_Char_Size(engine->handle, size, size, 72, 72) != 0) return nullptr;
  engine->load_flags = FT_LOAD_NO_BITMAP | (own_instructions ? FT_LOAD_NO_AUTOHINT : FT_LOAD_FORCE_AUTOHINT);
  (void)face;
  return engine;
}

}  // namespace

GlyphPath FontFace::glyph_outline(uint32_t glyph, uint64_t budget) const {
  OutlineRecorder rec;
  rec.remaining = budget;
  // The face's own hinting program, run at one pixel per font unit, keeps coordinates in font units.
  std::call_once(tables_->hinting_once, [this] {
    if (wants_own_hinting(*this) && hinting_program_within_limits(*this)) {
      auto engine = make_hinting_engine(*this, *engine_, float(units_per_em_), true);
      if (engine) tables_->hinting = std::make_unique<HintingInstance>(std::move(engine));
    }
  });
  bool hinted = tables_->hinting && !hinting_disabled_.load();
  if (hinted) {
    auto& engine = tables_->hinting->engine();
    auto start = std::chrono::steady_clock::now();
    bool ok;
    {
      std::lock_guard lock(engine.mutex);
      ok = glyph < uint32_t(engine.handle->num_glyphs) && FT_Load_Glyph(engine.handle, glyph, engine.load_flags) == 0 &&
           decompose(engine.handle, 1.0 / 64.0, rec);
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    uint32_t count = hinted_glyphs_.fetch_add(1) + 1;
    if (elapsed > kHintBudget) {
      uint32_t slow = slow_hinted_glyphs_.fetch_add(1) + 1;
      if (slow >= 3 && (uint64_t(slow) * 16 >= count || slow > 268'435'455)) hinting_disabled_.store(true);
    }
    if (!hinting_disabled_.load()) return ok ? std::move(rec.path) : GlyphPath{};
    rec = OutlineRecorder{};
    rec.remaining = budget;
  }
  auto lease = engine_->lease();
  FT_Face handle = lease.get();
  if (!handle || glyph >= uint32_t(handle->num_glyphs)) return {};
  if (FT_Load_Glyph(handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  if (!decompose(handle, 1.0, rec)) return {};
  return std::move(rec.path);
}

std::optional<loom::Arc<HintingInstance>> FontFace::hinting_instance_at(float pixel_size) const {
  if (!(pixel_size > 0) || !std::isfinite(pixel_size)) return std::nullopt;
  auto engine = make_hinting_engine(*this, *engine_, pixel_size, wants_own_hinting(*this));
  if (!engine) return std::nullopt;
  return loom::Arc<HintingInstance>::make(std::move(engine));
}

std::optional<GlyphPath> FontFace::draw_hinted(uint32_t glyph, const HintingInstance& instance) const {
  auto& engine = instance.engine();
  OutlineRecorder rec;
  std::lock_guard lock(engine.mutex);
  if (glyph >= uint32_t(engine.handle->num_glyphs)) return std::nullopt;
  if (FT_Load_Glyph(engine.handle, glyph, engine.load_flags) != 0) return std::nullopt;
  if (!decompose(engine.handle, 1.0 / 64.0, rec)) return std::nullopt;
  return std::move(rec.path);
}

FaceRef compiled_in_fallback_face() {
  static FaceRef face = [] {
    auto f = FontFace::create(FontData::compiled_in(compiled_font_bytes(0)), 0, "Source Sans 3", "Regular",
                              "Source Sans 3", {}, {});
    if (!f) loom::panic("the compiled-in Source Sans 3 Regular parses");
    return *f;
  }();
  return face;
}

}  // namespace penloom::fonts
