#include "loom/opc/error.hpp"

#include <fmt/format.h>

namespace loom::opc {

namespace {
template <class... F> struct Overload : F... {
  using F::operator()...;
};
}  // namespace

std::string OpcError::message() const {
  return std::visit(
      Overload{
          [](const Zip& e) { return "zip: " + e.message; },
          [](const TooManyEntries& e) {
            return fmt::format("the package declares {} entries, more than {}", e.declared, e.limit);
          },
          [](const TooManyEndRecords& e) { return fmt::format("more than {} end of central directory records", e.count); },
          [](const PartTooLarge& e) { return fmt::format("part {} is larger than {} bytes", e.name, e.limit); },
          [](const ExpansionLimit& e) { return fmt::format("the package expands to more than {} bytes", e.limit); },
          [](const Xml& e) { return e.part + ": " + e.error.message(); },
          [](const Write& e) { return "could not write the package: " + e.message; },
      },
      value);
}

OpcError OpcError::from_archive(const zip::ArchiveError& error) {
  using zip::ArchiveError;
  if (auto* e = error.get<ArchiveError::NotZip>()) return OpcError{Zip{e->message}};
  if (auto* e = error.get<ArchiveError::TooManyEntries>()) return OpcError{TooManyEntries{e->declared, e->limit}};
  if (auto* e = error.get<ArchiveError::TooManyEndRecords>()) return OpcError{TooManyEndRecords{e->count}};
  if (auto* e = error.get<ArchiveError::Write>()) return OpcError{Write{e->message}};
  return OpcError{Zip{error.message()}};
}

}  // namespace loom::opc
