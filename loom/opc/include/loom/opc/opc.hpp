#pragma once
// loom::opc, the package layer under every package-based format (DOCX, XLSX, validation).
//
//   package.hpp         a whole package read into memory under limits and budgets
//   archive.hpp         a package kept open, parts read on request
//   content_types.hpp   the content type of each part
//   relationships.hpp   relationships, target resolution, relative targets
//   package_writer.hpp  parts written as a reproducible ZIP package
//   error.hpp           the error type
// Warnings go to the process-wide log of loom/base (targets "loom_opc::read", "loom_opc::rels").
//
// Guarantees: no part is decompressed twice or copied between the package and its readers; no
// buffer is sized from what the archive declares; a limit reached is an error (or, for lenient
// reads, a skipped part), never a crash.

#include "loom/opc/archive.hpp"
#include "loom/opc/content_types.hpp"
#include "loom/opc/error.hpp"
#include "loom/opc/package.hpp"
#include "loom/opc/package_writer.hpp"
#include "loom/opc/relationships.hpp"
