#pragma once
// The PDF tools that tests use as oracles (qpdf, pdftotext, pdffonts, pdfinfo), run over bytes
// written to a temporary file. Tests skip when a tool is not installed.

#include <cstdint>
#include <string>
#include <vector>

namespace loom::testsupport {

struct ToolRun {
  int status = -1;     // the exit status
  std::string output;  // standard output and error together
};

// Whether the named program is found on the search path.
bool have_program(const std::string& name);
// Runs `command` with the path of a temporary file holding `bytes` appended as its last argument.
ToolRun run_on_pdf(const std::string& command, const std::vector<uint8_t>& bytes);
// pdftotext's text of the file ("-" output), with its layout left to the tool.
std::string pdf_text(const std::vector<uint8_t>& bytes);

}  // namespace loom::testsupport
