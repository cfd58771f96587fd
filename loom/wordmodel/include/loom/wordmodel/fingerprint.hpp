#pragma once
// Stable 64-bit content hashes (SipHash-1-3, both keys zero). The stamp of a paragraph is not
// content: equal paragraphs hash equal whatever their stamps.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

uint64_t siphash13(std::string_view bytes);
// The hash of the paragraph's compact JSON text, fed as its length and then its bytes.
uint64_t paragraph_content_hash(const Paragraph& p);
// (stamp, content hash) of each paragraph, in order.
std::vector<std::pair<uint64_t, uint64_t>> paragraph_fingerprints(const std::vector<const Paragraph*>& paragraphs);


class WordDocument;

// Fingerprints of content that kept source data depends on: equal content, equal value.
uint64_t paragraph_fingerprint(const Paragraph& p);
// One value item per paragraph (its fingerprint), in order.
uint64_t blocks_fingerprint(const std::vector<const Paragraph*>& paragraphs);
// Sections, headers and footers, page background, watermark, note settings and separators.
uint64_t page_fingerprint(const WordDocument& doc);
// The story and every story it reaches through note references and text boxes (eight levels).
uint64_t story_fingerprint(const WordDocument& doc, uint32_t part_id);
uint64_t table_fingerprint(const Table& table);
// Comment id to the ids of its replies, in ascending id order.
std::map<uint32_t, std::vector<uint32_t>> comment_reply_index(const WordDocument& doc);
// (fingerprint, number of comments) of the thread from `id`, at most 10,000 comments.
std::pair<uint64_t, uint64_t> comment_thread_fingerprint(const WordDocument& doc, uint32_t id);
// Paragraphs of a block list in reading order; below a table depth of 15 tables are skipped.
void collect_paragraphs(const BlockList& blocks, uint32_t depth, std::vector<const Paragraph*>& out);

// A per-thread memo that computes a document's page fingerprint and reply index once per write.
enum class FingerprintMemoState : uint8_t { Empty, Armed, Computed };
struct FingerprintMemo {
  FingerprintMemoState state = FingerprintMemoState::Empty;
  const WordDocument* doc = nullptr;
  uint64_t page = 0;
  std::shared_ptr<const std::map<uint32_t, std::vector<uint32_t>>> replies;
};
void set_fingerprint_memo(FingerprintMemo memo);
// The page fingerprint through the memo (the kept-source checks use it).
uint64_t memo_page_fingerprint(const WordDocument& doc);
// The comment-thread fingerprint with the reply index from the memo.
std::pair<uint64_t, uint64_t> memo_comment_thread_fingerprint(const WordDocument& doc, uint32_t id);
// Runs `write` with the memo armed for `doc`, then puts the previous memo back.
template <class F> decltype(auto) with_fingerprint_memo(const WordDocument& doc, F&& write);
FingerprintMemo take_fingerprint_memo();

template <class F> decltype(auto) with_fingerprint_memo(const WordDocument& doc, F&& write) {
  struct Restore {
    FingerprintMemo old;
    ~Restore() { set_fingerprint_memo(std::move(old)); }
  } restore{take_fingerprint_memo()};
  set_fingerprint_memo(FingerprintMemo{FingerprintMemoState::Armed, &doc, 0, nullptr});
  return write();
}

}  // namespace loom::wordmodel
