#pragma once
// The engine's working view of content controls: the cleaning rule for texts commands store in a
// control, the date rules of date pickers, the placeholder style, and the refusal that also sets
// the session's status message. The developer family's insert commands stand on these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::doc {
struct StyleSheet;
}

namespace penloom::engine {

class Session;

// Texts commands store in a control (titles, tags, placeholders, list items, date formats) keep
// at most this many characters.
inline constexpr std::size_t kMaxControlText = 1024;

// Drops U+0000-U+001F, U+007F-U+009F and U+FFFC, then keeps the first `limit` characters; the
// text is not trimmed.
std::string strip_control_chars(std::string_view text, std::size_t limit);

struct IsoDate {
  int32_t year = 1;
  uint32_t month = 1;
  uint32_t day = 1;
  friend bool operator==(const IsoDate&, const IsoDate&) = default;
};
// "YYYY-MM-DD" after trimming white space; whatever follows the tenth byte is ignored. Year 0,
// month 13 or 30 February give nothing.
std::optional<IsoDate> parse_iso_date(std::string_view text);
// The month's length in the proleptic Gregorian calendar.
uint32_t days_in_month(int32_t year, uint32_t month);
// The date written by a date picture ("M/d/yyyy") at midnight, in the default language.
std::string control_date_text(std::string_view format, const IsoDate& date);
// The parameter error "date: YYYY-MM-DD".
CmdError date_param_error();
// Sets the session's status message to `message` and returns the failure with the same text.
CmdError content_control_refusal(Session& session, std::string_view message);

// The id of the first character style named "Placeholder Text" (ASCII case ignored), else
// "PlaceholderText".
std::string placeholder_style_id(const doc::StyleSheet& sheet);
// A copy without the placeholder character style.
doc::CharProps strip_placeholder_style(const doc::StyleSheet& sheet, doc::CharProps props);
// `base` in the placeholder style; the style is added to the document (grey text) when missing.
doc::CharProps placeholder_props(Session& session, doc::CharProps base);

// Before text is inserted at the selection: a caret at the edge of a control that takes no typed
// text leaves it; a control at the selection's start that may not take text refuses (setting the
// status message); a shown placeholder is selected whole and handed over, and the properties the
// typed text gets are returned. Nothing: type as usual.
loom::Result<std::optional<doc::CharProps>, CmdError> content_control_before_typing(Session& session);
// After a deletion: an emptied control at the caret shows its placeholder again (caret in front).
loom::Result<void, CmdError> content_control_restore_placeholder(Session& session);

}  // namespace penloom::engine
