// Package-wide checks over the scan facts.

#include "checks.hpp"

namespace penloom::validate {

void run_package_checks(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  (void)view;
  (void)facts;
  (void)report;
}

}  // namespace penloom::validate
