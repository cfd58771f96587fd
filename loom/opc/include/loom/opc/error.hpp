#pragma once
// The error of the package layer, and its conversion from the ZIP layer's errors.

#include <cstdint>
#include <string>
#include <variant>

#include "loom/xml/error.hpp"
#include "loom/zip/archive_error.hpp"

namespace loom::opc {

struct OpcError {
  struct Zip {
    std::string message;
  };
  struct TooManyEntries {
    uint64_t declared = 0;
    uint64_t limit = 0;
  };
  struct TooManyEndRecords {
    uint64_t count = 0;
  };
  struct PartTooLarge {
    std::string name;
    uint64_t limit = 0;
  };
  struct ExpansionLimit {
    uint64_t limit = 0;
  };
  struct Xml {
    xml::XmlError error;
    std::string part;
  };
  struct Write {
    std::string message;
  };

  std::variant<Zip, TooManyEntries, TooManyEndRecords, PartTooLarge, ExpansionLimit, Xml, Write> value;

  // The display text.
  std::string message() const;

  template <class T> bool is() const noexcept { return std::holds_alternative<T>(value); }
  template <class T> const T* get() const noexcept { return std::get_if<T>(&value); }

  // A ZIP layer error as a package error: a refused archive keeps only the reader's own
  // message, entry errors keep their whole text.
  static OpcError from_archive(const zip::ArchiveError& error);
};

}  // namespace loom::opc
