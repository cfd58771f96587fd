#pragma once
// The one error type of the ZIP layer, shared by reading and writing.

#include <cstdint>
#include <string>
#include <variant>

namespace loom::zip {

struct ArchiveError {
  // The platform reader refused the archive; `message` is its own text.
  struct NotZip {
    std::string message;
  };
  struct TooManyEntries {
    uint64_t declared = 0;
    uint64_t limit = 0;
  };
  struct TooManyEndRecords {
    uint64_t count = 0;
  };
  struct EntryTooLarge {
    std::string name;
    uint64_t limit = 0;
  };
  struct BudgetExceeded {
    std::string name;
    uint64_t budget = 0;
  };
  // Locating or decoding one entry failed.
  struct Entry {
    std::string name;
    std::string message;
  };
  struct Write {
    std::string message;
  };

  std::variant<NotZip, TooManyEntries, TooManyEndRecords, EntryTooLarge, BudgetExceeded, Entry, Write> value;

  // The display text.
  std::string message() const;

  template <class T> bool is() const noexcept { return std::holds_alternative<T>(value); }
  template <class T> const T* get() const noexcept { return std::get_if<T>(&value); }
};

}  // namespace loom::zip
