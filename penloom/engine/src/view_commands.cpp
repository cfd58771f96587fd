// The view family: layout modes, reading settings, display switches, panes and zoom. Most of its
// switches are declared rows over one generic handler; none of them changes the document.

#include "families.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// A switch of the view: a `value` boolean sets it, anything else flips it. `inverted` switches
// store the opposite (the view keeps "white space shown", the command hides it); `excludes` is a
// switch turned off when this one turns on; `repaint` drops the page renderings.
struct ViewFlag {
  bool ViewState::* flag = nullptr;
  bool inverted = false;
  bool ViewState::* excludes = nullptr;
  bool repaint = false;
};

CmdResult run_view_flag(Session& s, const Tree& params, const ViewFlag& k) {
  ViewState& v = s.cur.view;
  const bool now = k.inverted ? !(v.*k.flag) : v.*k.flag;
  const bool next = params_bool(params, "value").value_or(!now);
  v.*k.flag = k.inverted ? !next : next;
  if (next && k.excludes) v.*k.excludes = false;
  if (k.repaint) s.invalidate_render_caches();
  Tree result = Tree::object();
  result.insert("value", Tree::boolean(next));
  return result;
}

template <const ViewFlag& K> CmdResult view_flag_handler(Session& s, const Tree& params) {
  return run_view_flag(s, params, K);
}

constexpr ViewFlag kMarks{&ViewState::marks, false, nullptr, true};
constexpr ViewFlag kHideWhiteSpace{&ViewState::white_space, true};
constexpr ViewFlag kFocus{&ViewState::focus, false, &ViewState::full_screen_view};
constexpr ViewFlag kFullScreenView{&ViewState::full_screen_view, false, &ViewState::focus};
constexpr ViewFlag kRuler{&ViewState::ruler};
constexpr ViewFlag kGridlines{&ViewState::gridlines};
constexpr ViewFlag kTableGridlines{&ViewState::table_gridlines};
constexpr ViewFlag kNavPane{&ViewState::nav_pane};
constexpr ViewFlag kDarkMode{&ViewState::dark_mode};
constexpr ViewFlag kStylesPane{&ViewState::styles_pane};
constexpr ViewFlag kCommentsPane{&ViewState::comments_pane};
constexpr ViewFlag kAccessibilityPane{&ViewState::accessibility_pane};
constexpr ViewFlag kAltTextPane{&ViewState::alt_text_pane};
constexpr ViewFlag kFormatShapePane{&ViewState::format_shape_pane};
constexpr ViewFlag kFullScreen{&ViewState::full_screen};
constexpr ViewFlag kShowMarkup{&ViewState::show_markup, false, nullptr, true};

CmdResult view_read_text_size(Session& s, const Tree& params) {
  using loom::json::Kind;
  const Tree* value = params_member(params, "value");
  if (!value || (value->kind() != Kind::floating && value->kind() != Kind::signed_ && value->kind() != Kind::unsigned_))
    return loom::fail(CmdError::bad_params("reading text size must be a percentage"));
  const double percent = value->kind() == Kind::floating  ? value->as_float()
                         : value->kind() == Kind::signed_ ? static_cast<double>(value->as_signed())
                                                          : static_cast<double>(value->as_unsigned());
  if (!(percent >= 75 && percent <= 150)) return loom::fail(CmdError::bad_params("reading text size must be 75–150%"));
  s.cur.view.read_text_size = static_cast<float>(percent / 100);
  Tree result = Tree::object();
  result.insert("percent", *value);
  return result;
}

const CommandRecord kTable[] = {
    {"view.marks", "Show/Hide ¶", "Home › Paragraph", "Mod+Shift+8 / Mod+8",
     "{}",
     always_available, view_flag_handler<kMarks>, false},
    {"view.printLayout", "Print Layout", "View › Views", "Mod+Alt+P",
     "{}",
     not_built, refuse_not_built, false},
    {"view.webLayout", "Web Layout", "View › Views", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.draft", "Draft", "View › Views", "Mod+Alt+N",
     "{}",
     not_built, refuse_not_built, false},
    {"view.outline", "Outline", "View › Views", "Mod+Alt+O",
     "{}",
     not_built, refuse_not_built, false},
    {"view.readMode", "Read Mode", "View › Views", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.readColumnWidth", "Reading Column Width", "Reading › Layout", "",
     "{\"value\": \"auto\" | \"narrow\" | \"medium\" | \"wide\" | \"page\"}",
     not_built, refuse_not_built, false},
    {"view.readTextSize", "Reading Text Size", "Reading › Layout", "",
     "{\"value\": percent (75–150)}",
     always_available, view_read_text_size, false},
    {"view.readLineSpacing", "Reading Line Spacing", "Reading › Layout", "",
     "{\"value\": \"document\" | 1.0 | 1.25 | 1.5 | 2.0}",
     not_built, refuse_not_built, false},
    {"view.readPageColor", "Reading Page Color", "Reading › Layout", "",
     "{\"value\": \"none\" | \"sepia\" | \"inverse\"}",
     not_built, refuse_not_built, false},
    {"view.paperColor", "Screen Paper Color", "View › Display", "",
     "{\"value\": \"document\" | \"green\" | \"cream\" | \"gray\"}",
     not_built, refuse_not_built, false},
    {"view.textSmoothing", "Screen Text Smoothing", "View › Display", "",
     "{\"value\": \"system\" | \"grayscale\" | \"subpixel\"}",
     not_built, refuse_not_built, false},
    {"view.hideWhiteSpace", "Hide White Space", "View › Show", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kHideWhiteSpace>, false},
    {"view.focus", "Focus", "View › Immersive", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kFocus>, false},
    {"view.fullScreenView", "Full Screen View", "View › Immersive", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kFullScreenView>, false},
    {"view.ruler", "Ruler", "View › Show", "",
     "{}",
     always_available, view_flag_handler<kRuler>, false},
    {"view.gridlines", "Gridlines", "View › Show", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kGridlines>, false},
    {"table.viewGridlines", "View Gridlines", "Table Layout › Table", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kTableGridlines>, false},
    {"view.navigationPane", "Navigation Pane", "View › Show", "",
     "{}",
     always_available, view_flag_handler<kNavPane>, false},
    {"view.zoom", "Zoom", "View › Zoom", "",
     "{\"value\": percent (10-500) | \"pageWidth\" | \"onePage\" | \"multiplePages\"}",
     not_built, refuse_not_built, false},
    {"view.zoom100", "100%", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.zoomIn", "Zoom In", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.zoomOut", "Zoom Out", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.onePage", "One Page", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.multiplePages", "Multiple Pages", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.pageWidth", "Page Width", "View › Zoom", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.darkMode", "Switch Modes", "View › Dark Mode", "",
     "{}",
     always_available, view_flag_handler<kDarkMode>, false},
    {"view.interfaceTheme", "Interface Theme", "View › Dark Mode", "",
     "{\"value\"?: \"light\" | \"dark\" | \"system\"; without it, toggles light and dark}",
     not_built, refuse_not_built, false},
    {"view.stylesPane", "Styles Pane", "Home › Styles", "",
     "{}",
     always_available, view_flag_handler<kStylesPane>, false},
    {"view.stylesPaneDock", "Styles Pane Position", "Home › Styles", "",
     "{\"dock\"?: \"left\" | \"right\" | \"float\"}",
     not_built, refuse_not_built, false},
    {"view.commentsPane", "Comments Pane", "Review › Comments", "",
     "{}",
     always_available, view_flag_handler<kCommentsPane>, false},
    {"view.accessibilityPane", "Accessibility Pane", "Review › Accessibility", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kAccessibilityPane>, false},
    {"view.altTextPane", "Alt Text Pane", "Review › Accessibility", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kAltTextPane>, false},
    {"view.formatShapePane", "Format Shape Pane", "Shape Format › Shape Styles", "",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kFormatShapePane>, false},
    {"view.newWindow", "New Window", "View › Window", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.switchWindows", "Switch Windows", "View › Window", "",
     "{\"id\"?: n (make this open document the active one), \"window\"?: n (make this open window the active one)} → {\"documents\": [{\"id\", \"title\", \"path\", \"dirty\", \"active\"}]} in the order they were opened",
     not_built, refuse_not_built, false},
    {"view.split", "Split", "View › Window", "Mod+Alt+S",
     "{}",
     not_built, refuse_not_built, false},
    {"view.arrangeAll", "Arrange All", "View › Window", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.sideBySide", "View Side by Side", "View › Window", "",
     "{\"value\"?: bool, \"window\"?: id of the other window (optional when one other window is open)}",
     not_built, refuse_not_built, false},
    {"view.syncScroll", "Synchronous Scrolling", "View › Window", "",
     "{\"value\"?: bool}",
     not_built, refuse_not_built, false},
    {"view.fullScreen", "Full Screen", "View › Window", "F11",
     "{\"value\"?: bool}",
     always_available, view_flag_handler<kFullScreen>, false},
    {"view.state", "View State", "View", "",
     "{}",
     not_built, refuse_not_built, false},
    {"view.numeral", "Numerals", "File › Options › Advanced", "",
     "{\"value\"?: \"arabic|hindi|context|system\"}",
     not_built, refuse_not_built, false},
};

}  // namespace

std::span<const CommandRecord> view_command_table() { return kTable; }

CmdResult review_show_markup(Session& s, const Tree& params) { return run_view_flag(s, params, kShowMarkup); }

}  // namespace penloom::engine
