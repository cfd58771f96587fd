// The content records' JSON forms, compiled once: every reader and writer of the family is
// instantiated here from its tables.
#include "json_content_tables.hpp"
#include "read_repair.hpp"

#include <array>
#include <optional>

namespace penloom::doc {

LOOM_JSON_DEFINE(PicFx)
LOOM_JSON_DEFINE(Graphic)
LOOM_JSON_DEFINE(Run)
LOOM_JSON_DEFINE(Paragraph)
LOOM_JSON_DEFINE(Cell)
LOOM_JSON_DEFINE(Row)
LOOM_JSON_DEFINE(Table)
LOOM_JSON_DEFINE(InlineObject)
LOOM_JSON_DEFINE(Block)
namespace object {
LOOM_JSON_DEFINE(Image)
LOOM_JSON_DEFINE(Graphic)
LOOM_JSON_DEFINE(Shape)
LOOM_JSON_DEFINE(Group)
LOOM_JSON_DEFINE(Field)
LOOM_JSON_DEFINE(FieldStart)
LOOM_JSON_DEFINE(ControlStart)
LOOM_JSON_DEFINE(NoteRef)
LOOM_JSON_DEFINE(BookmarkStart)
LOOM_JSON_DEFINE(BookmarkEnd)
LOOM_JSON_DEFINE(CommentStart)
LOOM_JSON_DEFINE(CommentEnd)
LOOM_JSON_DEFINE(PermStart)
LOOM_JSON_DEFINE(PermEnd)
LOOM_JSON_DEFINE(Equation)
LOOM_JSON_DEFINE(Ruby)
LOOM_JSON_DEFINE(PositionalTab)
LOOM_JSON_DEFINE(Opaque)
LOOM_JSON_DEFINE(GroupChild)
}  // namespace object

namespace {
thread_local bool repairing = false;

// The in-memory sources (a buffered value, a tree) read one format record per run; within the
// outermost block list read from one, equal formats are joined to one record here. The text
// source shares them as it reads (the sharing scope).
class FormatPool {
 public:
  FormatPool() : outer_(current) {
    if (!outer_) current = this;
  }
  ~FormatPool() {
    if (current == this) current = outer_;
  }
  FormatPool(const FormatPool&) = delete;
  FormatPool& operator=(const FormatPool&) = delete;

  static FormatPool* active() { return current; }
  void join(Paragraph& p) {
    for (Run& r : p.runs) join(r.props);
    join(p.mark);
  }

 private:
  static constexpr std::size_t kRecent = 8;  // documents repeat a handful of formats
  void join(Shared<CharProps>& f) {
    for (const Shared<CharProps>& r : recent_) {
      if (r == f) {  // the same record, or an equal value
        f = r;
        return;
      }
    }
    recent_[next_] = f;
    next_ = (next_ + 1) % kRecent;
  }

  static thread_local FormatPool* current;
  FormatPool* outer_;
  std::array<Shared<CharProps>, kRecent> recent_{};
  std::size_t next_ = 0;
};
thread_local FormatPool* FormatPool::current = nullptr;
}  // namespace

RepairWhileReading::RepairWhileReading() : outer_(repairing) { repairing = true; }
RepairWhileReading::~RepairWhileReading() { repairing = outer_; }
bool RepairWhileReading::active() { return repairing; }

bool BlocksCodec::read(lj::In& in, ChunkedList<SharedBlock>& v) {
  lj::SharingScope<CharProps> sharing(in);
  std::optional<FormatPool> pool;
  if (!lj::SharingScope<CharProps>::over(in)) pool.emplace();
  auto add = [](lj::In& e, std::vector<SharedBlock>& blocks) {
    Block& b = blocks.emplace_back(SharedBlock::make()).make_mut();
    if (!lj::Codec<Block>::read(e, b)) return false;
    if (Paragraph* p = b.para()) {
      if (FormatPool* formats = FormatPool::active()) formats->join(*p);
      if (repairing) {
        p->normalize_runs();
        p->drop_orphan_markers();
      }
    }
    return true;
  };
  return lj::read_buffered_list<SharedBlock>(in, "a sequence", add, [&](std::vector<SharedBlock>& blocks) {
    v = Blocks(std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
  });
}

void BlocksCodec::write(lj::Writer& w, const ChunkedList<SharedBlock>& v) {
  lj::SharedTextScope<CharProps> formats;  // each repeated format's text is made once
  w.begin_array();
  for (const SharedBlock& b : v) lj::Codec<Block>::write(w, *b);
  w.end_array();
}

}  // namespace penloom::doc
