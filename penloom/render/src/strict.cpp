#include "penloom/render/strict.hpp"

#include <algorithm>
#include <map>

#include "fmt/format.h"
#include "loom/base/utf8.hpp"
#include "penloom/page_setup/picture.hpp"
#include "penloom/render/media.hpp"

namespace penloom::render {

namespace {

uint64_t sat_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

struct Walk {
  const doc::Document& document;
  std::map<uint32_t, uint64_t> glyphs;
  std::vector<doc::MissingPicture> pictures;

  void visit(const DrawOp& op, uint32_t depth) {
    if (depth > GROUP_DEPTH_LIMIT) return;
    std::visit(
        [&](const auto& item) {
          using T = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<T, Glyphs>) {
            for (size_t i = 0; i < item.glyphs.size(); ++i) {
              if (item.glyphs[i].id != 0 || i >= item.clusters.size()) continue;
              size_t at = item.clusters[i].first;
              if (at >= item.text.size()) continue;
              char32_t c = loom::utf8::decode(item.text, at);
              auto& n = glyphs[uint32_t(c)];
              n = sat_add(n, 1);
            }
          } else if constexpr (std::is_same_v<T, Image>) {
            picture(item.media);
          } else if constexpr (requires { item.items; }) {
            for (const auto& child : item.items) visit(child, depth + 1);
          }
        },
        op.value);
  }

  void picture(const std::string& name) {
    auto found = document.media.find(name);
    std::optional<doc::StrictPictureReason> reason;
    if (found == document.media.end()) {
      reason = doc::StrictPictureReason::MissingPart;
    } else if (!metafile_kind(*found->second)) {
      auto probe = page_setup::picture_probe(*found->second);
      if (!probe)
        reason = probe.error().kind == page_setup::PictureError::Kind::NotSupported
                     ? doc::StrictPictureReason::UnsupportedFormat
                     : doc::StrictPictureReason::Undecodable;
    } else if (!media_prepared_metafile(document.media, name)) {
      reason = doc::StrictPictureReason::Undecodable;
    }
    if (reason) pictures.push_back({name, "", *reason});
  }
};

std::string cp_text(uint32_t cp) { return fmt::format("U+{:04X}", cp); }

}  // namespace

const char* strict_reason_name(doc::StrictPictureReason r) {
  switch (r) {
    case doc::StrictPictureReason::MissingPart: return "missing_part";
    case doc::StrictPictureReason::ExternalTarget: return "external_target";
    case doc::StrictPictureReason::LinkOnly: return "link_only";
    case doc::StrictPictureReason::Undecodable: return "undecodable";
    case doc::StrictPictureReason::UnsupportedFormat: return "unsupported_format";
  }
  return "undecodable";
}

std::string strict_reason_words(std::string_view name) {
  static const std::pair<const char*, const char*> table[] = {{"missing_part", "missing part"},
                                                              {"external_target", "external target"},
                                                              {"link_only", "link only"},
                                                              {"undecodable", "undecodable"},
                                                              {"unsupported_format", "unsupported format"}};
  for (auto [n, w] : table)
    if (name == n) return w;
  return std::string(name);
}

StrictReport strict_report_build(const doc::Document& document, const std::vector<const RenderPage*>& pages) {
  Walk walk{document, {}, {}};
  for (const RenderPage* page : pages)
    for (const PageLayer* layer : {&page->layers.header_footer, &page->layers.body})
      for (const auto& op : layer->items) walk.visit(op, 0);
  StrictReport r;
  r.total_missing_glyphs = walk.glyphs.size();
  for (auto [cp, count] : walk.glyphs) {
    if (r.missing_glyphs.size() == STRICT_LIST_LIMIT) {
      r.glyphs_truncated = true;
      break;
    }
    r.missing_glyphs.push_back({cp, count});
  }
  r.pictures_truncated = document.missingPictures.truncated;
  uint64_t duplicates = 0;
  std::vector<doc::MissingPicture> all = document.missingPictures.entries;
  all.insert(all.end(), walk.pictures.begin(), walk.pictures.end());
  for (const auto& p : all) {
    if (std::find(r.missing_pictures.begin(), r.missing_pictures.end(), p) != r.missing_pictures.end()) {
      duplicates = sat_add(duplicates, 1);
      continue;
    }
    if (r.missing_pictures.size() == STRICT_LIST_LIMIT) {
      r.pictures_truncated = true;
      break;
    }
    r.missing_pictures.push_back(p);
  }
  uint64_t found = sat_add(walk.pictures.size(), document.missingPictures.total);
  r.total_missing_pictures = std::max<uint64_t>(r.missing_pictures.size(), found > duplicates ? found - duplicates : 0);
  return r;
}

std::vector<std::string> strict_message_lines(const StrictReport& r) {
  std::vector<std::string> out;
  auto first_listed = [](bool truncated, size_t listed, uint64_t total) {
    return truncated && listed < total ? fmt::format(" (first {} listed)", listed) : std::string();
  };
  if (!r.missing_glyphs.empty()) {
    uint64_t n = r.glyphs_truncated ? std::max<uint64_t>(r.missing_glyphs.size(), r.total_missing_glyphs)
                                    : r.missing_glyphs.size();
    std::vector<std::string> items;
    for (const auto& g : r.missing_glyphs) items.push_back(fmt::format("{} (×{})", cp_text(g.cp), g.count));
    out.push_back(fmt::format("{} character{} cannot be drawn{}: {}{}", n, n == 1 ? "" : "s",
                              first_listed(r.glyphs_truncated, r.missing_glyphs.size(), r.total_missing_glyphs),
                              fmt::join(items, ", "), r.glyphs_truncated ? ", …" : ""));
  }
  if (!r.missing_pictures.empty()) {
    uint64_t n = r.pictures_truncated ? std::max<uint64_t>(r.missing_pictures.size(), r.total_missing_pictures)
                                      : r.missing_pictures.size();
    std::vector<std::string> items;
    for (const auto& p : r.missing_pictures) {
      std::string story = p.story.starts_with("word/") ? p.story.substr(5) : p.story;
      std::string words = strict_reason_words(strict_reason_name(p.reason));
      items.push_back(story.empty() ? fmt::format("{}: {}", p.part, words)
                                    : fmt::format("{} ({}): {}", p.part, story, words));
    }
    out.push_back(fmt::format("{} picture(s) left out{}: {}{}", n,
                              first_listed(r.pictures_truncated, r.missing_pictures.size(), r.total_missing_pictures),
                              fmt::join(items, "; "), r.pictures_truncated ? "; …" : ""));
  }
  return out;
}

std::string strict_refusal_message(const StrictReport& r) {
  return fmt::format("strict: {}", fmt::join(strict_message_lines(r), "; "));
}

}  // namespace penloom::render
