// Every WordprocessingML package of the development corpus that the reader accepts, written and
// read back, gives the same shared model (compared as JSON, record by record); every package
// written passes `unzip -t` and the validator. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "loom/docx/flat_opc.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/wordml2003.hpp"
#include "loom/docx/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "loom/xml/tree.hpp"
#include "penloom/validate/validate.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::filesystem::path kCorpus =
    std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";

// Story parts are numbered by the reader in the order it meets them, and a written package
// orders them otherwise: both documents are renumbered in one fixed order of reference
// (sections, then the stories' own references, then comments) before they are compared.
void renumber_parts(wm::WordDocument& doc) {
  std::map<uint32_t, uint32_t> ids;
  std::vector<uint32_t> order;  // old ids by new number
  auto take = [&](std::optional<uint32_t> id) {
    if (id && doc.parts.contains(*id) && ids.try_emplace(*id, static_cast<uint32_t>(ids.size() + 1)).second)
      order.push_back(*id);
  };
  auto section_refs = [&](const wm::SectionProps& s) {
    for (const auto* set : {&s.headers, &s.footers}) {
      take(set->default_);
      take(set->first);
      take(set->even);
    }
  };
  std::function<void(const wm::InlineObject&)> object_refs = [&](const wm::InlineObject& o) {
    if (const auto* n = o.get_if<wm::ObjNoteRef>()) take(n->id);
    if (const auto* s = o.get_if<wm::ObjShape>()) take(s->story);
    if (const auto* g = o.get_if<wm::ObjGroup>())
      for (const auto& c : g->children) object_refs(c.obj);
  };
  std::function<void(const wm::BlockList&)> story_refs = [&](const wm::BlockList& blocks) {
    for (const auto& b : blocks)
      wm::for_each_paragraph(*b, [&](const wm::Paragraph& p) {
        if (p.section) section_refs(*p.section);
        for (const auto& o : p.objects) object_refs(o);
      });
  };
  story_refs(doc.body);
  section_refs(doc.last_section);
  // Stories reached from stories: walk until no new one appears.
  for (std::size_t k = 0; k < order.size(); ++k) story_refs(doc.parts.at(order[k]).blocks);
  for (const auto& [id, c] : doc.comments) {
    const std::size_t from = order.size();
    take(c.part);
    for (std::size_t k = from; k < order.size(); ++k) story_refs(doc.parts.at(order[k]).blocks);
  }
  for (const auto& [id, part] : doc.parts) take(id);

  auto map = [&](std::optional<uint32_t>& id) {
    if (id && ids.contains(*id)) id = ids.at(*id);
  };
  auto fix_section = [&](wm::SectionProps& s) {
    for (auto* set : {&s.headers, &s.footers}) {
      map(set->default_);
      map(set->first);
      map(set->even);
    }
  };
  std::function<void(wm::InlineObject&)> fix_object = [&](wm::InlineObject& o) {
    if (auto* n = o.get_if<wm::ObjNoteRef>(); n && ids.contains(n->id)) n->id = ids.at(n->id);
    if (auto* s = o.get_if<wm::ObjShape>()) map(s->story);
    if (auto* g = o.get_if<wm::ObjGroup>())
      for (auto& c : g->children) fix_object(c.obj);
  };
  auto fix_blocks = [&](wm::BlockList& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
      wm::for_each_paragraph_mut(blocks.make_mut(i), [&](wm::Paragraph& p) {
        if (p.section) fix_section(*p.section);
        for (auto& o : p.objects) fix_object(o);
      });
  };
  fix_blocks(doc.body);
  fix_section(doc.last_section);
  std::map<uint32_t, wm::Part> parts;
  for (auto& [id, part] : doc.parts) {
    fix_blocks(part.blocks);
    map(part.body.next);
    parts.emplace(ids.at(id), std::move(part));
  }
  doc.parts = std::move(parts);
  for (auto& [id, c] : doc.comments)
    if (ids.contains(c.part)) c.part = ids.at(c.part);
}

// Values the writer writes in another form than the model holds them, by design: the default
// run size is always written (11 pt when unset), built-in style names are stored in lower case,
// a standard style id is flagged default when no style of its kind is, and the note number
// format goes into the note properties.
void normalize_written_forms(wm::WordDocument& doc) {
  wm::StyleSheet& sheet = doc.styles_mut();
  if (!sheet.defaultChr.size) sheet.defaultChr.size = 11.0f;
  for (auto& style : sheet.styles) {
    for (auto& c : style.name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    style.default_ = false;
  }
  doc.settings.footnotePr.numFmt.reset();
  doc.settings.endnotePr.numFmt.reset();
  // Comments without a durable id get a fresh one.
  for (auto& [id, c] : doc.comments) c.durableId.clear();
}

// Kept drawing markup names its parts by the relationship ids of the package it sits in: both
// documents name them by position instead (kept graphics and kept embedded objects alike).
// Diagram data parts name their drawing part so too.
void renumber_kept_markup_ids(wm::WordDocument& doc) {
  auto fix = [&](wm::BlockList& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
      wm::for_each_paragraph_mut(blocks.make_mut(i), [&](wm::Paragraph& p) {
        for (auto& o : p.objects) {
          wm::Embedded* kept = nullptr;
          if (auto* g = o.get_if<wm::ObjGraphic>(); g && g->graphic && g->graphic->source) kept = &*g->graphic->source;
          if (auto* image = o.get_if<wm::ObjImage>(); image && image->ole) kept = &image->ole->make_mut();
          if (!kept) continue;
          wm::Embedded& e = *kept;
          for (std::size_t k = 0; k < e.refs.size(); ++k) {
            const std::string from = "\"" + e.refs[k].id + "\"", to = "\"#rel" + std::to_string(k) + "\"";
            for (std::size_t at = 0; (at = e.xml.find(from, at)) != std::string::npos; at += to.size())
              e.xml.replace(at, from.size(), to);
            e.refs[k].id = "#rel" + std::to_string(k);
            // A kept picture part may be stored under another name when the writer's own
            // media took its name; its bytes are checked with the kept parts.
            e.refs[k].target = e.refs[k].target.substr(e.refs[k].target.rfind('.') + 1);
          }
        }
      });
  };
  fix(doc.body);
  for (auto& [id, part] : doc.parts) fix(part.blocks);
}

std::string without_relid_values(std::string_view text) {
  std::string out;
  for (std::size_t at = 0;;) {
    const auto found = text.find("relId=\"", at);
    if (found == std::string_view::npos) return out += text.substr(at);
    out += text.substr(at, found + 7 - at);
    at = text.find('"', found + 7);
    if (at == std::string_view::npos) return out;
  }
}

// Media whose key has no picture extension are stored under a name with the extension their
// bytes call for: the original document's keys are renamed as the written package names them.
void rename_media_as_written(wm::WordDocument& doc, const std::vector<uint8_t>& package) {
  auto written = read_docx_package(package);
  if (!written) return;
  std::map<std::string, std::string> renames;
  for (const auto& [key, bytes] : doc.media) {
    if (written->media.contains(key)) continue;
    for (const auto& [name, other] : written->media)
      if (*other == *bytes && !doc.media.contains(name)) renames.emplace(key, name);
  }
  if (renames.empty()) return;
  for (const auto& [from, to] : renames) {
    auto bytes = doc.media.at(from);
    doc.media.erase(from);
    doc.media.emplace(to, bytes);
  }
  auto fix = [&](wm::BlockList& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
      wm::for_each_paragraph_mut(blocks.make_mut(i), [&](wm::Paragraph& p) {
        for (auto& o : p.objects)
          if (auto* img = o.get_if<wm::ObjImage>(); img && renames.contains(img->media)) img->media = renames.at(img->media);
      });
  };
  fix(doc.body);
  for (auto& [id, part] : doc.parts) fix(part.blocks);
  for (auto& entry : doc.glossary) fix(entry.blocks);
}

// A kept part whose name the writer's own parts already use (a picture of the same name, the
// bibliography's custom XML item) comes back under that name with "_N" before its extension.
const Arc<std::string>* kept_part_as_written(const wm::KeptData& kept, const std::string& name) {
  if (const auto it = kept.find(name); it != kept.end()) return &it->second;
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = has_ext ? name.substr(0, dot) : name, ext = has_ext ? name.substr(dot) : "";
  for (const auto& [key, bytes] : kept) {
    if (!key.starts_with(stem + "_") || !key.ends_with(ext) || key.size() <= stem.size() + 1 + ext.size()) continue;
    const std::string_view n = std::string_view(key).substr(stem.size() + 1, key.size() - stem.size() - 1 - ext.size());
    if (std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) return &bytes;
  }
  return nullptr;
}

// The records of a document that a write keeps, each as JSON, by name.
std::vector<std::pair<std::string, std::string>> model_json(const wm::WordDocument& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string body;
  {
    json::Writer w = json::Writer::compact(body);
    json::Codec<wm::BlockList>::write(w, doc.body);
  }
  out.emplace_back("body", std::move(body));
  out.emplace_back("lastSection", json::to_compact(doc.last_section));
  for (const auto& [id, part] : doc.parts) out.emplace_back("part " + std::to_string(id), json::to_compact(part));
  out.emplace_back("styles", json::to_compact(*doc.styles));
  out.emplace_back("numbering", json::to_compact(*doc.numbering));
  for (const auto& [id, c] : doc.comments) out.emplace_back("comment " + std::to_string(id), json::to_compact(c));
  out.emplace_back("settings", json::to_compact(doc.settings));
  out.emplace_back("core", json::to_compact(doc.core));
  for (const auto& s : doc.sources) out.emplace_back("source", json::to_compact(s));
  for (const auto& p : doc.custom_props) out.emplace_back("customProp", json::to_compact(p));
  out.emplace_back("footnoteSeparators", json::to_compact(doc.footnote_separators));
  out.emplace_back("endnoteSeparators", json::to_compact(doc.endnote_separators));
  for (const auto& g : doc.glossary) out.emplace_back("glossary", json::to_compact(g));
  for (const auto& [key, bytes] : doc.media) out.emplace_back("media " + key, std::to_string(bytes->size()));
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i > 80 ? i - 80 : 0;
  return "\n  read:    ..." + a.substr(from, 500) + "\n  written: ..." + b.substr(from, 500);
}

// Differences that the written markup cannot avoid, by file and record:
struct KnownDifference {
  std::string_view file, record, why;
};
constexpr KnownDifference kKnown[] = {
    // The reader gives a bookmark mark the properties of a neighbouring run, and which run is
    // its neighbour depends on where the source placed the mark between runs; the writer
    // writes marks bare between runs.
    {"docx4j-Bookmark_crossrefs.docx", "body", "bookmark mark properties"},
    {"poi-FieldCodes.docx", "body", "bookmark mark properties"},
    {"poi-WordWithAttachments.docx", "body", "bookmark mark properties"},
    {"tika-testWORD_phonetic.docx", "body", "bookmark mark properties"},
    // Block-level content controls end after their last paragraph, so marks that the source
    // placed after the control's end come back inside it.
    {"docx4j-invoice2013.docx", "body", "content-control end and bookmark order"},
    // Right-to-left text is written in runs of one direction each, marked right-to-left.
    {"docx4j-arabic_numbering.docx", "body", "runs split by direction"},
    // Without a styles part the built-in table style's borders are written, and the reader
    // does not read a table style's own table properties.
    {"poi-55733.docx", "styles", "table style properties"},
    {"pydocx-sty-having-no-styles-part.docx", "styles", "table style properties"},
    // Without a font table the writer generates one that marks serif fonts roman, and the
    // reader takes the roman fonts of the font table read.
    {"poi-55733.docx", "settings", "roman fonts of a generated font table"},
};

bool known_difference(std::string_view file, std::string_view record) {
  return std::any_of(std::begin(kKnown), std::end(kKnown),
                     [&](const KnownDifference& k) { return k.file == file && k.record == record; });
}

TEST(DocxWriteRoundTrip, CorpusPackagesComeBackEqual) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const auto ext = entry.path().extension().string();
    if (ext == ".docx" || ext == ".docm" || ext == ".dotx" || ext == ".dotm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const bool have_unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
  const auto scratch = std::filesystem::temp_directory_path() / ("docxw-roundtrip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  std::size_t compared = 0, kept_parts = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto doc = read_docx_package(bytes);
    if (!doc) continue;
    const std::string ext = path.extension().string();
    const DocxKind kind = ext == ".docm"   ? DocxKind::MacroDocument
                          : ext == ".dotx" ? DocxKind::Template
                          : ext == ".dotm" ? DocxKind::MacroTemplate
                                           : DocxKind::Document;
    auto written = write_docx_package(*doc, kind);
    ASSERT_TRUE(written) << path << ": " << written.error().message();
    const auto out_path = scratch / path.filename();
    {
      std::ofstream out(out_path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));
    }
    if (have_unzip) {
      const std::string cmd = "unzip -tq '" + out_path.string() + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << path << ": unzip -t refuses the written package";
    }
    const auto report = penloom::validate::validate_docx_bytes(*written);
    std::string findings;
    for (const auto& f : report.findings) findings += "\n  " + f.rule + " " + f.part.value_or("") + ": " + f.message;
    EXPECT_EQ(report.verdict, penloom::validate::Verdict::Pass) << path << findings;

    // The same document as one Word 2003 XML file: well-formed, and recognised as that form.
    if (auto w2003 = write_wordml2003(*doc); w2003) {
      EXPECT_TRUE(xml::xml_parse_document(xml::xml_default_options(), *w2003)) << path << ": Word 2003 XML";
      EXPECT_EQ(docx_sniff_xml_kind(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(w2003->data()), w2003->size())),
                WordXmlKind::WordMl2003)
          << path;
    } else {
      ADD_FAILURE() << path << ": Word 2003 XML: " << w2003.error().message();
    }

    auto again = read_docx_package(*written);
    ASSERT_TRUE(again) << path << ": " << again.error().message();
    // Parts kept from the source come back byte for byte.
    for (const auto& [key, bytes] : doc->passthrough) {
      if (key.starts_with("penloom:")) continue;
      ++kept_parts;
      const auto* back = kept_part_as_written(again->passthrough, key);
      if (!back)
        ADD_FAILURE() << path.filename() << ": kept part " << key << " is missing after the round trip";
      else if (key.find("diagrams/data") != std::string::npos)
        EXPECT_EQ(without_relid_values(**back), without_relid_values(*bytes)) << path.filename() << ": kept part " << key;
      else
        EXPECT_TRUE(**back == *bytes) << path.filename() << ": kept part " << key << " changed";
    }
    rename_media_as_written(*doc, *written);
    renumber_parts(*doc);
    renumber_parts(*again);
    renumber_kept_markup_ids(*doc);
    renumber_kept_markup_ids(*again);
    normalize_written_forms(*doc);
    normalize_written_forms(*again);
    const auto before = model_json(*doc), after = model_json(*again);
    ++compared;
    std::map<std::string, std::vector<std::string>> by_name;
    for (const auto& [name, json] : after) by_name[name].push_back(json);
    std::map<std::string, std::size_t> used;
    for (const auto& [name, json] : before) {
      const auto it = by_name.find(name);
      const std::size_t k = used[name]++;
      if (it == by_name.end() || k >= it->second.size()) {
        ADD_FAILURE() << path.filename() << ": " << name << " is missing after the round trip";
        continue;
      }
      if (json != it->second[k] && !known_difference(path.filename().string(), name))
        ADD_FAILURE() << path.filename() << ": " << name << " differs" << first_difference(json, it->second[k]);
    }
    for (const auto& [name, list] : by_name)
      if (list.size() > used[name]) ADD_FAILURE() << path.filename() << ": " << name << " appears after the round trip";
  }
  if (!std::getenv("KEEP_SCRATCH")) std::filesystem::remove_all(scratch);
  EXPECT_GT(compared, 30u);
  std::printf("%zu packages compared, %zu kept parts\n", compared, kept_parts);
}

// A document with one of everything the writer adds parts or drawings for: the package passes
// the validator and unzip, and reads back.
TEST(DocxWriteRoundTrip, FullPackagePassesTheValidator) {
  wm::WordDocument doc;
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
  doc.media.emplace("image1.png", wm::SharedBytes::make(png));
  const Shared<wm::CharProps> plain(wm::CharProps{});
  const uint32_t box = doc.add_part_id(wm::PartKind::TextBox, wm::BlockList{wm::make_block(wm::Paragraph::from_text("box", plain))});
  const uint32_t note = doc.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(wm::Paragraph::from_text("note", plain))});
  wm::Paragraph p = wm::Paragraph::from_text("Text", plain);
  wm::ObjImage img;
  img.media = "image1.png";
  img.w = img.h = 20;
  wm::ObjImage floating = img;
  floating.float_.wrap = wm::WrapKind::Tight;
  wm::ObjShape shape;
  shape.kind = wm::ShapeKind::TextBox;
  shape.w = shape.h = 50;
  shape.story = box;
  wm::ObjGroup group;
  group.w = group.h = group.ch_w = group.ch_h = 40;
  group.children.push_back(wm::GroupChild{0, 0, img, std::nullopt});
  wm::ObjGroup canvas = group;
  canvas.canvas = wm::CanvasStyle{};
  wm::ObjGraphic chart;
  chart.w = chart.h = 100;
  chart.graphic = Owned<wm::Graphic>(wm::Graphic{});
  wm::ChartSpec spec;
  spec.categories = {"a", "b"};
  spec.series.push_back(wm::ChartSeries{});
  spec.series[0].values = {1.0, 2.0};
  chart.graphic->chart = Owned<wm::ChartSpec>(spec);
  for (wm::InlineObject o : std::vector<wm::InlineObject>{img, floating, shape, group, canvas, chart,
                                                          wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}})
    ASSERT_TRUE(p.insert_object(p.text.size(), std::move(o), plain));
  p.props.numbering = wm::NumRef{1, 0};
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  wm::AbstractNum a;
  a.levels.resize(1);
  doc.numbering_mut().abstracts.push_back(a);
  doc.numbering_mut().nums.push_back(wm::Num{1, 0, {}, {}});
  doc.custom_props.push_back(wm::CustomProp{"Client", "lpwstr", "ACME", "", false});
  doc.sources.push_back(wm::Source{});
  doc.sources[0].tag = "Src1";
  wm::BuildingBlock block;
  block.name = "Entry";
  doc.glossary.push_back(block);
  doc.settings.pageColor = wm::Rgb{0xEE, 0xEE, 0xEE};
  doc.passthrough.insert_or_assign("word/vbaProject.bin", Arc<std::string>::make(std::string("VBA")));

  for (const DocxKind kind : {DocxKind::Document, DocxKind::MacroDocument}) {
    const auto bytes = write_docx_package(doc, kind);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto report = penloom::validate::validate_docx_bytes(*bytes);
    std::string findings;
    for (const auto& f : report.findings) findings += "\n  " + f.rule + " " + f.part.value_or("") + ": " + f.message;
    EXPECT_EQ(report.verdict, penloom::validate::Verdict::Pass) << findings;
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
      const auto path = std::filesystem::temp_directory_path() / ("docxw-full-" + std::to_string(::getpid()) + ".docx");
      {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
      }
      EXPECT_EQ(std::system(("unzip -tq '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);
      std::filesystem::remove(path);
    }
    const auto back = read_docx_package(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->custom_props.size(), 1u);
    EXPECT_EQ(back->numbering->nums.size(), 1u);
    EXPECT_EQ(back->media.size(), 1u);
  }
}

}  // namespace
}  // namespace loom::docx
