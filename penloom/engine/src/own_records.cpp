// The catalogue's own records: commands that belong to no family table and stand at fixed
// points between the tables (see `CommandCatalog::build`). Until its handler lands, each one is
// refused by the one rule for commands that are listed but not built.

#include "families.hpp"

namespace penloom::engine {

namespace {

const CommandRecord kOwn[] = {
    {"select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8",
     "{\"anchor\": Pos, \"focus\": Pos} | {\"from\": {\"page\": n, \"x\": pt, \"y\": pt}, \"to\": {\"page\": n, \"x\": pt, \"y\": pt}, \"story\"?: StoryRef} | {\"on\"?: bool} (no corners: toggle column selection mode, where the arrow keys extend the block)",
     not_built, refuse_not_built, false},
    {"edit.pasteSpecial", "Paste Special", "Home › Clipboard › Paste", "Mod+Alt+V",
     "{\"as\"?: \"formatted\"|\"rtf\"|\"html\"|\"picture\"|\"text\", \"text\"?: string, \"html\"?: string, \"rtf\"?: string, \"picture\"?: base64, \"privateClipboard\"?: bool}",
     not_built, refuse_not_built, true},
    {"format.phonetic", "Phonetic Guide", "Home › Font", "",
     "{\"ruby\"?: string | null, \"align\"?: \"center|distributeLetter|distributeSpace|left|right|rightVertical\", \"size\"?: number, \"offset\"?: number}",
     not_built, refuse_not_built, true},
    {"view.markdownSource", "Markdown Source", "View › Views", "",
     "{\"value\"?: bool}",
     not_built, refuse_not_built, true},
    {"view.markdownSourceText", "Markdown Source Text", "View › Views", "",
     "{\"text\"?: string (up to 2 MB), \"caret\"?: integer >= 0}",
     not_built, refuse_not_built, true},
    {"table.draw", "Draw Table", "Insert › Tables", "",
     "{\"page\": n, \"x0\": pt, \"y0\": pt, \"x1\": pt, \"y1\": pt, \"story\"?: StoryRef} (a pen stroke in page points, 0-based page: a rectangle at least 12 pt each way outside any table inserts a one-cell table of that size at the paragraph under its start; a straight vertical or horizontal line inside a table splits the cells it crosses there. In the app the button turns the pen on.)",
     not_built, refuse_not_built, true},
    {"table.eraser", "Eraser", "Table Layout › Draw", "",
     "{\"page\": n, \"x\": pt, \"y\": pt} (removes the border between two cells within 4 pt of the point: cells that make one rectangle merge, including cells merged down the same rows; otherwise the border is hidden along the whole edge. In the app the button turns the eraser on.)",
     not_built, refuse_not_built, true},
    {"table.resizeDrag", "Resize Table by Dragging", "Table Layout › Cell Size", "",
     "{\"page\": n, \"x\": pt, \"y\": pt, \"toX\": pt, \"toY\": pt, \"shift\"?: bool, \"ctrl\"?: bool, \"reach\"?: pt} (a mouse drag in page points, 0-based page, starting on a table border or the resize handle: a column border moves (the column to its right gives or takes the difference, so the table keeps its width; with ctrl the columns right of it share it in proportion; with shift, or on the table's right edge, only the column left of it changes); the table's left edge moves a left-aligned table's indent, the first column making up the difference (a centred or right-aligned table keeps its alignment: only the first column changes); with cells of the table selected, a border of theirs moves only in their rows; a row's bottom border sets that row's height; the handle just outside the bottom-right corner scales every column and the rows on that page. `reach` (default 3) is how near the start has to be.)",
     not_built, refuse_not_built, true},
    {"file.options", "Options", "File", "",
     "{\"pane\"?: \"general|display|proofing|save|language|accessibility|advanced|agents\", \"author\"?: string, \"initials\"?: string, \"units\"?: \"inches|centimeters|millimeters|points|picas|auto\" (auto: the region's), \"region\"?: string (a locale tag like pl-PL, saved: the paper File › New starts on, the default units and the decimal separator; auto: the system's), \"typingReplacesSelection\"?: bool, \"insertKeyOvertype\"?: bool, \"overtype\"?: bool, \"marks\"?: {\"tabs\"?: bool, \"spaces\"?: bool, \"paragraphs\"?: bool, \"hidden\"?: bool}, \"checkSpelling\"?: bool, \"markGrammar\"?: bool, \"ignoreUppercase\"?: bool, \"ignoreNumbers\"?: bool, \"ignoreInternet\"?: bool, \"dictionariesFolder\"?: string (a folder of Hunspell .aff/.dic files searched first, saved; auto: clear the configured folder), \"customDictionary\"?: string (a custom-word dictionary file like custom.dic, saved; auto: the default custom-dictionary.txt in the settings folder), \"userTemplatesFolder\"?: string (the folder File › New lists personal templates from, saved; auto: the app's own Templates folder; not a network folder), \"addWords\"?: [string], \"removeWords\"?: [string]} — with any setting it changes them and opens nothing; without, it opens File › Options (at `pane`). Returns the settings.",
     not_built, refuse_not_built, false},
    {"text.overtype", "Overtype", "File › Options › Advanced", "",
     "{\"value\"?: bool (default: toggle)}",
     not_built, refuse_not_built, false},
    {"shape.fill", "Shape Fill", "Shape Format › Shape Styles", "",
     "{\"color\": \"RRGGBB\" | null, \"transparency\"?: %} | {\"gradient\": {\"stops\": [{\"pos\": %, \"color\": \"RRGGBB\", \"transparency\"?: %}], \"type\"?: \"linear|radial|rectangular|path\", \"angle\"?: deg, \"focus\"?: [l, t, r, b], \"tile\"?: [l, t, r, b], \"scaled\"?: bool, \"rotateWithShape\"?: bool}}  (tile: percent insets of the gradient's area; scaled: a linear angle scaled with the shape; a colour alone keeps the shape's transparency; angle: linear only, 0 = left to right, 90 = top to bottom; focus: percent insets of where a radial, rectangular or path gradient starts; applies to every selected shape, text box and canvas background)",
     not_built, refuse_not_built, true},
    {"shape.connect", "Connect Shapes", "Shape Format › Insert Shapes", "",
     "{\"start\"?: end, \"end\"?: end}  end: {\"path\": [..], \"off\": n, \"site\"?: n} (glue to that body shape's connection site; nearest one when omitted) | {\"x\": pt, \"y\": pt, \"page\"?: n} (drag the end there: it glues to a shape's site within 12 pt, else stays free there) | null (unglue). A plain line's ends only move to points: lines don't glue",
     not_built, refuse_not_built, true},
    {"file.listTemplates", "Personal Templates", "File › New", "",
     "{\"dir\"?: string (the user templates folder; default: the one saved in File › Options)} → {\"dir\", \"templates\": [{\"label\" (the file name without its extension), \"title\": string|null (dc:title), \"path\", \"category\" (\"\" at the top level, else the subfolder's name), \"modified\": ISO-8601|null}] (.dotx and .dotm, at most 500, by category then label), \"truncated\": bool}; a network folder is refused",
     not_built, refuse_not_built, false},
    {"review.restrict", "Restrict Editing", "Review › Protect", "",
     "{\"mode\"?: \"none|readOnly|comments|trackedChanges|forms\" (editing restriction; use \"none\" with \"formatting\": true for formatting-only protection), \"formatting\"?: bool (limit formatting to unlocked styles), \"lockedStyles\"?: [style id or name] (the styles that can't be applied; every other style is unlocked), \"password\"?: string (set when enforcing; required to stop a password-protected document), \"stop\"?: bool (true: stop protection), \"exception\"?: \"add\" (the selection stays editable for everyone) | \"remove\" (exceptions touching the selection) | \"removeAll\"} → state",
     not_built, refuse_not_built, true},
};

}  // namespace

std::span<const CommandRecord> own_command_table() { return kOwn; }

}  // namespace penloom::engine
