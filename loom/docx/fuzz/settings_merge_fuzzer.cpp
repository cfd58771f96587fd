// The settings merge over an arbitrary kept settings part: the scanner and the merge end with a
// part, never a crash; a merge that is not abandoned keeps the kept part's prolog and ending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "loom/docx/settings_merge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string kept(reinterpret_cast<const char*>(data), size);
  (void)loom::docx::docx_settings_worth_keeping(kept);
  loom::wordmodel::WordDocument doc;
  doc.passthrough.insert_or_assign("penloom:settings.orig", loom::Arc<std::string>::make(kept));
  const std::string fresh =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:zoom w:percent=\"100\"/>"
      "<w:trackRevisions/><w:defaultTabStop w:val=\"720\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
      "w:val=\"15\"/></w:compat></w:settings>";
  const std::string merged = loom::docx::docx_merge_settings(fresh, doc);
  if (merged != fresh) {
    const auto scan = loom::docx::xml_scan_children(kept, "w:settings");
    if (!scan || !merged.starts_with(std::string_view(kept).substr(0, scan->contentStart)) ||
        !merged.ends_with(std::string_view(kept).substr(scan->contentEnd)))
      std::abort();
  }
  return 0;
}
