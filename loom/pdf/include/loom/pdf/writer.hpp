#pragma once
// Our own PDF writer: a document of pages, each with one content stream, and the resources,
// annotations, outline, structure tree and metadata that reference them, serialised as PDF 1.7.
//
// Guarantees:
// - Equal input gives equal bytes. Object numbers follow a fixed order (catalog, page tree,
//   metadata, pages with their content and annotations, then resources in first-use order,
//   outline, structure tree); the file identifier is a hash of the body, never a clock or a
//   random number.
// - Resources are deduplicated by a 128-bit content hash: the same picture, font face or opacity
//   state used on many pages is written once.
// - Streams are compressed independently of each other, so serialisation compresses them on
//   several threads and still writes the same bytes.
// - Fonts are embedded as CID-keyed subsets (hb-subset, loaded with dlopen on the first
//   serialisation that embeds a font) with a ToUnicode map built from the text that each glyph
//   was drawn for; a face that cannot be subset fails the serialisation with an error that names
//   it, and the caller decides whether to draw that face as outlines and write again.
// - Nothing is read from outside input here except font files (through FreeType and the
//   subsetter) and JPEG headers (a bounded marker walk); malformed input gives "no font" or
//   "no image", never a crash.
//
// Coordinates: the caller draws in points with the origin at the top left of the page and y
// growing downwards; the writer flips them into PDF user space once per page.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <loom/base/arc.hpp>
#include <loom/base/result.hpp>

namespace loom::pdf {

// ---- shared resources -------------------------------------------------------------------------

// A 128-bit content hash (MD5 of the resource's defining bytes); the key of deduplication.
using ContentHash = std::array<uint8_t, 16>;
ContentHash content_hash(std::span<const uint8_t> bytes);

struct VariationCoordinate {
  std::array<char, 4> tag{};
  float value = 0;
};

// One face of a font file, read and measured once; shared by every page that draws with it.
class Font {
 public:
  // Reads face `index` of the file; nothing when the data holds no such face.
  static std::optional<Arc<Font>> load(Arc<std::vector<uint8_t>> data, uint32_t index,
                                       std::vector<VariationCoordinate> coordinates);

  const std::string& postscript_name() const { return name_; }
  uint16_t units_per_em() const { return upem_; }
  uint32_t glyph_count() const { return glyph_count_; }
  // Advance of a glyph in font units (0 for a glyph the face does not have).
  uint16_t advance(uint32_t gid) const { return gid < advances_.size() ? advances_[gid] : 0; }
  const ContentHash& identity() const { return identity_; }
  bool cff_outlines() const { return cff_; }

  // Private to the writer.
  const std::vector<uint8_t>& data() const { return *data_; }
  uint32_t index() const { return index_; }
  const std::vector<VariationCoordinate>& coordinates() const { return coords_; }
  int16_t ascent() const { return ascent_; }
  int16_t descent() const { return descent_; }
  int16_t cap_height() const { return cap_height_; }
  std::array<int16_t, 4> bbox() const { return bbox_; }
  float italic_angle() const { return italic_angle_; }
  bool fixed_pitch() const { return fixed_pitch_; }
  bool serif() const { return serif_; }

  Font() = default;

 private:
  Arc<std::vector<uint8_t>> data_ = Arc<std::vector<uint8_t>>::make();
  uint32_t index_ = 0;
  std::vector<VariationCoordinate> coords_;
  std::string name_;
  uint16_t upem_ = 1000;
  uint32_t glyph_count_ = 0;
  std::vector<uint16_t> advances_;
  int16_t ascent_ = 0, descent_ = 0, cap_height_ = 0;
  std::array<int16_t, 4> bbox_{};
  float italic_angle_ = 0;
  bool fixed_pitch_ = false, serif_ = false, cff_ = false;
  ContentHash identity_{};
};

// A picture: JPEG bytes passed through, or 8-bit RGBA pixels written with Flate (alpha as a
// soft mask when any pixel is not opaque).
class Image {
 public:
  // Limits of a picture's side and of the pixels of one image (a JPEG header may lie).
  static constexpr uint32_t MAX_SIDE = 65535;
  static constexpr uint64_t MAX_PIXELS = 400'000'000;

  // Nothing when the bytes are not a baseline or progressive JPEG with 1, 3 or 4 components.
  static std::optional<Arc<Image>> jpeg(std::vector<uint8_t> bytes);
  // Nothing when the sizes are 0, too large, or disagree with the pixel count.
  static std::optional<Arc<Image>> rgba(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  const ContentHash& identity() const { return identity_; }

  enum class Kind : uint8_t { Jpeg, Rgba };
  Kind kind() const { return kind_; }
  uint8_t components() const { return components_; }
  bool adobe_inverted() const { return adobe_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  Image() = default;

 private:
  Kind kind_ = Kind::Rgba;
  uint32_t width_ = 0, height_ = 0;
  uint8_t components_ = 3;
  bool adobe_ = false;
  std::vector<uint8_t> bytes_;
  ContentHash identity_{};
};

// ---- page content -------------------------------------------------------------------------------

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

enum class FillRule : uint8_t { NonZero, EvenOdd };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

struct GradientStop {
  float offset = 0;
  Rgb color;
  float opacity = 1;
};

// A linear gradient between two points or a radial one around a centre; colours are padded
// beyond the ends.
struct Gradient {
  bool radial = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // linear: start and end; radial: centre (x0, y0)
  double radius = 0;
  std::vector<GradientStop> stops;
};

struct PositionedGlyph {
  uint32_t id = 0;
  float x = 0, y = 0;
};

// The byte range [start, end) of a run's text that one glyph stands for.
struct GlyphTextRange {
  uint64_t start = 0, end = 0;
};

class Document;

// The drawing surface of one page. Every operation is written as it comes; values that are not
// finite are replaced by 0 so that the content stream stays well formed.
class Canvas {
 public:
  void save();
  void restore();
  // Multiplies the current transform by (a, b, c, d, e, f).
  void transform(double a, double b, double c, double d, double e, double f);

  void set_fill(Rgb color);
  void set_stroke(Rgb color);
  // Constant opacity of later fills and strokes (0..1), through a shared graphics state.
  void set_opacity(float fill, float stroke);
  void set_line_width(double width);
  void set_line_cap(LineCap cap);
  void set_line_join(LineJoin join);
  void set_dash(std::span<const double> pattern, double phase);

  void move_to(double x, double y);
  void line_to(double x, double y);
  void cubic_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void close_path();
  void rect(double x, double y, double w, double h);

  void fill(FillRule rule = FillRule::NonZero);
  void stroke();
  void fill_stroke(FillRule rule = FillRule::NonZero);
  // Intersects the clip with the current path and ends the path.
  void clip(FillRule rule = FillRule::NonZero);
  // Fills the current clip with a gradient (the caller clips to the shape first).
  void fill_gradient(const Gradient& gradient);

  // Draws the picture into the box (x, y, w, h).
  void draw_image(const Arc<Image>& image, double x, double y, double w, double h);
  // Draws the picture through a matrix that maps its unit square (first row at the top, v = 1)
  // onto the page.
  void draw_image_matrix(const Arc<Image>& image, double a, double b, double c, double d, double e, double f);

  // Draws glyphs of one face at one size at their positions (a baseline at each glyph's y).
  // `text` and `ranges` (one per glyph, possibly empty) say which characters each glyph shows;
  // they build the face's ToUnicode map, and a run whose glyphs cannot give its text back through
  // that map is wrapped in an actual-text span. A non-zero `skew` slants the glyphs by that factor
  // of their height (synthetic italic); `bold_stroke` > 0 also strokes them with that width
  // (synthetic bold); `h_scale` widens or narrows the glyph shapes (1 natural).
  void show_glyphs(const Arc<Font>& font, float size, Rgb color, std::span<const PositionedGlyph> glyphs,
                   std::string_view text, std::span<const GlyphTextRange> ranges, float skew = 0,
                   float bold_stroke = 0, float h_scale = 1);

  // An invisible stand-in for text drawn as shapes: one space of the standard Helvetica face
  // (not embedded) stretched over `width` on the baseline at (x, y). Inside an actual-text span it
  // gives text extraction a place for that text.
  void invisible_text(double x, double y, double width, float size);

  // Marked content. A tagged piece gets the next marked-content id of the page, which the
  // structure tree refers to; `actual_text` replaces the text of what it encloses for extraction.
  uint32_t begin_tagged(std::string_view tag);
  void begin_artifact();
  void begin_actual_text(std::string_view text);
  void end_marked();

  bool empty() const { return ops_.empty(); }
  // The content stream as written so far (for tests and measurements).
  const std::string& operations() const { return ops_; }

 private:
  friend class Document;
  explicit Canvas(Document* doc, uint32_t page) : doc_(doc), page_(page) {}
  void num(double v);
  void op(std::string_view text);

  Document* doc_;
  uint32_t page_;
  std::string ops_;
  uint32_t next_mcid_ = 0;
  uint32_t open_marks_ = 0;
  uint32_t depth_ = 0;
};

// ---- document parts ------------------------------------------------------------------------------

struct DateTime {
  uint16_t year = 1970;
  uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

struct Metadata {
  std::string creator;
  std::string producer;
  std::vector<std::string> authors;
  std::vector<std::string> keywords;
  std::optional<std::string> title;
  std::optional<std::string> subject;
  std::optional<DateTime> creation_date;
  std::optional<DateTime> modification_date;
  std::optional<std::string> language;
};

struct Settings {
  bool compress = true;
  bool tagged = false;
};

// An in-document destination: a page and a point on it (top-left frame).
struct Destination {
  uint32_t page = 0;
  double x = 0, y = 0;
};

struct LinkAnnotation {
  double x = 0, y = 0, w = 0, h = 0;  // top-left frame of its page
  std::variant<std::string, Destination> target;  // a URI, or a place in the document
  std::optional<std::string> alt;                // the link's description
};

struct OutlineItem {
  std::string title;
  uint32_t level = 1;  // 1 is the top; a deeper item nests under the last shallower one
  Destination destination;
};

// A structure element of the tagged tree: a standard type (P, H1, Table, TD, Figure, Link...),
// its attributes, and its children: elements, marked content of a page, or annotations.
struct StructElement;
struct MarkedContentRef {
  uint32_t page = 0;
  uint32_t mcid = 0;
};
struct AnnotationRef {
  uint32_t page = 0;
  uint32_t index = 0;  // the annotation's index on its page
};
using StructChild = std::variant<std::unique_ptr<StructElement>, MarkedContentRef, AnnotationRef>;
struct StructElement {
  std::string type;
  std::optional<std::string> alt;
  std::optional<std::string> actual_text;
  std::optional<std::string> language;
  // Table attributes: header scope ("Row", "Column", "Both") and spans (1 is written as nothing).
  std::optional<std::string> scope;
  uint32_t row_span = 1, col_span = 1;
  std::vector<StructChild> children;
};

// Why serialisation failed.
struct WriteError {
  enum class Kind : uint8_t { FontEmbedding, Limit };
  Kind kind = Kind::Limit;
  std::optional<Arc<Font>> font;  // the face that failed, for FontEmbedding
  std::string detail;
  std::string message() const;
};

// Limits of one document: what a caller can ask for is bounded, so that a runaway loop upstream
// ends as an error rather than exhausting memory.
inline constexpr uint32_t MAX_PAGES = 100'000;
inline constexpr uint32_t MAX_OUTLINE_DEPTH = 64;
inline constexpr uint32_t MAX_STRUCTURE_DEPTH = 256;

class Document {
 public:
  Document(Settings settings, Metadata metadata);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const Settings& settings() const { return settings_; }
  const Metadata& metadata() const { return metadata_; }
  void set_metadata(Metadata metadata) { metadata_ = std::move(metadata); }

  // Starts a page of the size (points, clamped to 3..14400) and gives its canvas; the page is
  // finished by `finish_page`. One page is open at a time.
  Canvas& begin_page(double width, double height);
  // Adds a link to the open page; gives its index on the page.
  uint32_t add_link(LinkAnnotation link);
  void finish_page();
  uint32_t page_count() const;

  void set_outline(std::vector<OutlineItem> items) { outline_ = std::move(items); }
  // The root's children; written only when the settings ask for a tagged file.
  void set_structure(std::vector<StructChild> children);

  // The whole file.
  Result<std::vector<uint8_t>, WriteError> serialize();

  struct State;

 private:
  friend class Canvas;
  Settings settings_;
  Metadata metadata_;
  std::vector<OutlineItem> outline_;
  std::unique_ptr<State> state_;
};

// PDF text string forms: literal with escapes for ASCII, UTF-16BE hex with a mark otherwise.
std::string text_string(std::string_view utf8);
// "D:YYYYMMDDHHmmSSZ" and the XMP form "YYYY-MM-DDTHH:mm:SSZ".
std::string pdf_date(const DateTime& date);
std::string xmp_date(const DateTime& date);

}  // namespace loom::pdf
