#pragma once
// Content controls: typed regions of a story delimited by a start and an end marker, or
// wrapped around tables, rows and cells.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "penloom/doc/char_props.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;

enum class ControlLock : uint8_t { unlocked, sdtLocked, contentLocked, sdtContentLocked };
LOOM_ENUM_NAMES(ControlLock, "ControlLock", "unlocked", "sdtLocked", "contentLocked", "sdtContentLocked");

struct ListItem {
  std::string display;
  std::string value;
  friend bool operator==(const ListItem&, const ListItem&) = default;
};

namespace control_kind {
struct RichText {
  friend bool operator==(const RichText&, const RichText&) = default;
};
struct Text {
  bool multiLine = false;
  friend bool operator==(const Text&, const Text&) = default;
};
struct CheckBox {
  bool checked = false;
  char32_t checkedChar = U'\u2612';
  std::string checkedFont;
  char32_t uncheckedChar = U'\u2610';
  std::string uncheckedFont;
  friend bool operator==(const CheckBox&, const CheckBox&) = default;
};
struct ComboBox {
  std::vector<ListItem> items;
  std::string lastValue;
  friend bool operator==(const ComboBox&, const ComboBox&) = default;
};
struct DropDown {
  std::vector<ListItem> items;
  std::string lastValue;
  friend bool operator==(const DropDown&, const DropDown&) = default;
};
struct Date {
  std::string fullDate, format, lid, calendar, storeAs;
  friend bool operator==(const Date&, const Date&) = default;
};
struct Picture {
  friend bool operator==(const Picture&, const Picture&) = default;
};
struct Gallery {
  bool list = false;
  std::string gallery, category;
  bool unique = false;
  friend bool operator==(const Gallery&, const Gallery&) = default;
};
struct RepeatingSection {
  std::string title;
  bool noInsertDelete = false;
  friend bool operator==(const RepeatingSection&, const RepeatingSection&) = default;
};
struct RepeatingSectionItem {
  friend bool operator==(const RepeatingSectionItem&, const RepeatingSectionItem&) = default;
};
}  // namespace control_kind

using ControlKind = std::variant<control_kind::RichText, control_kind::Text, control_kind::CheckBox,
                                 control_kind::ComboBox, control_kind::DropDown, control_kind::Date,
                                 control_kind::Picture, control_kind::Gallery, control_kind::RepeatingSection,
                                 control_kind::RepeatingSectionItem>;

struct ContentControl {
  std::optional<int64_t> id;
  std::string tag;
  std::string title;
  ControlLock lock = ControlLock::unlocked;
  std::string placeholder;
  bool showingPlaceholder = false;
  bool temporary = false;
  ControlKind kind;
  std::string placeholderText;
  bool block = false;  // encloses whole paragraphs
  std::string rprXml;
  std::optional<CharProps> runProps;
  std::vector<std::string> extra;
  std::string endPrXml;
  std::optional<std::array<float, 2>> formSize;
  std::optional<float> formRaise;
  std::string formXml;

  // A new, empty, unlocked control of `kind` with the kind's placeholder text ("Type here.",
  // "Pick an option.", "Pick a date." or none).
  static ContentControl create(ControlKind kind);
  // Whether the lock forbids deleting the whole control, or editing its content.
  bool locks_deletion() const { return lock == ControlLock::sdtLocked || lock == ControlLock::sdtContentLocked; }
  bool locks_content() const { return lock == ControlLock::contentLocked || lock == ControlLock::sdtContentLocked; }
  friend bool operator==(const ContentControl&, const ContentControl&) = default;
};

// The controls that open just before a table, row or cell (outermost first) and the number
// of open controls that close just after it.
struct ControlWrap {
  std::vector<ContentControl> open;
  uint32_t close = 0;
  bool empty() const { return open.empty() && close == 0; }
  friend bool operator==(const ControlWrap&, const ControlWrap&) = default;
};

}  // namespace penloom::doc
