// The hand-made value forms of the model's JSON (colours, fills, dashes, single characters);
// records are read and written by the record engine from their tables.
#include <array>
#include <string>

#include "loom/base/utf8.hpp"
#include "loom/json/value.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace loom::wordmodel {

// The tagged object form of a fill (its alternatives live in this namespace, so its
// description must too).
using FillTagged = std::variant<FillSolid, Gradient>;
inline constexpr js::Alt fill_tagged_alts[] = {js::alt<FillTagged, 0>("solid"), js::alt<FillTagged, 1>("gradient")};
constexpr js::UnionDesc json_union(const FillTagged*) {
  return js::internal<FillTagged>("Tagged", "type", fill_tagged_alts);
}

namespace {
constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";

JsonKind kind_of(js::Kind k) {
  switch (k) {
    case js::Kind::null: return JsonKind::null;
    case js::Kind::boolean: return JsonKind::boolean;
    case js::Kind::unsigned_:
    case js::Kind::signed_:
    case js::Kind::floating: return JsonKind::number;
    case js::Kind::string: return JsonKind::string;
    case js::Kind::array: return JsonKind::array;
    case js::Kind::object: return JsonKind::object;
  }
  return JsonKind::null;
}

// "Auto" or {"Rgb":[r,g,b]}: the two written forms of a colour.
struct ColorAutoForm {};
struct ColorRgbForm {
  Rgb rgb;
};
using ColorWritten = std::variant<ColorAutoForm, ColorRgbForm>;
inline constexpr js::Alt color_written_alts[] = {js::alt<ColorWritten, 0>("Auto"),
                                                 js::newtype_alt<ColorWritten, 1, &ColorRgbForm::rgb>("Rgb")};

struct AnyRgb {
  Rgb rgb;
};
struct AnyTagged {
  FillTagged tagged;
};
using AnyForm = std::variant<AnyRgb, AnyTagged>;

constexpr js::UnionDesc json_union(const ColorWritten*) {
  return js::external<ColorWritten>("Written", color_written_alts);
}
inline constexpr js::Alt any_form_alts[] = {js::newtype_alt<AnyForm, 0, &AnyRgb::rgb>("Rgb"),
                                            js::newtype_alt<AnyForm, 1, &AnyTagged::tagged>("Tagged")};
constexpr js::UnionDesc json_union(const AnyForm*) { return js::untagged<AnyForm>("AnyForm", any_form_alts); }
}  // namespace

JsonKind peek_kind(js::In& in) {
  switch (in.src()) {
    case js::In::Src::text: {
      int c = in.reader()->peek();
      switch (c) {
        case -1: return JsonKind::end;
        case 'n': return JsonKind::null;
        case 't':
        case 'f': return JsonKind::boolean;
        case '"': return JsonKind::string;
        case '[': return JsonKind::array;
        case '{': return JsonKind::object;
        default: return JsonKind::number;
      }
    }
    case js::In::Src::buffered: return kind_of(in.value()->kind());
    case js::In::Src::tree: return kind_of(in.tree_node()->kind());
  }
  return JsonKind::null;
}

bool RgbCodec::read(js::In& in, Rgb& v) {
  JsonKind k = peek_kind(in);
  if (k == JsonKind::array) {
    std::array<uint8_t, 3> a{};
    if (!js::Codec<std::array<uint8_t, 3>>::read(in, a)) return false;
    v = Rgb{a[0], a[1], a[2]};
    return true;
  }
  if (k == JsonKind::string) {
    std::string s;
    if (!js::read_string(in, s)) return false;
    if (auto rgb = parse_hex_rgb(s)) {
      v = *rgb;
      return true;
    }
    return in.fail(js::invalid_value(js::Found::string(s), kRgbExpected));
  }
  return js::fail_invalid_type(in, kRgbExpected);
}

void RgbCodec::write(js::Writer& w, const Rgb& v) {
  w.begin_array();
  w.unsigned_int(v.r);
  w.unsigned_int(v.g);
  w.unsigned_int(v.b);
  w.end_array();
}

bool ColorCodec::read(js::In& in, Color& v) {
  JsonKind k = peek_kind(in);
  if (k == JsonKind::string) {
    std::string s;
    if (!js::read_string(in, s)) return false;
    if (auto c = wordmodel_color_from_text(s)) {
      v = *c;
      return true;
    }
    return in.fail(js::invalid_value(js::Found::string(s), kColorExpected));
  }
  if (k == JsonKind::object) {
    ColorWritten w;
    if (!js::Codec<ColorWritten>::read(in, w)) return false;
    if (auto* rgb = std::get_if<ColorRgbForm>(&w))
      v = Color::of(rgb->rgb);
    else
      v = Color::automatic();
    return true;
  }
  return js::fail_invalid_type(in, "string or map");
}

void ColorCodec::write(js::Writer& w, const Color& v) {
  if (v.is_auto()) {
    w.string("Auto");
    return;
  }
  w.begin_object();
  w.key("Rgb");
  RgbCodec::write(w, *v.rgb);
  w.end_object();
}

bool CharCodec::read(js::In& in, char32_t& v) {
  std::string s;
  if (!js::read_string(in, s)) return false;
  std::size_t i = 0;
  char32_t c = s.empty() ? 0 : utf8::decode(s, i);
  if (s.empty() || i != s.size()) return in.fail(js::invalid_value(js::Found::string(s), "a character"));
  v = c;
  return true;
}
void CharCodec::write(js::Writer& w, char32_t v) {
  std::string s;
  utf8::append(s, v);
  w.string(s);
}

bool FillCodec::read(js::In& in, Fill& v) {
  AnyForm any;
  if (!js::Codec<AnyForm>::read(in, any)) return false;
  if (auto* rgb = std::get_if<AnyRgb>(&any)) {
    v = Fill::solid(rgb->rgb, 0);
    return true;
  }
  auto& tagged = std::get<AnyTagged>(any).tagged;
  if (auto* s = std::get_if<FillSolid>(&tagged))
    v = Fill{*s};
  else
    v = Fill::gradient(std::move(std::get<Gradient>(tagged)));
  return true;
}

void FillCodec::write(js::Writer& w, const Fill& v) {
  if (const FillSolid* s = v.as_solid()) {
    if (s->transparency == 0) {
      RgbCodec::write(w, s->color);
      return;
    }
    w.begin_object();
    w.key("type");
    w.string("solid");
    w.key("color");
    RgbCodec::write(w, s->color);
    w.key("transparency");
    w.f32(s->transparency);
    w.end_object();
    return;
  }
  // The gradient object: the tag, then the gradient's own members.
  const Gradient& g = *v.as_gradient();
  w.begin_object();
  w.key("type");
  w.string("gradient");
  for (const js::Field& f : gradient_json) {
    if (f.omit && f.omit(&g)) continue;
    w.key(f.key);
    f.write(&g, w);
  }
  w.end_object();
}

bool LineDashCodec::read(js::In& in, LineDash& v) {
  if (peek_kind(in) == JsonKind::object) {
    struct Custom {
      std::vector<std::pair<uint32_t, uint32_t>> custom;
    };
    static constexpr js::Field custom_json[] = {js::field<&Custom::custom>("custom", js::req)};
    Custom c;
    if (!js::read_record(in, &c, js::record("LineDash", custom_json))) return false;
    v = LineDash{DashKind::Solid, std::move(c.custom)};
    return true;
  }
  DashKind k{};
  if (!js::Codec<DashKind>::read(in, k)) return false;
  v = LineDash{k, {}};
  return true;
}

void LineDashCodec::write(js::Writer& w, const LineDash& v) {
  if (v.custom.empty()) {
    js::Codec<DashKind>::write(w, v.kind);
    return;
  }
  w.begin_object();
  w.key("custom");
  js::Codec<std::vector<std::pair<uint32_t, uint32_t>>>::write(w, v.custom);
  w.end_object();
}

namespace {

// Documents repeat a few run formats. While a block list is read from text, the properties
// objects read for runs and marks are remembered with the text they were read from, and a later
// object of the same text shares the record instead of being read again: the same text always
// reads to the same record, so only time and memory change.
class FormatSharing {
 public:
  // Active for the outermost block list read from `in`'s text; nested lists use the outer one.
  explicit FormatSharing(const js::In& in) : outer_(current_) {
    if (in.src() == js::In::Src::text && !(outer_ && outer_->reader_ == in.reader())) {
      reader_ = in.reader();
      current_ = this;
    }
  }
  ~FormatSharing() { current_ = outer_; }
  FormatSharing(const FormatSharing&) = delete;
  FormatSharing& operator=(const FormatSharing&) = delete;

  // The sharing that covers `in`, or null.
  static FormatSharing* over(const js::In& in) {
    FormatSharing* s = current_;
    return s && in.src() == js::In::Src::text && in.reader() == s->reader_ ? s : nullptr;
  }

  bool read(js::In& in, Shared<CharProps>& v) {
    js::Reader& r = *in.reader();
    r.peek();
    const std::size_t at = r.offset();
    const uint32_t depth = r.depth();
    const bool emulating = in.emulating();  // the flavour decides how floats convert
    if (r.skip(emulating)) {
      std::string_view text = r.text().substr(at, r.offset() - at);
      for (const Entry& e : recent_) {
        if (e.size == text.size() && e.emulating == emulating && r.text().compare(e.at, e.size, text) == 0) {
          v = e.props;
          return true;
        }
      }
    }
    r.rewind(at, depth);  // read it properly, with the errors of a read
    CharProps p;
    if (!js::Codec<CharProps>::read(in, p)) return false;
    v = std::move(p);
    recent_[next_] = Entry{at, r.offset() - at, emulating, v};
    next_ = (next_ + 1) % recent_.size();
    return true;
  }

 private:
  struct Entry {
    std::size_t at = 0, size = 0;  // the text read, in the reader's input (size 0: unused)
    bool emulating = false;
    Shared<CharProps> props;
  };

  static thread_local FormatSharing* current_;
  FormatSharing* outer_;
  const js::Reader* reader_ = nullptr;
  std::array<Entry, 8> recent_{};
  std::size_t next_ = 0;
};
thread_local FormatSharing* FormatSharing::current_ = nullptr;

}  // namespace

bool SharedCharPropsCodec::read(js::In& in, Shared<CharProps>& v) {
  if (FormatSharing* sharing = FormatSharing::over(in)) return sharing->read(in, v);
  return js::SharedCodec<CharProps>::read(in, v);
}

}  // namespace loom::wordmodel

namespace loom::json {
bool Codec<loom::wordmodel::BlockList>::read(In& in, loom::wordmodel::BlockList& v) {
  using loom::wordmodel::BlockRef;
  loom::wordmodel::FormatSharing sharing(in);
  // Each block is read in place inside its new shared allocation (sole holder: no copy).
  auto add = [](In& e, std::vector<BlockRef>& blocks) {
    return loom::wordmodel::BlockCodec::read(e, blocks.emplace_back(BlockRef::make()).make_mut());
  };
  return read_buffered_list<BlockRef>(in, "a sequence", add,
                                      [&](std::vector<BlockRef>& blocks) { v.assign(blocks); });
}
}  // namespace loom::json
