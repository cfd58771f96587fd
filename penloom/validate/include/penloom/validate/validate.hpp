#pragma once
// `validate`: the structural check of a DOCX package.
//
// Reads the file once into memory (at most max_input_bytes), lists the archive against its own
// central directory, reads the content types and every relationships part, scans every XML part
// once as a stream (no tree is built), and checks relationships, content types and media
// signatures. Every stage writes into one ReportBuilder; the result is a report with a verdict,
// never an error, except when the file itself cannot be read. No external entity, subset or
// file is ever opened: DOCTYPEs are read and bounded, never followed.

#include <cstdint>
#include <span>
#include <string>

#include "loom/base/result.hpp"
#include "penloom/validate/report.hpp"

namespace penloom::validate {

// The report, or the input/output error met while inspecting, opening or reading the file.
loom::Result<ValidationReport, std::string> validate_docx_package(const std::string& path, ValidationLimits limits = {});

// The same over bytes already in memory.
ValidationReport validate_docx_bytes(std::span<const std::uint8_t> bytes, ValidationLimits limits = {});

}  // namespace penloom::validate
