#pragma once
// XmlPullReader: XML text as a sequence of events, under an XmlReadOptions record.
//
// Guarantees: every input ends in "none" or one XmlError, never a crash or a hang; nesting and the
// attributes of a start tag are bounded by the options; text arrives decoded (references resolved,
// line ends normalised, valid UTF-8). Costs: one pass over the input without a second copy (except
// UTF-16, converted once); no per-event allocation beyond the strings an event owns, and none at
// all with next_into(), which reuses the caller's event.
//
// Text is delivered in pieces: literal runs and each reference arrive as separate Text events,
// and readers join adjacent ones. '<a/>' yields Start then End.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"

namespace loom::xml {

struct XmlAttribute {
  std::string name;   // as reported under the name mode
  std::string value;  // decoded
  bool operator==(const XmlAttribute&) const = default;
};

enum class XmlEventKind : std::uint8_t {
  Start = 0,
  End = 1,
  Text = 2,
  CData = 3,
  ProcessingInstruction = 4,
  Comment = 5,
};

// One event; it owns its strings. Fields not used by a kind are empty. A plain record (rather than
// a variant) so that a caller can reuse one event and its buffers for a whole read.
struct XmlEvent {
  XmlEventKind kind = XmlEventKind::Text;
  std::string name;                     // Start, End: the element name; ProcessingInstruction: target
  std::vector<XmlAttribute> attributes;  // Start: in document order
  std::string text;                     // Text, CData, Comment; ProcessingInstruction: content
  bool operator==(const XmlEvent&) const = default;
};

class XmlPullReader {
 public:
  // Decodes the input (byte-order mark, UTF-16) and copies the options. The input must outlive
  // the reader. Neither max_bytes nor the document type pre-scan is applied here.
  XmlPullReader(const XmlReadOptions& options, std::string_view input);
  XmlPullReader(const XmlReadOptions& options, std::span<const std::uint8_t> input)
      : XmlPullReader(options, std::string_view(reinterpret_cast<const char*>(input.data()), input.size())) {}
  XmlPullReader(XmlPullReader&&) noexcept;
  XmlPullReader& operator=(XmlPullReader&&) noexcept;
  ~XmlPullReader();

  // The next event; nothing at the end of input. Stop at the first error.
  Result<std::optional<XmlEvent>, XmlError> next();
  // The same, into a caller-owned event whose buffers are reused; false at the end of input.
  Result<bool, XmlError> next_into(XmlEvent& event);

  // End events carry the element's name only while this is on (the default).
  void set_report_end_names(bool on);
  // Byte offsets, in the decoded text, of the last event's start and end.
  std::uint64_t event_start() const;
  std::uint64_t event_end() const;
  // Elements open now.
  std::size_t depth() const;
  // The decoded text being read (positions refer to it).
  std::string_view text() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

inline XmlPullReader xml_pull_reader_new(const XmlReadOptions& options, std::string_view input) {
  return XmlPullReader(options, input);
}
inline Result<std::optional<XmlEvent>, XmlError> xml_pull_next(XmlPullReader& reader) { return reader.next(); }

}  // namespace loom::xml
