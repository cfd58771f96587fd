#pragma once
// Content controls: form regions (text, check box, lists, dates, pictures, galleries,
// repeating sections) inline in paragraphs or around tables, rows and cells.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

enum class ControlLock : uint8_t { Unlocked, SdtLocked, ContentLocked, SdtContentLocked };
LOOM_ENUM_NAMES(ControlLock, "ControlLock", "unlocked", "sdtLocked", "contentLocked", "sdtContentLocked");

struct ListItem {
  std::string display, value;
  friend bool operator==(const ListItem&, const ListItem&) = default;
};
struct RadioState {
  uint32_t form = 0;
  std::string group;
  bool default_selected = false;
  friend bool operator==(const RadioState&, const RadioState&) = default;
};

struct CtlRichText { friend bool operator==(const CtlRichText&, const CtlRichText&) = default; };
struct CtlText { bool multiLine = false; friend bool operator==(const CtlText&, const CtlText&) = default; };
struct CtlCheckBox {
  bool checked = false;
  char32_t checkedChar = U'\u2612';
  std::string checkedFont;
  char32_t uncheckedChar = U'\u2610';
  std::string uncheckedFont;
  friend bool operator==(const CtlCheckBox&, const CtlCheckBox&) = default;
};
struct CtlComboBox {
  std::vector<ListItem> items;
  std::string lastValue;
  friend bool operator==(const CtlComboBox&, const CtlComboBox&) = default;
};
struct CtlDropDown {
  std::vector<ListItem> items;
  std::string lastValue;
  friend bool operator==(const CtlDropDown&, const CtlDropDown&) = default;
};
struct CtlDate {
  std::string fullDate, format, lid, calendar, storeAs;
  friend bool operator==(const CtlDate&, const CtlDate&) = default;
};
struct CtlPicture { friend bool operator==(const CtlPicture&, const CtlPicture&) = default; };
struct CtlGallery {
  bool list = false;
  std::string gallery, category;
  bool unique = false;
  friend bool operator==(const CtlGallery&, const CtlGallery&) = default;
};
struct CtlRepeatingSection {
  std::string title;
  bool noInsertDelete = false;
  friend bool operator==(const CtlRepeatingSection&, const CtlRepeatingSection&) = default;
};
struct CtlRepeatingSectionItem {
  friend bool operator==(const CtlRepeatingSectionItem&, const CtlRepeatingSectionItem&) = default;
};
using ControlKind = std::variant<CtlRichText, CtlText, CtlCheckBox, CtlComboBox, CtlDropDown, CtlDate, CtlPicture,
                                 CtlGallery, CtlRepeatingSection, CtlRepeatingSectionItem>;

struct ContentControl {
  std::optional<int64_t> id;
  std::string tag, title;
  ControlLock lock = ControlLock::Unlocked;
  std::string placeholder;
  bool showingPlaceholder = false, temporary = false;
  ControlKind kind;
  std::optional<RadioState> radio;
  std::string placeholderText;
  bool block = false;
  std::string rprXml;
  Owned<CharProps> runProps;
  std::vector<std::string> extra;
  std::string endPrXml;
  std::optional<std::array<float, 2>> formSize;
  std::optional<float> formRaise;
  std::string formXml;

  // A control of `kind` with the placeholder text that kind shows.
  static ContentControl create(ControlKind kind);
  friend bool operator==(const ContentControl&, const ContentControl&) = default;
};

// Controls that open before and close after a table, row or cell.
struct ControlWrap {
  std::vector<ContentControl> open;
  uint32_t close = 0;
  bool is_empty() const { return open.empty() && close == 0; }
  friend bool operator==(const ControlWrap&, const ControlWrap&) = default;
};

}  // namespace loom::wordmodel
