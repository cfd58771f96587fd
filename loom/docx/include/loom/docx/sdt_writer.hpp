#pragma once
// The opening of a content control: "w:sdt", its whole "w:sdtPr", the kept end properties and
// the "w:sdtContent" start tag. The caller writes the content and closes the control with
// "</w:sdtContent></w:sdt>". Kept XML texts of the control are appended as stored.

#include <string>

#include "loom/wordmodel/content_control.hpp"

namespace loom::docx {

void docx_write_sdt_start(std::string& out, const wordmodel::ContentControl& control);

}  // namespace loom::docx
