// The JSON forms of paragraphs, tables, blocks, stories and styles, compiled once from their
// tables, and block lists with their format sharing. (Drawings and inline objects have files of
// their own, json_drawing.cpp and json_objects.cpp, so that no one file compiles them all.)
#include <array>

#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(Run)
LOOM_JSON_DEFINE(Paragraph)
LOOM_JSON_DEFINE(Cell)
LOOM_JSON_DEFINE(Row)
LOOM_JSON_DEFINE(Table)
LOOM_JSON_DEFINE(TextBody)
LOOM_JSON_DEFINE(Part)
LOOM_JSON_DEFINE(NoteSeparators)
LOOM_JSON_DEFINE(PartFormat)
LOOM_JSON_DEFINE(TableStyleParts)
LOOM_JSON_DEFINE(Style)
LOOM_JSON_DEFINE(StyleSheet)
LOOM_JSON_DEFINE(Block)

namespace {

// Documents repeat a few run formats. While a block list is read from text, the properties
// objects read for runs and marks are remembered with the text they were read from, and a later
// object of the same text shares the record instead of being read again: the same text always
// reads to the same record, so only time and memory change.
class FormatSharing {
 public:
  // Active for the outermost block list read from `in`'s text; nested lists use the outer one.
  explicit FormatSharing(const js::In& in) : outer_(current_) {
    if (in.src() == js::In::Src::text && !(outer_ && outer_->reader_ == in.reader())) {
      reader_ = in.reader();
      current_ = this;
    }
  }
  ~FormatSharing() { current_ = outer_; }
  FormatSharing(const FormatSharing&) = delete;
  FormatSharing& operator=(const FormatSharing&) = delete;

  // The sharing that covers `in`, or null.
  static FormatSharing* over(const js::In& in) {
    FormatSharing* s = current_;
    return s && in.src() == js::In::Src::text && in.reader() == s->reader_ ? s : nullptr;
  }

  bool read(js::In& in, Shared<CharProps>& v) {
    js::Reader& r = *in.reader();
    r.peek();
    const std::size_t at = r.offset();
    const uint32_t depth = r.depth();
    const bool emulating = in.emulating();  // the flavour decides how floats convert
    if (r.skip(emulating)) {
      std::string_view text = r.text().substr(at, r.offset() - at);
      for (const Entry& e : recent_) {
        if (e.size == text.size() && e.emulating == emulating && r.text().compare(e.at, e.size, text) == 0) {
          v = e.props;
          return true;
        }
      }
    }
    r.rewind(at, depth);  // read it properly, with the errors of a read
    CharProps p;
    if (!js::Codec<CharProps>::read(in, p)) return false;
    v = std::move(p);
    recent_[next_] = Entry{at, r.offset() - at, emulating, v};
    next_ = (next_ + 1) % recent_.size();
    return true;
  }

 private:
  struct Entry {
    std::size_t at = 0, size = 0;  // the text read, in the reader's input (size 0: unused)
    bool emulating = false;
    Shared<CharProps> props;
  };

  static thread_local FormatSharing* current_;
  FormatSharing* outer_;
  const js::Reader* reader_ = nullptr;
  std::array<Entry, 8> recent_{};
  std::size_t next_ = 0;
};
thread_local FormatSharing* FormatSharing::current_ = nullptr;

}  // namespace

bool SharedCharPropsCodec::read(js::In& in, Shared<CharProps>& v) {
  if (FormatSharing* sharing = FormatSharing::over(in)) return sharing->read(in, v);
  return js::SharedCodec<CharProps>::read(in, v);
}

}  // namespace loom::wordmodel

namespace loom::json {
bool Codec<loom::wordmodel::BlockList>::read(In& in, loom::wordmodel::BlockList& v) {
  using loom::wordmodel::BlockRef;
  loom::wordmodel::FormatSharing sharing(in);
  // Each block is read in place inside its new shared allocation (sole holder: no copy).
  auto add = [](In& e, std::vector<BlockRef>& blocks) {
    return Codec<loom::wordmodel::Block>::read(e, blocks.emplace_back(BlockRef::make()).make_mut());
  };
  return read_buffered_list<BlockRef>(in, "a sequence", add,
                                      [&](std::vector<BlockRef>& blocks) { v.assign(blocks); });
}
}  // namespace loom::json
