// The writer document: pages and resources collected, then serialised in a fixed object order.

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "state.hpp"
#include "subset.hpp"

namespace loom::pdf {

using detail::append_name;
using detail::append_number;

// ---- resources ------------------------------------------------------------------------------------

uint32_t Document::State::use_font(const Arc<Font>& font) {
  auto [it, added] = font_index.emplace(font->identity(), static_cast<uint32_t>(fonts.size()));
  if (added) fonts.push_back(FontUse{font, {}, {}});
  return it->second;
}

uint32_t Document::State::use_image(const Arc<Image>& image) {
  auto [it, added] = image_index.emplace(image->identity(), static_cast<uint32_t>(images.size()));
  if (added) images.push_back(image);
  return it->second;
}

uint32_t Document::State::use_gstate(float fill, float stroke) {
  auto [it, added] = gstate_index.emplace(std::pair{fill, stroke}, static_cast<uint32_t>(gstates.size()));
  if (added) gstates.emplace_back(fill, stroke);
  return it->second;
}

uint32_t Document::State::use_shading(std::string dict) {
  auto [it, added] = shading_index.emplace(dict, static_cast<uint32_t>(shadings.size()));
  if (added) shadings.push_back(std::move(dict));
  return it->second;
}

std::string WriteError::message() const {
  if (kind == Kind::FontEmbedding)
    return "font " + (font ? (*font)->postscript_name() : std::string("?")) + " could not be embedded: " + detail;
  return detail;
}

Document::Document(Settings settings, Metadata metadata)
    : settings_(settings), metadata_(std::move(metadata)), state_(std::make_unique<State>()) {}

Document::~Document() = default;

Canvas& Document::begin_page(double width, double height) {
  if (state_->page_open) finish_page();
  auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 3.0, 14400.0) : 612.0; };
  state_->open = PageData{};
  state_->open.width = clamp(width);
  state_->open.height = clamp(height);
  state_->canvas.reset(new Canvas(this, static_cast<uint32_t>(state_->pages.size())));
  state_->page_open = true;
  return *state_->canvas;
}

uint32_t Document::add_link(LinkAnnotation link) {
  if (!state_->page_open) begin_page(612, 792);
  state_->open.links.push_back(std::move(link));
  return static_cast<uint32_t>(state_->open.links.size() - 1);
}

void Document::finish_page() {
  if (!state_->page_open) return;
  Canvas& c = *state_->canvas;
  while (c.open_marks_ > 0) c.end_marked();
  while (c.depth_ > 0) c.restore();
  state_->open.content = std::move(c.ops_);
  state_->open.mcids = c.next_mcid_;
  if (state_->pages.size() < MAX_PAGES) state_->pages.push_back(std::move(state_->open));
  state_->open = PageData{};
  state_->canvas.reset();
  state_->page_open = false;
}

uint32_t Document::page_count() const { return static_cast<uint32_t>(state_->pages.size()); }

void Document::set_structure(std::vector<StructChild> children) { state_->structure = std::move(children); }

// ---- serialisation ---------------------------------------------------------------------------------

namespace {

struct Obj {
  std::string dict;
  bool stream = false;
  bool compress = false;  // Flate on writing
  std::vector<uint8_t> data;
};

std::string ref(uint32_t id) { return std::to_string(id) + " 0 R"; }

void num(std::string& out, double v) {
  append_number(out, v);
  out.push_back(' ');
}

std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& in) {
  uLongf bound = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, in.data(), static_cast<uLong>(in.size()), 6) != Z_OK) return {};
  out.resize(bound);
  return out;
}

// Compresses the marked streams, on several threads when there is enough to share; each stream
// is compressed alone, so the bytes do not depend on the thread count.
void compress_all(std::vector<Obj>& objs) {
  std::vector<Obj*> work;
  size_t total = 0;
  for (auto& o : objs)
    if (o.stream && o.compress) {
      work.push_back(&o);
      total += o.data.size();
    }
  auto one = [](Obj* o) {
    auto packed = deflate_bytes(o->data);
    if (packed.empty() && !o->data.empty()) {
      o->compress = false;  // left uncompressed: still a valid file
      return;
    }
    o->data = std::move(packed);
  };
  unsigned threads = std::min<unsigned>({8u, std::max(1u, std::thread::hardware_concurrency()),
                                        static_cast<unsigned>(work.size())});
  if (total < (1u << 18) || threads <= 1) {
    for (Obj* o : work) one(o);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < work.size();) one(work[i]);
    });
  for (auto& t : pool) t.join();
}

std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') continue;
        out.push_back(c);
    }
  }
  return out;
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += v[i];
  }
  return out;
}

std::vector<uint8_t> xmp_packet(const Metadata& m) {
  std::string x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                  "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                  "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                  "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                  "<dc:format>application/pdf</dc:format>\n";
  if (m.title) x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escape(*m.title) + "</rdf:li></rdf:Alt></dc:title>\n";
  if (!m.authors.empty()) {
    x += "<dc:creator><rdf:Seq>";
    for (auto& a : m.authors) x += "<rdf:li>" + xml_escape(a) + "</rdf:li>";
    x += "</rdf:Seq></dc:creator>\n";
  }
  if (m.subject) x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escape(*m.subject) + "</rdf:li></rdf:Alt></dc:description>\n";
  if (!m.keywords.empty()) {
    x += "<dc:subject><rdf:Bag>";
    for (auto& k : m.keywords) x += "<rdf:li>" + xml_escape(k) + "</rdf:li>";
    x += "</rdf:Bag></dc:subject>\n<pdf:Keywords>" + xml_escape(join(m.keywords, ", ")) + "</pdf:Keywords>\n";
  }
  if (m.language) x += "<dc:language><rdf:Bag><rdf:li>" + xml_escape(*m.language) + "</rdf:li></rdf:Bag></dc:language>\n";
  if (!m.producer.empty()) x += "<pdf:Producer>" + xml_escape(m.producer) + "</pdf:Producer>\n";
  if (!m.creator.empty()) x += "<xmp:CreatorTool>" + xml_escape(m.creator) + "</xmp:CreatorTool>\n";
  if (m.creation_date) x += "<xmp:CreateDate>" + xmp_date(*m.creation_date) + "</xmp:CreateDate>\n";
  if (m.modification_date) x += "<xmp:ModifyDate>" + xmp_date(*m.modification_date) + "</xmp:ModifyDate>\n";
  x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return {x.begin(), x.end()};
}

// The subset tag: six capital letters from a hash of the glyph set, so equal use gives equal names.
std::string subset_tag(const FontUse& use) {
  std::vector<uint8_t> key(use.font->identity().begin(), use.font->identity().end());
  for (uint32_t g : use.glyphs)
    for (int i = 0; i < 4; ++i) key.push_back(static_cast<uint8_t>(g >> (8 * i)));
  ContentHash h = content_hash(key);
  std::string tag;
  for (int i = 0; i < 6; ++i) tag.push_back(static_cast<char>('A' + h[i] % 26));
  return tag + "+";
}

std::vector<uint8_t> to_unicode_cmap(const FontUse& use) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, std::string>> entries;
  for (auto& [gid, text] : use.unicode) {
    std::string hex = text_string(text);
    // The UTF-16BE form without its mark; a pure ASCII text is converted the same way.
    std::string units;
    if (hex.front() == '<') {
      units = hex.substr(5, hex.size() - 6);
    } else {
      for (unsigned char c : text) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", c);
        units += b;
      }
    }
    // A mapping is at most 512 bytes of UTF-16 in the CMap grammar; longer texts are cut.
    if (units.size() > 1024) units.resize(1024);
    entries.emplace_back(gid, units);
  }
  for (size_t i = 0; i < entries.size(); i += 100) {
    size_t n = std::min<size_t>(100, entries.size() - i);
    s += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      char b[16];
      std::snprintf(b, sizeof b, "<%04X> <", entries[k].first);
      s += b + entries[k].second + ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return {s.begin(), s.end()};
}

class Writer {
 public:
  Writer(const Settings& settings, const Metadata& metadata, const std::vector<OutlineItem>& outline,
         Document::State& st)
      : settings_(settings), meta_(metadata), outline_(outline), st_(st) {}

  Result<std::vector<uint8_t>, WriteError> run();

 private:
  uint32_t alloc() {
    objs_.emplace_back();
    return static_cast<uint32_t>(objs_.size());
  }
  Obj& at(uint32_t id) { return objs_[id - 1]; }
  Result<void, WriteError> write_font(uint32_t fi, uint32_t first_id);
  void write_image(uint32_t ii, uint32_t id, uint32_t mask_id);
  void write_outline(uint32_t root);
  void write_structure(uint32_t root, uint32_t parent_tree);
  uint32_t write_element(const StructElement& e, uint32_t parent, uint32_t depth);
  std::string dest(const Destination& d) const;

  const Settings& settings_;
  const Metadata& meta_;
  const std::vector<OutlineItem>& outline_;
  Document::State& st_;
  std::vector<Obj> objs_;
  std::vector<uint32_t> page_ids_;
  std::vector<std::vector<uint32_t>> annot_ids_;
  // Parent tree: per page, the element of each marked-content id; then tagged annotations.
  std::vector<std::vector<uint32_t>> mcid_parent_;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> annot_parent_;  // (page, index) -> element
};

std::string Writer::dest(const Destination& d) const {
  uint32_t page = std::min<uint32_t>(d.page, static_cast<uint32_t>(page_ids_.size() - 1));
  std::string s = "[" + ref(page_ids_[page]) + " /XYZ ";
  num(s, d.x);
  num(s, st_.pages[page].height - d.y);
  return s + "null]";
}

Result<void, WriteError> Writer::write_font(uint32_t fi, uint32_t id) {
  FontUse& use = st_.fonts[fi];
  const Font& f = *use.font;
  if (f.cff_outlines())
    return fail(WriteError{WriteError::Kind::FontEmbedding, use.font, "CFF outlines cannot be embedded as a CID subset"});
  std::vector<uint32_t> glyphs(use.glyphs.begin(), use.glyphs.end());
  auto sub = detail::subset_font(f, glyphs);
  if (!sub) return fail(WriteError{WriteError::Kind::FontEmbedding, use.font, sub.error()});
  const uint32_t type0 = id, cid = id + 1, desc = id + 2, file = id + 3, tounicode = id + 4, map = id + 5;
  std::string name = subset_tag(use);
  append_name(name, f.postscript_name());
  const double k = 1000.0 / f.units_per_em();

  at(type0).dict = "<</Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
                   ref(cid) + "] /ToUnicode " + ref(tounicode) + ">>";

  std::string w = "[";
  for (size_t i = 0; i < glyphs.size();) {
    size_t j = i;
    while (j + 1 < glyphs.size() && glyphs[j + 1] == glyphs[j] + 1) ++j;
    w += std::to_string(glyphs[i]) + " [";
    for (size_t m = i; m <= j; ++m) {
      append_number(w, std::round(f.advance(glyphs[m]) * k));
      if (m < j) w.push_back(' ');
    }
    w += "] ";
    i = j + 1;
  }
  if (w.back() == ' ') w.pop_back();
  w += "]";
  at(cid).dict = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                 " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
                 ref(desc) + " /DW 1000 /W " + w + " /CIDToGIDMap " + ref(map) + ">>";

  // Flags: symbolic (the glyphs are addressed by identity, not a standard encoding), plus
  // fixed pitch, serif and italic from the face.
  uint32_t flags = 4;
  if (f.fixed_pitch()) flags |= 1;
  if (f.serif()) flags |= 2;
  if (f.italic_angle() != 0) flags |= 64;
  auto b = f.bbox();
  std::string d = "<</Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) + " /FontBBox [";
  for (int i = 0; i < 4; ++i) num(d, std::round(b[i] * k));
  d.back() = ']';
  d += " /ItalicAngle ";
  num(d, f.italic_angle());
  d += "/Ascent ";
  num(d, std::round(f.ascent() * k));
  d += "/Descent ";
  num(d, std::round(f.descent() * k));
  d += "/CapHeight ";
  num(d, std::round(f.cap_height() * k));
  d += "/StemV 80 /FontFile2 " + ref(file) + ">>";
  at(desc).dict = std::move(d);

  Obj& ff = at(file);
  ff.stream = true;
  ff.compress = true;
  ff.dict = "/Length1 " + std::to_string(sub->bytes.size());
  ff.data = std::move(sub->bytes);

  Obj& tu = at(tounicode);
  tu.stream = true;
  tu.compress = settings_.compress;
  tu.data = to_unicode_cmap(use);

  // Codes are the face's own glyph ids; this map sends them to the subset's ids.
  uint32_t max_gid = glyphs.empty() ? 0 : glyphs.back();
  std::vector<uint8_t> cmap(2 * (static_cast<size_t>(max_gid) + 1), 0);
  for (auto [old_gid, new_gid] : sub->new_gid)
    if (old_gid <= max_gid) {
      cmap[2 * old_gid] = static_cast<uint8_t>(new_gid >> 8);
      cmap[2 * old_gid + 1] = static_cast<uint8_t>(new_gid);
    }
  Obj& m = at(map);
  m.stream = true;
  m.compress = true;
  m.data = std::move(cmap);
  return {};
}

void Writer::write_image(uint32_t ii, uint32_t id, uint32_t mask_id) {
  const Image& img = *st_.images[ii];
  Obj& o = at(id);
  o.stream = true;
  std::string head = "/Type /XObject /Subtype /Image /Width " + std::to_string(img.width()) + " /Height " +
                     std::to_string(img.height()) + " /BitsPerComponent 8 ";
  if (img.kind() == Image::Kind::Jpeg) {
    const char* space = img.components() == 1 ? "/DeviceGray" : img.components() == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    o.dict = head + "/ColorSpace " + space + " /Filter /DCTDecode";
    // Adobe CMYK JPEGs store inverted samples.
    if (img.components() == 4 && img.adobe_inverted()) o.dict += " /Decode [1 0 1 0 1 0 1 0]";
    o.data = img.bytes();
    return;
  }
  const auto& px = img.bytes();
  size_t n = px.size() / 4;
  o.compress = true;
  o.data.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    o.data[3 * i] = px[4 * i];
    o.data[3 * i + 1] = px[4 * i + 1];
    o.data[3 * i + 2] = px[4 * i + 2];
  }
  o.dict = head + "/ColorSpace /DeviceRGB";
  if (mask_id) {
    o.dict += " /SMask " + ref(mask_id);
    Obj& m = at(mask_id);
    m.stream = true;
    m.compress = true;
    m.dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(img.width()) + " /Height " +
             std::to_string(img.height()) + " /BitsPerComponent 8 /ColorSpace /DeviceGray";
    m.data.resize(n);
    for (size_t i = 0; i < n; ++i) m.data[i] = px[4 * i + 3];
  }
}

void Writer::write_outline(uint32_t root) {
  // Items nest under the last shallower item; levels are clamped so one jump of many levels
  // nests one deeper only.
  struct Node {
    uint32_t id = 0, parent = 0, first = 0, last = 0, prev = 0, next = 0, count = 0;
  };
  std::vector<Node> nodes(outline_.size());
  Node top{root};
  std::vector<std::pair<uint32_t, Node*>> stack;  // (level, node)
  auto link = [&](Node& parent, Node& child, uint32_t parent_id) {
    child.parent = parent_id;
    if (parent.last) {
      for (auto& n : nodes)
        if (n.id == parent.last) n.next = child.id;
      child.prev = parent.last;
    } else {
      parent.first = child.id;
    }
    parent.last = child.id;
  };
  for (size_t i = 0; i < outline_.size(); ++i) nodes[i].id = alloc();
  for (size_t i = 0; i < outline_.size(); ++i) {
    uint32_t level = std::clamp<uint32_t>(outline_[i].level, 1, MAX_OUTLINE_DEPTH);
    while (!stack.empty() && stack.back().first >= level) stack.pop_back();
    Node& parent = stack.empty() ? top : *stack.back().second;
    link(parent, nodes[i], stack.empty() ? root : parent.id);
    for (auto& [lvl, n] : stack) ++n->count;
    ++top.count;
    stack.emplace_back(level, &nodes[i]);
  }
  at(root).dict = "<</Type /Outlines" + (top.first ? " /First " + ref(top.first) + " /Last " + ref(top.last) : std::string()) +
                  " /Count " + std::to_string(top.count) + ">>";
  for (size_t i = 0; i < outline_.size(); ++i) {
    const Node& n = nodes[i];
    std::string d = "<</Title " + text_string(outline_[i].title) + " /Parent " + ref(n.parent);
    if (n.prev) d += " /Prev " + ref(n.prev);
    if (n.next) d += " /Next " + ref(n.next);
    if (n.first) d += " /First " + ref(n.first) + " /Last " + ref(n.last) + " /Count " + std::to_string(n.count);
    if (!page_ids_.empty()) d += " /Dest " + dest(outline_[i].destination);
    at(n.id).dict = d + ">>";
  }
}

uint32_t Writer::write_element(const StructElement& e, uint32_t parent, uint32_t depth) {
  uint32_t id = alloc();
  std::string k;
  for (const StructChild& c : e.children) {
    if (auto* el = std::get_if<std::unique_ptr<StructElement>>(&c)) {
      if (*el && depth + 1 < MAX_STRUCTURE_DEPTH) k += ref(write_element(**el, id, depth + 1)) + " ";
    } else if (auto* mc = std::get_if<MarkedContentRef>(&c)) {
      if (mc->page >= page_ids_.size() || mc->mcid >= st_.pages[mc->page].mcids) continue;
      auto& slot = mcid_parent_[mc->page][mc->mcid];
      if (slot) continue;  // marked content belongs to one element
      slot = id;
      k += "<</Type /MCR /Pg " + ref(page_ids_[mc->page]) + " /MCID " + std::to_string(mc->mcid) + ">> ";
    } else if (auto* an = std::get_if<AnnotationRef>(&c)) {
      if (an->page >= page_ids_.size() || an->index >= annot_ids_[an->page].size()) continue;
      if (!annot_parent_.emplace(std::pair{an->page, an->index}, id).second) continue;
      k += "<</Type /OBJR /Pg " + ref(page_ids_[an->page]) + " /Obj " + ref(annot_ids_[an->page][an->index]) + ">> ";
    }
  }
  if (!k.empty()) k.pop_back();
  std::string d = "<</Type /StructElem /S /";
  append_name(d, e.type.empty() ? std::string_view("Span") : std::string_view(e.type));
  d += " /P " + ref(parent) + " /K [" + k + "]";
  if (e.alt) d += " /Alt " + text_string(*e.alt);
  if (e.actual_text) d += " /ActualText " + text_string(*e.actual_text);
  if (e.language) d += " /Lang " + text_string(*e.language);
  if (e.scope || e.row_span > 1 || e.col_span > 1) {
    d += " /A <</O /Table";
    if (e.scope) {
      d += " /Scope /";
      append_name(d, *e.scope);
    }
    if (e.row_span > 1) d += " /RowSpan " + std::to_string(e.row_span);
    if (e.col_span > 1) d += " /ColSpan " + std::to_string(e.col_span);
    d += ">>";
  }
  at(id).dict = d + ">>";
  return id;
}

void Writer::write_structure(uint32_t root, uint32_t parent_tree) {
  mcid_parent_.resize(st_.pages.size());
  for (size_t p = 0; p < st_.pages.size(); ++p) mcid_parent_[p].assign(st_.pages[p].mcids, 0);
  std::string k;
  for (const StructChild& c : st_.structure)
    if (auto* el = std::get_if<std::unique_ptr<StructElement>>(&c); el && *el)
      k += ref(write_element(**el, root, 0)) + " ";
  if (!k.empty()) k.pop_back();
  std::string nums;
  uint32_t key = 0;
  for (size_t p = 0; p < st_.pages.size(); ++p, ++key) {
    nums += std::to_string(key) + " [";
    for (uint32_t e : mcid_parent_[p]) nums += (e ? ref(e) : std::string("null")) + " ";
    if (nums.back() == ' ') nums.pop_back();
    nums += "] ";
  }
  for (auto& [where, elem] : annot_parent_) {
    at(annot_ids_[where.first][where.second]).dict.insert(at(annot_ids_[where.first][where.second]).dict.size() - 2,
                                                          " /StructParent " + std::to_string(key));
    nums += std::to_string(key++) + " " + ref(elem) + " ";
  }
  if (!nums.empty()) nums.pop_back();
  at(parent_tree).dict = "<</Nums [" + nums + "]>>";
  at(root).dict = "<</Type /StructTreeRoot /K [" + k + "] /ParentTree " + ref(parent_tree) +
                  " /ParentTreeNextKey " + std::to_string(key) + ">>";
}

Result<std::vector<uint8_t>, WriteError> Writer::run() {
  const uint32_t catalog = alloc(), pages = alloc(), info = alloc(), metadata = alloc();
  const size_t page_count = st_.pages.size();
  std::vector<uint32_t> content_ids;
  annot_ids_.resize(page_count);
  for (size_t p = 0; p < page_count; ++p) {
    page_ids_.push_back(alloc());
    content_ids.push_back(alloc());
    for (size_t a = 0; a < st_.pages[p].links.size(); ++a) annot_ids_[p].push_back(alloc());
  }
  std::vector<uint32_t> font_ids, image_ids, mask_ids, gstate_ids;
  for (size_t i = 0; i < st_.fonts.size(); ++i) {
    font_ids.push_back(alloc());
    for (int k = 0; k < 5; ++k) alloc();
  }
  for (size_t i = 0; i < st_.images.size(); ++i) {
    image_ids.push_back(alloc());
    const Image& img = *st_.images[i];
    bool translucent = false;
    if (img.kind() == Image::Kind::Rgba)
      for (size_t k = 3; k < img.bytes().size() && !translucent; k += 4) translucent = img.bytes()[k] != 255;
    mask_ids.push_back(translucent ? alloc() : 0);
  }
  for (size_t i = 0; i < st_.gstates.size(); ++i) gstate_ids.push_back(alloc());
  const uint32_t outline_root = outline_.empty() || page_count == 0 ? 0 : alloc();
  const bool tagged = settings_.tagged;
  const uint32_t struct_root = tagged ? alloc() : 0, parent_tree = tagged ? alloc() : 0;

  for (size_t i = 0; i < st_.fonts.size(); ++i)
    if (auto r = write_font(static_cast<uint32_t>(i), font_ids[i]); !r) return fail(std::move(r.error()));
  for (size_t i = 0; i < st_.images.size(); ++i) write_image(static_cast<uint32_t>(i), image_ids[i], mask_ids[i]);
  for (size_t i = 0; i < st_.gstates.size(); ++i) {
    std::string d = "<</Type /ExtGState /ca ";
    num(d, st_.gstates[i].first);
    d += "/CA ";
    num(d, st_.gstates[i].second);
    d.pop_back();
    at(gstate_ids[i]).dict = d + ">>";
  }

  // Pages.
  std::string kids;
  for (size_t p = 0; p < page_count; ++p) {
    const PageData& pg = st_.pages[p];
    std::string res = "<<";
    if (!pg.fonts.empty() || pg.helvetica) {
      res += "/Font <<";
      for (uint32_t f : pg.fonts) res += "/F" + std::to_string(f) + " " + ref(font_ids[f]) + " ";
      if (pg.helvetica) res += "/FH <</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>> ";
      res.back() = '>';
      res += ">";
    }
    if (!pg.images.empty()) {
      res += "/XObject <<";
      for (uint32_t i : pg.images) res += "/Im" + std::to_string(i) + " " + ref(image_ids[i]) + " ";
      res.back() = '>';
      res += ">";
    }
    if (!pg.gstates.empty()) {
      res += "/ExtGState <<";
      for (uint32_t g : pg.gstates) res += "/G" + std::to_string(g) + " " + ref(gstate_ids[g]) + " ";
      res.back() = '>';
      res += ">";
    }
    if (!pg.shadings.empty()) {
      res += "/Shading <<";
      for (uint32_t s : pg.shadings) res += "/Sh" + std::to_string(s) + " " + st_.shadings[s] + " ";
      res.back() = '>';
      res += ">";
    }
    res += ">>";
    std::string d = "<</Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 ";
    num(d, pg.width);
    num(d, pg.height);
    d.back() = ']';
    d += " /Resources " + res + " /Contents " + ref(content_ids[p]);
    if (!pg.links.empty()) {
      d += " /Annots [";
      for (uint32_t a : annot_ids_[p]) d += ref(a) + " ";
      d.back() = ']';
    }
    if (tagged) d += " /StructParents " + std::to_string(p) + " /Tabs /S";
    at(page_ids_[p]).dict = d + ">>";
    kids += ref(page_ids_[p]) + " ";

    // The caller draws with y downwards from the top; PDF's y grows upwards from the bottom.
    std::string flip = "1 0 0 -1 0 ";
    append_number(flip, pg.height);
    flip += " cm\n";
    Obj& c = at(content_ids[p]);
    c.stream = true;
    c.compress = settings_.compress;
    c.data.reserve(flip.size() + pg.content.size());
    c.data.assign(flip.begin(), flip.end());
    c.data.insert(c.data.end(), pg.content.begin(), pg.content.end());

    for (size_t a = 0; a < pg.links.size(); ++a) {
      const LinkAnnotation& l = pg.links[a];
      auto fin = [](double v) { return std::isfinite(v) ? v : 0.0; };
      double x = fin(l.x), y = fin(l.y), w = std::max(0.0, fin(l.w)), h = std::max(0.0, fin(l.h));
      std::string ad = "<</Type /Annot /Subtype /Link /Rect [";
      num(ad, x);
      num(ad, pg.height - y - h);
      num(ad, x + w);
      num(ad, pg.height - y);
      ad.back() = ']';
      ad += " /Border [0 0 0]";
      if (auto* uri = std::get_if<std::string>(&l.target)) {
        // URIs are 7-bit text; other bytes are percent-escaped.
        std::string u;
        for (unsigned char ch : *uri) {
          if (ch < 0x21 || ch > 0x7E) {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", ch);
            u += b;
          } else {
            u.push_back(static_cast<char>(ch));
          }
        }
        ad += " /A <</S /URI /URI " + text_string(u) + ">>";
      } else {
        ad += " /Dest " + dest(std::get<Destination>(l.target));
      }
      if (l.alt) ad += " /Contents " + text_string(*l.alt);
      at(annot_ids_[p][a]).dict = ad + ">>";
    }
  }
  if (!kids.empty()) kids.pop_back();
  at(pages).dict = "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + ">>";

  if (outline_root) write_outline(outline_root);
  if (tagged) write_structure(struct_root, parent_tree);

  // Information dictionary and XMP.
  std::string inf = "<<";
  if (meta_.title) inf += "/Title " + text_string(*meta_.title) + " ";
  if (!meta_.authors.empty()) inf += "/Author " + text_string(join(meta_.authors, "; ")) + " ";
  if (meta_.subject) inf += "/Subject " + text_string(*meta_.subject) + " ";
  if (!meta_.keywords.empty()) inf += "/Keywords " + text_string(join(meta_.keywords, ", ")) + " ";
  if (!meta_.creator.empty()) inf += "/Creator " + text_string(meta_.creator) + " ";
  if (!meta_.producer.empty()) inf += "/Producer " + text_string(meta_.producer) + " ";
  if (meta_.creation_date) inf += "/CreationDate " + text_string(pdf_date(*meta_.creation_date)) + " ";
  if (meta_.modification_date) inf += "/ModDate " + text_string(pdf_date(*meta_.modification_date)) + " ";
  if (inf.back() == ' ') inf.pop_back();
  at(info).dict = inf + ">>";
  Obj& xmp = at(metadata);
  xmp.stream = true;
  xmp.dict = "/Type /Metadata /Subtype /XML";
  xmp.data = xmp_packet(meta_);

  std::string cat = "<</Type /Catalog /Pages " + ref(pages) + " /Metadata " + ref(metadata);
  if (outline_root) cat += " /Outlines " + ref(outline_root) + " /PageMode /UseOutlines";
  if (tagged) cat += " /MarkInfo <</Marked true>> /StructTreeRoot " + ref(struct_root);
  if (meta_.language) cat += " /Lang " + text_string(*meta_.language);
  if (meta_.title) cat += " /ViewerPreferences <</DisplayDocTitle true>>";
  at(catalog).dict = cat + ">>";

  compress_all(objs_);

  // The file.
  std::vector<uint8_t> out;
  auto put = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::vector<size_t> offsets(objs_.size());
  for (size_t i = 0; i < objs_.size(); ++i) {
    Obj& o = objs_[i];
    offsets[i] = out.size();
    put(std::to_string(i + 1) + " 0 obj\n");
    if (o.stream) {
      std::string d = "<<" + o.dict;
      if (d.size() > 2) d += " ";
      if (o.compress) d += "/Filter /FlateDecode ";
      d += "/Length " + std::to_string(o.data.size()) + ">>\nstream\n";
      put(d);
      out.insert(out.end(), o.data.begin(), o.data.end());
      put("\nendstream\nendobj\n");
    } else {
      put(o.dict.empty() ? std::string("null") : o.dict);
      put("\nendobj\n");
    }
    std::vector<uint8_t>().swap(o.data);
  }
  ContentHash id = content_hash(out);
  size_t xref = out.size();
  put("xref\n0 " + std::to_string(objs_.size() + 1) + "\n0000000000 65535 f \n");
  for (size_t off : offsets) {
    char b[24];
    std::snprintf(b, sizeof b, "%010zu 00000 n \n", off);
    put(b);
  }
  std::string idhex;
  detail::append_hex(idhex, id);
  put("trailer\n<</Size " + std::to_string(objs_.size() + 1) + " /Root " + ref(catalog) + " /Info " + ref(info) +
      " /ID [<" + idhex + "> <" + idhex + ">]>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return out;
}

}  // namespace

Result<std::vector<uint8_t>, WriteError> Document::serialize() {
  finish_page();
  Writer w(settings_, metadata_, outline_, *state_);
  return w.run();
}

}  // namespace loom::pdf
