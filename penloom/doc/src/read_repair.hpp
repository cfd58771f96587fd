#pragma once
// Repair while reading: while a `RepairWhileReading` is open on this thread, every block list read
// from JSON repairs each paragraph as soon as it is read, as `Document::repair` would afterwards,
// while the paragraph is still in the cache; a second walk over a large document costs as much
// as a fair part of reading it.

namespace penloom::doc {

class RepairWhileReading {
 public:
  RepairWhileReading();
  ~RepairWhileReading();
  RepairWhileReading(const RepairWhileReading&) = delete;
  RepairWhileReading& operator=(const RepairWhileReading&) = delete;
  static bool active();

 private:
  bool outer_;
};

}  // namespace penloom::doc
