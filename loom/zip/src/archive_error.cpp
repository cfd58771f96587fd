#include "loom/zip/archive_error.hpp"

#include <fmt/format.h>

namespace loom::zip {

namespace {
template <class... F> struct Overload : F... {
  using F::operator()...;
};
}  // namespace

std::string ArchiveError::message() const {
  return std::visit(
      Overload{
          [](const NotZip& e) { return "not a ZIP archive: " + e.message; },
          [](const TooManyEntries& e) {
            return fmt::format("the archive declares {} entries, more than {}", e.declared, e.limit);
          },
          [](const TooManyEndRecords& e) { return fmt::format("more than {} end of central directory records", e.count); },
          [](const EntryTooLarge& e) { return fmt::format("{} is larger than {} bytes", e.name, e.limit); },
          [](const BudgetExceeded& e) {
            return fmt::format("{} does not fit in what is left of the {} bytes the archive may expand to", e.name, e.budget);
          },
          [](const Entry& e) { return e.name + ": " + e.message; },
          [](const Write& e) { return "the ZIP archive could not be written: " + e.message; },
      },
      value);
}

}  // namespace loom::zip
