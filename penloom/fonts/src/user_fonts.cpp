// Fonts a user adds to the running database, and the bookkeeping of every change of the face set.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/names.hpp>

#include "database_state.hpp"
#include "face_tables.hpp"
#include "sfnt.hpp"

namespace penloom::fonts {

namespace fs = std::filesystem;

namespace {

// Faces asked of a user's file, so that one with more than the limit can be refused.
constexpr size_t kUserFaceProbe = USER_FONT_FACE_LIMIT + 1;
// Characters of the file name kept in a stored name.
constexpr size_t kStoredNameChars = 64;
// Numbered name candidates tried before giving up on uniqueness.
constexpr int kMaxNumberedName = 9999;

std::mutex& store_mutex() {
  static std::mutex m;
  return m;
}

std::pair<std::string, std::string> split_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered(std::string_view name, std::string_view number) {
  auto [stem, ext] = split_extension(name);
  return stem + "-" + std::string(number) + (name.rfind('.') == std::string_view::npos ? "" : "." + ext);
}

// Logged conditions that need no user action go to the diagnostic log, which has no output here.
void log_warning(std::string_view, std::string_view) {}

}  // namespace

std::string user_font_file_name(std::string_view source, std::span<const uint8_t> data) {
  size_t slash = source.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? source : source.substr(slash + 1);
  size_t dot = last.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? last : last.substr(0, dot);
  std::string name = file_safe_name(stem, kStoredNameChars);
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!name.empty() && ws(name.front())) name.erase(name.begin());
  while (!name.empty() && ws(name.back())) name.pop_back();
  if (name.empty() || name.front() == '-') name = "font" + name;
  auto kind = font_kind_sniff(data);
  const char* ext = kind == FontKind::OpenType ? "otf" : kind == FontKind::Collection ? "ttc" : "ttf";
  return name + "." + ext;
}

std::string unique_user_font_label(std::string_view candidate, const std::vector<UserFontRecord>& records) {
  auto used = [&](std::string_view n) {
    return std::any_of(records.begin(), records.end(), [&](const UserFontRecord& r) { return loom::ascii_iequals(r.file, n); });
  };
  if (!used(candidate)) return std::string(candidate);
  for (int k = 2; k <= kMaxNumberedName; ++k) {
    std::string name = numbered(candidate, std::to_string(k));
    if (!used(name)) return name;
  }
  return numbered(candidate, "x");
}

loom::Result<fs::path, std::string> store_user_font_file(const fs::path& folder, std::string_view file_name,
                                                         std::span<const uint8_t> data) {
  std::lock_guard lock(store_mutex());
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return loom::fail(ec.message());
  std::string name(file_name);
  if (fs::exists(fs::symlink_status(folder / name, ec))) {
    std::string chosen = numbered(file_name, "x");
    for (int i = 2; i <= kMaxNumberedName; ++i) {
      std::string candidate = numbered(file_name, std::to_string(i));
      if (!fs::exists(fs::symlink_status(folder / candidate, ec))) {
        chosen = candidate;
        break;
      }
    }
    name = chosen;
  }
  fs::path temp = folder / ("." + name + ".part");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    if (::unlink(temp.c_str()) != 0) return loom::fail(std::string(std::strerror(errno)));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  }
  if (fd < 0) return loom::fail(std::string(std::strerror(errno)));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return loom::fail(error);
    }
    done += size_t(n);
  }
  if (::close(fd) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return loom::fail(error);
  }
  fs::path target = folder / name;
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return loom::fail(error);
  }
  return target;
}

void fontdb_font_set_changed(FontDatabase& db) {
  auto& s = db.state();
  s.font_set_generation.fetch_add(1);
  {
    std::unique_lock lock(s.char_answers.mutex);
    s.char_answers.map = {};
    s.char_answers.length_stamp = s.char_answers.generation_stamp = 0;
  }
  for (SetAnswers* a : {&s.set_answers, &s.run_answers}) {
    std::unique_lock lock(a->mutex);
    a->map = {};
    a->length_stamp = a->generation_stamp = a->held = 0;
  }
}

loom::Result<UserFontAdded, FontFileError> fontdb_add_user_font(FontDatabase& db, std::string_view source_name,
                                                               std::span<const uint8_t> input) {
  using E = FontFileError;
  auto loaded = font_data_load(input);
  if (!loaded) return loom::fail(loaded.error());
  auto& s = db.state();
  {
    std::shared_lock lock(s.user_mutex);
    if (s.user_fonts.size() >= USER_FONT_RECORD_LIMIT) return loom::fail(E{E::TooManyAdded{}});
  }
  std::vector<uint8_t>& data = *loaded;
  if (data.size() < 12) return loom::fail(E{E::Unreadable{"not a valid OpenType file"}});
  if (sfnt::u32(data, 0) != sfnt::tag("ttcf") && !sfnt::open(data, 0))
    return loom::fail(E{E::Unreadable{"not a valid OpenType file"}});
  auto listed = font_data_faces(data, kUserFaceProbe);
  if (listed.empty()) return loom::fail(E{E::Unreadable{"no face with a family name"}});
  if (listed.size() > USER_FONT_FACE_LIMIT)
    return loom::fail(E{E::Unreadable{"more than " + std::to_string(USER_FONT_FACE_LIMIT) + " faces"}});
  std::string stored_name = user_font_file_name(source_name, data);
  auto buffer = loom::Arc<std::vector<uint8_t>>::make(std::move(data));
  std::vector<FaceRef> built;
  for (auto& df : listed) {
    std::string face_name = *df.names.family + " " + df.names.style;
    auto face = FontFace::create(FontData::shared(buffer), df.index, *df.names.family, df.names.style, df.names.legacy,
                                 df.names.aliases, df.names.variations);
    if (!face || !(*face)->readable()) return loom::fail(E{E::Unreadable{face_name + " doesn't parse"}});
    auto map = sfnt::choose_cmap((*face)->table("cmap"));
    bool maps = false;
    sfnt::cmap_for_each(map, [&](uint32_t, uint32_t g) {
      if (g != 0) maps = true;
      return !maps;
    });
    if (!maps) return loom::fail(E{E::Unreadable{face_name + " maps no characters"}});
    built.push_back(std::move(*face));
  }

  UserFontRecord record;
  {
    std::unique_lock user_lock(s.user_mutex);
    std::string label = unique_user_font_label(stored_name, s.user_fonts);
    std::vector<FaceRef> fresh;
    {
      std::unique_lock lock(s.faces_mutex);
      for (const auto& f : built) {
        bool dup = std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& g) {
          return loom::ascii_iequals(g->family(), f->family()) && loom::ascii_iequals(g->style(), f->style());
        });
        if (dup) continue;
        s.faces.push_back(f);
        fresh.push_back(f);
      }
      s.face_count.store(s.faces.size());
    }
    if (fresh.empty()) {
      std::vector<std::string> names;
      for (const auto& f : built)
        if (names.empty() || names.back() != f->family()) names.push_back(f->family());
      return loom::fail(E{E::AlreadyAvailable{names}});
    }
    record.file = label;
    for (const auto& f : fresh) {
      record.faces.emplace_back(f->family(), f->style());
      record.face_ids.push_back(f->id());
    }
    s.user_fonts.push_back(record);
  }
  fontdb_font_set_changed(db);

  auto folder = fontdb_user_font_folder(db);
  if (!folder) return UserFontAdded{std::move(record), std::nullopt};
  std::optional<std::string> warning;
  auto stored = store_user_font_file(*folder, record.file, *buffer);
  if (stored) {
    record.file = stored->filename().string();
    record.path = *stored;
  } else {
    log_warning("penloom_fonts::fontdb::user",
                "couldn't store the font " + std::string(source_name) + " in " + folder->string() + ": " + stored.error());
    warning = "added for this session only: couldn't store it in " + folder->string() + ": " + stored.error();
  }
  {
    std::unique_lock lock(s.user_mutex);
    for (auto& r : s.user_fonts)
      if (r.face_ids == record.face_ids) {
        r.file = record.file;
        r.path = record.path;
        break;
      }
  }
  return UserFontAdded{std::move(record), std::move(warning)};
}

loom::Result<std::vector<UserFontRecord>, FontFileError> fontdb_remove_user_font(FontDatabase& db,
                                                                                 std::string_view family) {
  using E = FontFileError;
  auto& s = db.state();
  std::vector<UserFontRecord> removed;
  {
    std::unique_lock user_lock(s.user_mutex);
    std::vector<uint32_t> ids;
    {
      std::shared_lock lock(s.faces_mutex);
      for (const auto& f : s.faces)
        if (f->answers_to_family(family)) ids.push_back(f->id());
    }
    std::vector<UserFontRecord> kept;
    for (auto& r : s.user_fonts) {
      bool selected =
          std::any_of(r.faces.begin(), r.faces.end(), [&](auto& f) { return loom::ascii_iequals(f.first, family); }) ||
          std::any_of(r.face_ids.begin(), r.face_ids.end(),
                      [&](uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
      (selected ? removed : kept).push_back(std::move(r));
    }
    s.user_fonts = std::move(kept);
  }
  if (removed.empty()) return loom::fail(E{E::NotAdded{std::string(family)}});
  std::vector<uint32_t> drop;
  for (const auto& r : removed) drop.insert(drop.end(), r.face_ids.begin(), r.face_ids.end());
  {
    std::unique_lock lock(s.faces_mutex);
    std::erase_if(s.faces, [&](const FaceRef& f) { return std::find(drop.begin(), drop.end(), f->id()) != drop.end(); });
    s.face_count.store(s.faces.size());
  }
  for (const auto& r : removed) {
    if (!r.path) continue;
    std::error_code ec;
    fs::remove(*r.path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
      log_warning("penloom_fonts::fontdb::user", "couldn't delete the font file " + r.path->string() + ": " + ec.message());
  }
  fontdb_font_set_changed(db);
  return removed;
}

std::optional<fs::path> fontdb_user_font_folder(FontDatabase& db) {
  std::shared_lock lock(db.state().user_mutex);
  return db.state().user_folder;
}

std::vector<UserFontRecord> fontdb_user_fonts(FontDatabase& db) {
  std::shared_lock lock(db.state().user_mutex);
  return db.state().user_fonts;
}

}  // namespace penloom::fonts
