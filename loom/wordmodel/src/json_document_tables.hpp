#pragma once
// The tables of the document records' JSON forms (private to json_document.cpp; other files use
// the compiled entry points of json/document.hpp).
//
// Keys are the records' member names. A level leaves out an unset restart level and tab stop
// and writes an unset linked style as null; a comment always writes "parent" (null for a thread
// root) and its durable id, UTC date and extensions only when present; settings leave out what
// is unset, false or empty, except the members every reader expects.

#include "json_content_tables.hpp"
#include "loom/wordmodel/document_keys.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace loom::wordmodel {

// ---- numbering
#define WORDMODEL_JSON_RUN_PROPS(T, member, key, rule) LOOM_JSON_KEY(T, runProps, key, rule)
inline constexpr js::Field level_json[] = {LOOM_LEVEL_KEYS(Level, LOOM_JSON_KEY, WORDMODEL_JSON_RUN_PROPS)};
constexpr js::RecordDesc json_record(const Level*) { return js::record("Level", level_json); }

// A list definition's name is optional text: null (the product's "no name") reads as empty.
struct OptionalNameCodec {
  static bool read(js::In& in, std::string& v) {
    std::optional<std::string> name;
    if (!js::Codec<std::optional<std::string>>::read(in, name)) return false;
    v = name.value_or(std::string());
    return true;
  }
  static void write(js::Writer& w, const std::string& v) { js::Codec<std::string>::write(w, v); }
};

// A value held empty for "none" whose JSON form may also say none with null.
template <class T> struct NullAsEmptyCodec {
  static bool read(js::In& in, T& v) {
    std::optional<T> held;
    if (!js::Codec<std::optional<T>>::read(in, held)) return false;
    v = held ? std::move(*held) : T{};
    return true;
  }
  static void write(js::Writer& w, const T& v) { js::Codec<T>::write(w, v); }
};
// Held empty when absent: null reads as absent too.
#define WORDMODEL_JSON_HELD_EMPTY(T, member, key, rule) \
  js::field<&T::member, NullAsEmptyCodec<std::remove_cvref_t<decltype(T::member)>>>(key, js::skip_empty),

#define WORDMODEL_JSON_NAME(T, member, key, rule) js::field<&T::member, OptionalNameCodec>(key, js::rule),
inline constexpr js::Field abstract_num_json[] = {
    LOOM_ABSTRACT_NUM_KEYS(AbstractNum, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, WORDMODEL_JSON_NAME)};
constexpr js::RecordDesc json_record(const AbstractNum*) { return js::record("AbstractNum", abstract_num_json); }

// Start overrides are written as an ordered list of [level, start] pairs, as the product writes
// them; a level given twice keeps its last start.
struct StartOverridesCodec {
  using Pairs = std::vector<std::pair<uint8_t, uint32_t>>;
  static bool read(js::In& in, std::map<uint8_t, uint32_t>& v) {
    Pairs pairs;
    if (!js::Codec<Pairs>::read(in, pairs)) return false;
    v.clear();
    for (const auto& [level, start] : pairs) v.insert_or_assign(level, start);
    return true;
  }
  static void write(js::Writer& w, const std::map<uint8_t, uint32_t>& v) {
    js::Codec<Pairs>::write(w, Pairs(v.begin(), v.end()));
  }
};

inline constexpr js::Field num_json[] = {
    LOOM_JSON_KEY(Num, id, "id", dflt) LOOM_JSON_KEY(Num, abstractId, "abstractId", dflt)
    js::field<&Num::startOverrides, StartOverridesCodec>("startOverrides", js::dflt),
    LOOM_JSON_KEY(Num, levelOverrides, "levelOverrides", dflt)};
constexpr js::RecordDesc json_record(const Num*) { return js::record("Num", num_json); }

inline constexpr js::Field numbering_json[] = {LOOM_NUMBERING_KEYS(Numbering, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Numbering*) { return js::record("Numbering", numbering_json); }

// ---- settings
inline constexpr js::Field math_settings_json[] = {
    LOOM_JSON_KEY(MathSettings, brkBin, "brkBin", dflt) LOOM_JSON_KEY(MathSettings, brkBinSub, "brkBinSub", dflt)
    LOOM_JSON_KEY(MathSettings, wrapIndent, "wrapIndent", dflt) LOOM_JSON_KEY(MathSettings, wrapRight, "wrapRight", dflt)};
constexpr js::RecordDesc json_record(const MathSettings*) { return js::record("MathProps", math_settings_json); }

// A zoom's percentage is a required number (null refused) and its fit mode one of three names or
// null, as the product reads them: a zoom the product would refuse never crosses.
struct ZoomPercentCodec {
  static bool read(js::In& in, std::optional<uint32_t>& v) {
    uint32_t n = 0;
    if (!js::Codec<uint32_t>::read(in, n)) return false;
    v = n;
    return true;
  }
  static void write(js::Writer& w, const std::optional<uint32_t>& v) { js::Codec<std::optional<uint32_t>>::write(w, v); }
};
enum class ZoomFitName : uint8_t { onePage, pageWidth, textWidth };
LOOM_ENUM_NAMES(ZoomFitName, "ZoomFit", "onePage", "pageWidth", "textWidth");
struct ZoomFitCodec {
  static bool read(js::In& in, std::optional<std::string>& v) {
    std::optional<ZoomFitName> fit;
    if (!js::Codec<std::optional<ZoomFitName>>::read(in, fit)) return false;
    if (fit)
      v = std::string(loom::EnumNames<ZoomFitName>::names[static_cast<std::size_t>(*fit)]);
    else
      v.reset();
    return true;
  }
  static void write(js::Writer& w, const std::optional<std::string>& v) {
    js::Codec<std::optional<std::string>>::write(w, v);
  }
};
inline constexpr js::Field zoom_json[] = {js::field<&Zoom::percent, ZoomPercentCodec>("percent", js::req),
                                          js::field<&Zoom::fit, ZoomFitCodec>("fit", js::dflt)};
constexpr js::RecordDesc json_record(const Zoom*) { return js::record("Zoom", zoom_json); }
inline constexpr js::Field odf_layout_json[] = {LOOM_JSON_KEY(OdfLayout, tabsFromIndent, "tabsFromIndent", dflt)};
constexpr js::RecordDesc json_record(const OdfLayout*) { return js::record("OdfLayout", odf_layout_json); }

// Note properties are written only when one of their four members is set.
template <auto M> bool notes_unset(const Settings& s) { return js::all_left_out(s.*M); }
#define WORDMODEL_JSON_NOTES(T, member, key, rule) js::field_if<&T::member, &notes_unset<&T::member>>(key),
// An unset compatibility mode is left out, and read back as unset.
#define WORDMODEL_JSON_OPT_KEY(T, member, key, rule) LOOM_JSON_KEY(T, member, key, opt)

// Optional values that are unset, false flags and empty lists are left out, except the four
// optional values written as null (page colour, page picture, watermark, protection) and the
// flags every reader expects.
inline constexpr js::Field settings_json[] = {LOOM_SETTINGS_KEYS(Settings, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_NO_KEY,
                                                                 LOOM_JSON_KEY, LOOM_JSON_KEY, WORDMODEL_JSON_NOTES,
                                                                 WORDMODEL_JSON_OPT_KEY)};
// Reading starts from the default settings, but with no compatibility mode: the writer leaves an
// unset mode out, and reading it back must not bring a new document's mode in.
inline void settings_init(void* rec) {
  auto* s = static_cast<Settings*>(rec);
  *s = Settings{};
  s->compatMode.reset();
}
constexpr js::RecordDesc json_record(const Settings*) { return js::record("Settings", settings_json, settings_init); }

// ---- properties, comments, revisions, sources, glossary
inline constexpr js::Field core_props_json[] = {LOOM_CORE_PROPS_KEYS(CoreProps, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CoreProps*) { return js::record("CoreProps", core_props_json); }

inline constexpr js::Field comment_json[] = {
    LOOM_COMMENT_KEYS(Comment, LOOM_JSON_KEY, LOOM_JSON_KEY, WORDMODEL_JSON_HELD_EMPTY)};
constexpr js::RecordDesc json_record(const Comment*) { return js::record("Comment", comment_json); }

// A revision's kind is held as text but read as one of three names, as the product reads it: an
// unknown name fails, and an absent kind is an insertion.
enum class RevisionKindName : uint8_t { insert, delete_, format };
LOOM_ENUM_NAMES(RevisionKindName, "RevisionKind", "insert", "delete", "format");
struct RevisionKindCodec {
  static bool read(js::In& in, std::string& v) {
    RevisionKindName kind{};
    if (!js::Codec<RevisionKindName>::read(in, kind)) return false;
    v = loom::EnumNames<RevisionKindName>::names[static_cast<std::size_t>(kind)];
    return true;
  }
  static void write(js::Writer& w, const std::string& v) { js::Codec<std::string>::write(w, v); }
};
inline void revision_init(void* rec) {
  Revision r;
  r.kind = "insert";
  *static_cast<Revision*>(rec) = std::move(r);
}

inline constexpr js::Field revision_json[] = {
    js::field<&Revision::kind, RevisionKindCodec>("kind", js::dflt), LOOM_JSON_KEY(Revision, author, "author", dflt)
    LOOM_JSON_KEY(Revision, date, "date", dflt)
    // An empty text is "no move" and "no UTC date": left out when written, null read as empty.
    js::field<&Revision::move_name, OptionalNameCodec>("move_name", js::skip_empty),
    js::field<&Revision::date_utc, OptionalNameCodec>("date_utc", js::skip_empty)};
constexpr js::RecordDesc json_record(const Revision*) { return js::record("Revision", revision_json, revision_init); }

inline constexpr js::Field source_json[] = {LOOM_SOURCE_KEYS(Source, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Source*) { return js::record("Source", source_json); }

inline constexpr js::Field custom_prop_json[] = {
    LOOM_CUSTOM_PROP_KEYS(CustomProp, LOOM_JSON_KEY, WORDMODEL_JSON_HELD_EMPTY)};
constexpr js::RecordDesc json_record(const CustomProp*) { return js::record("CustomProp", custom_prop_json); }

#define WORDMODEL_JSON_DFLT_KEY(T, member, key, rule) LOOM_JSON_KEY(T, member, key, dflt)
inline constexpr js::Field building_block_json[] = {
    LOOM_BUILDING_BLOCK_KEYS(BuildingBlock, LOOM_JSON_KEY, WORDMODEL_JSON_DFLT_KEY)};
constexpr js::RecordDesc json_record(const BuildingBlock*) { return js::record("BuildingBlock", building_block_json); }

}  // namespace loom::wordmodel
