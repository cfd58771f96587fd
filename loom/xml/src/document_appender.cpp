// The document's memory and the appends that build it.

#include "document_appender.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace loom::xml::detail {

// What a node and an attribute cost (the header says so).
static_assert(sizeof(TreeNode) == 20 && sizeof(TreeAttr) == 12);

namespace {

// From this capacity on a block gets its own mapping and grows by remapping.
constexpr std::size_t kMapFrom = 1 << 20;
// The first capacity of a block: a small document fits without growing.
constexpr std::size_t kFirstBytes = 256;
// Offsets and counts are 32-bit.
constexpr std::uint64_t kMostOffset = UINT32_MAX - 1;

std::size_t page_rounded(std::size_t n) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

// Memory exhaustion ends the process, as everywhere in this system.
[[noreturn]] void out_of_memory() { std::abort(); }

// Grows `block` (holding `used` bytes) to hold `need`, doubling.
inline void ensure(TreeBlock& block, std::size_t need) {
  if (need > block.capacity()) block.reserve(std::max({need, block.capacity() * 2, kFirstBytes}));
}

inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline std::uint64_t load4(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Two words that, with the length, identify a name of up to 16 bytes (overlapping loads of its
// first and last bytes, never past its end); longer names get their first and last 8 bytes and
// are compared in full.
struct NameKey {
  std::uint64_t a = 0, b = 0;
};
inline NameKey name_key(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n >= 8) return {load8(p), load8(p + n - 8)};
  if (n >= 4) return {load4(p) | load4(p + n - 4) << 32, 0};
  if (n > 0)
    return {static_cast<unsigned char>(p[0]) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16,
            0};
  return {};
}
inline std::size_t hash_key(NameKey k, std::size_t n) {
  std::uint64_t h = (k.a ^ (k.b * 0x9E3779B97F4A7C15ULL) ^ n) * 0xFF51AFD7ED558CCDULL;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

inline bool is_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Mappings of freed blocks, kept per thread for the next document: a fresh mapping costs a page
// fault and a zeroed page for every 4 KiB written, as much as building the tree itself. A few
// are kept, the largest first out, within a bound on what stays mapped.
constexpr std::size_t kKeptMappings = 4;
constexpr std::size_t kKeptMappingBytes = 64u << 20;

// Trivially destructible, so that it stays usable while the thread's other objects are
// destroyed; KeptMappingsRelease unmaps what it holds when the thread ends, and from then on
// blocks are unmapped at once.
struct KeptMappings {
  struct Mapping {
    void* data;
    std::size_t bytes;
  };
  Mapping kept[kKeptMappings];
  std::size_t count, total;
  bool closed, registered;

  void release_all() {
    for (std::size_t i = 0; i < count; ++i) munmap(kept[i].data, kept[i].bytes);
    count = total = 0;
  }
  // The smallest kept mapping of at least `bytes`, or nullptr.
  void* take(std::size_t bytes, std::size_t& got) {
    std::size_t best = count;
    for (std::size_t i = 0; i < count; ++i)
      if (kept[i].bytes >= bytes && (best == count || kept[i].bytes < kept[best].bytes)) best = i;
    if (best == count) return nullptr;
    void* p = kept[best].data;
    got = kept[best].bytes;
    total -= got;
    kept[best] = kept[--count];
    return p;
  }
  // Keeps the mapping, or unmaps it (or larger kept ones) when the bound would be passed.
  void give(void* data, std::size_t bytes);
};

thread_local KeptMappings kept_mappings{};

struct KeptMappingsRelease {
  bool armed = false;
  ~KeptMappingsRelease() {
    kept_mappings.release_all();
    kept_mappings.closed = true;
  }
};
thread_local KeptMappingsRelease kept_mappings_release;

void KeptMappings::give(void* data, std::size_t bytes) {
  if (!registered) {
    registered = true;
    kept_mappings_release.armed = true;  // constructs it on this thread, so that it runs at the end
  }
  if (closed || bytes > kKeptMappingBytes) {
    munmap(data, bytes);
    return;
  }
  while (count > 0 && (count == kKeptMappings || total + bytes > kKeptMappingBytes)) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < count; ++i)
      if (kept[i].bytes > kept[largest].bytes) largest = i;
    if (kept[largest].bytes < bytes) {
      munmap(data, bytes);  // what is kept already is the better use of the bound
      return;
    }
    munmap(kept[largest].data, kept[largest].bytes);
    total -= kept[largest].bytes;
    kept[largest] = kept[--count];
  }
  kept[count++] = {data, bytes};
  total += bytes;
}

}  // namespace

TreeBlock::TreeBlock(TreeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

TreeBlock& TreeBlock::operator=(TreeBlock&& other) noexcept {
  TreeBlock taken(std::move(other));
  std::swap(data_, taken.data_);
  std::swap(capacity_, taken.capacity_);
  std::swap(mapped_, taken.mapped_);
  return *this;  // what this held is released with `taken`
}

TreeBlock::~TreeBlock() {
  if (!data_) return;
  if (mapped_)
    kept_mappings.give(data_, capacity_);
  else
    std::free(data_);
}

void TreeBlock::reserve(std::size_t n) {
  if (n <= capacity_) return;
  if (n < kMapFrom) {
    void* p = std::realloc(data_, n);
    if (!p) out_of_memory();
    data_ = p;
    capacity_ = n;
    return;
  }
  const std::size_t bytes = page_rounded(n);
  void* p;
  if (mapped_) {
    p = mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
  } else {
    std::size_t kept_bytes = 0;
    p = kept_mappings.take(bytes, kept_bytes);
    if (p) {
      if (capacity_ > 0) std::memcpy(p, data_, capacity_);
      std::free(data_);
      data_ = p;
      capacity_ = kept_bytes;
      mapped_ = true;
      return;
    }
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      if (capacity_ > 0) std::memcpy(p, data_, capacity_);
      std::free(data_);
    }
  }
  if (p == MAP_FAILED) out_of_memory();
  data_ = p;
  capacity_ = bytes;
  mapped_ = true;
}

TreeNode* DocumentAppender::push_node() {
  if (doc_->nodes_ >= kMostOffset) return nullptr;
  ensure(doc_->node_block_, (doc_->nodes_ + 1) * sizeof(TreeNode));
  TreeNode* n = nodes() + doc_->nodes_++;
  *n = TreeNode{};
  n->attr = static_cast<std::uint32_t>(doc_->attrs_);
  return n;
}

bool DocumentAppender::append_text(std::string_view s, std::uint32_t& offset) {
  if (doc_->text_size_ + s.size() > kMostOffset) return false;
  ensure(doc_->text_block_, doc_->text_size_ + s.size());
  if (!s.empty()) std::memcpy(static_cast<char*>(doc_->text_block_.data()) + doc_->text_size_, s.data(), s.size());
  offset = static_cast<std::uint32_t>(doc_->text_size_);
  doc_->text_size_ += s.size();
  return true;
}

bool DocumentAppender::intern(std::string_view name, std::uint32_t& id) {
  if (slots_.empty()) slots_.assign(32, Slot{});
  const NameKey key = name_key(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash_key(key, name.size()) & mask;
  const bool short_name = name.size() <= 16;
  while (slots_[i].id != 0) {
    const Slot& slot = slots_[i];
    if (slot.a == key.a && slot.b == key.b && slot.length == name.size() &&
        (short_name || doc_->name_text(slot.id - 1) == name)) {
      id = slot.id - 1;
      return true;
    }
    i = (i + 1) & mask;
  }
  // A new name.
  if (doc_->name_chars_size_ + name.size() > kMostOffset || doc_->names_ >= kMostOffset) return false;
  ensure(doc_->name_chars_, doc_->name_chars_size_ + name.size());
  ensure(doc_->name_block_, (doc_->names_ + 1) * sizeof(TreeName));
  if (!name.empty()) std::memcpy(static_cast<char*>(doc_->name_chars_.data()) + doc_->name_chars_size_, name.data(), name.size());
  id = static_cast<std::uint32_t>(doc_->names_++);
  static_cast<TreeName*>(doc_->name_block_.data())[id] = {static_cast<std::uint32_t>(doc_->name_chars_size_),
                                                          static_cast<std::uint32_t>(name.size())};
  doc_->name_chars_size_ += name.size();
  slots_[i] = {key.a, key.b, static_cast<std::uint32_t>(name.size()), id + 1};
  if (doc_->names_ * 2 > slots_.size()) {
    // Rehash into twice the slots.
    std::vector<Slot> grown(slots_.size() * 2);
    const std::size_t m = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.id == 0) continue;
      std::size_t j = hash_key({slot.a, slot.b}, slot.length) & m;
      while (grown[j].id != 0) j = (j + 1) & m;
      grown[j] = slot;
    }
    slots_.swap(grown);
  }
  return true;
}

bool DocumentAppender::start(std::string_view name) {
  if (root_closed_ || ignored_ > 0) {
    ++ignored_;
    return true;
  }
  std::uint32_t id;
  if (!intern(name, id)) return false;
  TreeNode* n = push_node();
  if (!n) return false;
  n->kind = XmlNodeKind::Element;
  n->text = id;
  const auto index = static_cast<std::uint32_t>(doc_->nodes_ - 1);
  open_.push_back({index, kNone});
  return true;
}

bool DocumentAppender::attribute(std::string_view name, std::string_view value) {
  if (open_.empty() || ignored_ > 0) return true;
  if (open_.back().index + 1 != doc_->nodes_) return false;  // the element has a child already
  if (doc_->attrs_ >= kMostOffset) return false;
  TreeAttr a;
  if (!intern(name, a.name) || !append_text(value, a.value)) return false;
  a.length = static_cast<std::uint32_t>(value.size());
  ensure(doc_->attr_block_, (doc_->attrs_ + 1) * sizeof(TreeAttr));
  static_cast<TreeAttr*>(doc_->attr_block_.data())[doc_->attrs_++] = a;
  return true;
}

bool DocumentAppender::text(std::string_view piece, bool& created) {
  created = false;
  if (open_.empty() || ignored_ > 0) return true;
  const std::uint32_t last = open_.back().last_child;
  if (last != kNone && nodes()[last].kind == XmlNodeKind::Text) {
    // Its text ends where the store ends: nothing kept was appended after it.
    std::uint32_t offset;
    if (!append_text(piece, offset)) return false;
    nodes()[last].length += static_cast<std::uint32_t>(piece.size());
    return true;
  }
  std::uint32_t offset;
  if (!append_text(piece, offset)) return false;
  TreeNode* n = push_node();
  if (!n) return false;
  n->kind = XmlNodeKind::Text;
  n->text = offset;
  n->length = static_cast<std::uint32_t>(piece.size());
  const auto index = static_cast<std::uint32_t>(doc_->nodes_ - 1);
  n->end = index + 1;
  note_child(index);
  created = true;
  return true;
}

bool DocumentAppender::leaf(XmlNodeKind kind, std::string_view text) {
  if (open_.empty() || ignored_ > 0) return true;
  std::uint32_t offset;
  if (!append_text(text, offset)) return false;
  TreeNode* n = push_node();
  if (!n) return false;
  n->kind = kind;
  n->text = offset;
  n->length = static_cast<std::uint32_t>(text.size());
  const auto index = static_cast<std::uint32_t>(doc_->nodes_ - 1);
  n->end = index + 1;
  note_child(index);
  return true;
}

bool DocumentAppender::processing_instruction(std::string_view target, std::string_view content) {
  if (open_.empty() || ignored_ > 0) return true;
  if (doc_->attrs_ >= kMostOffset) return false;
  TreeAttr a;
  if (!intern(target, a.name) || !append_text(content, a.value)) return false;
  a.length = static_cast<std::uint32_t>(content.size());
  TreeNode* n = push_node();
  if (!n) return false;
  ensure(doc_->attr_block_, (doc_->attrs_ + 1) * sizeof(TreeAttr));
  static_cast<TreeAttr*>(doc_->attr_block_.data())[doc_->attrs_++] = a;
  n->kind = XmlNodeKind::ProcessingInstruction;
  const auto index = static_cast<std::uint32_t>(doc_->nodes_ - 1);
  n->end = index + 1;
  note_child(index);
  return true;
}

std::uint32_t DocumentAppender::end() {
  if (ignored_ > 0) {
    --ignored_;
    return kNone;
  }
  if (open_.empty()) return kNone;
  const std::uint32_t index = open_.back().index;
  open_.pop_back();
  nodes()[index].end = static_cast<std::uint32_t>(doc_->nodes_);
  note_child(index);
  if (open_.empty()) root_closed_ = true;
  return index;
}

void DocumentAppender::drop_since(Mark m, std::uint32_t last_child) noexcept {
  doc_->nodes_ = m.nodes;
  doc_->attrs_ = m.attrs;
  doc_->text_size_ = m.text;
  if (open_.empty())
    root_closed_ = false;
  else
    open_.back().last_child = last_child;
}

std::uint32_t DocumentAppender::drop_blank_text() {
  const std::uint32_t index = open_.back().index;
  const std::uint32_t stop = static_cast<std::uint32_t>(doc_->nodes_);
  bool has_element = false;
  TreeNode* n = nodes();
  for (std::uint32_t i = index + 1; i < stop; i = n[i].end) {
    if (n[i].removed) continue;
    switch (n[i].kind) {
      case XmlNodeKind::Element: has_element = true; break;
      case XmlNodeKind::Text:
      case XmlNodeKind::CData:
        if (!is_blank(doc_->text_at(n[i].text, n[i].length))) return 0;
        break;
      default: break;
    }
  }
  if (!has_element) return 0;
  std::uint32_t removed = 0;
  for (std::uint32_t i = index + 1; i < stop; i = n[i].end) {
    if (n[i].kind == XmlNodeKind::Text && !n[i].removed) {
      n[i].removed = true;
      ++removed;
    }
  }
  // Text that follows must not join a removed node.
  if (open_.back().last_child != kNone && n[open_.back().last_child].removed) open_.back().last_child = kNone;
  return removed;
}

XmlDocument DocumentAppender::copy_subtree(std::uint32_t index) const {
  DocumentAppender out;
  const TreeNode* n = static_cast<const TreeNode*>(doc_->node_block_.data());
  std::vector<std::uint32_t> ends;
  const std::uint32_t stop = n[index].end;
  bool created;
  for (std::uint32_t i = index; i < stop; ++i) {
    while (!ends.empty() && i >= ends.back()) {
      out.end();
      ends.pop_back();
    }
    if (n[i].removed) continue;
    switch (n[i].kind) {
      case XmlNodeKind::Element:
        out.start(doc_->name_text(n[i].text));
        for (std::uint32_t a = n[i].attr; a < doc_->attr_end(i); ++a) {
          const TreeAttr& at = doc_->attr(a);
          out.attribute(doc_->name_text(at.name), doc_->text_at(at.value, at.length));
        }
        ends.push_back(n[i].end);
        break;
      case XmlNodeKind::Text: out.text(doc_->text_at(n[i].text, n[i].length), created); break;
      case XmlNodeKind::CData:
      case XmlNodeKind::Comment: out.leaf(n[i].kind, doc_->text_at(n[i].text, n[i].length)); break;
      case XmlNodeKind::ProcessingInstruction: {
        const TreeAttr& at = doc_->attr(n[i].attr);
        out.processing_instruction(doc_->name_text(at.name), doc_->text_at(at.value, at.length));
        break;
      }
    }
  }
  return out.finish();
}

XmlDocument DocumentAppender::finish() {
  while (!open_.empty()) end();
  open_.clear();
  slots_.clear();
  root_closed_ = false;
  ignored_ = 0;
  XmlDocument done(std::move(doc_));
  doc_ = std::make_unique<DocumentData>();
  return done;
}

}  // namespace loom::xml::detail
