#pragma once
// The pull reader's events as views, for the tree builder: names, values and texts point into
// the input, or into the reader's own space where they had to be decoded or repaired, and stay
// valid until the next call. XmlPullReader copies the same views into the events it hands out.

#include <memory>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::xml::detail {

struct ViewAttribute {
  std::string_view name;
  std::string_view value;
};

struct ViewEvent {
  XmlEventKind kind = XmlEventKind::Text;
  std::string_view name;  // Start, End: the element name; ProcessingInstruction: target
  std::string_view text;  // Text, CData, Comment; ProcessingInstruction: content
  std::vector<ViewAttribute> attributes;
};

class ViewReader {
 public:
  ViewReader(const XmlReadOptions& options, std::string_view input);
  ~ViewReader();
  ViewReader(const ViewReader&) = delete;
  ViewReader& operator=(const ViewReader&) = delete;

  // As XmlPullReader::next_into.
  Result<bool, XmlError> next(ViewEvent& event);
  void set_report_end_names(bool on);

 private:
  std::unique_ptr<XmlPullReader::State> state_;
};

}  // namespace loom::xml::detail
