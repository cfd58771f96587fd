// Shared values read once per text and written once per record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/json/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/json/sharing.hpp"
#include "loom/json/value.hpp"

using namespace loom::json;

namespace {

using Inner = std::vector<std::vector<int>>;  // two levels of nesting
using Shared = loom::Shared<Inner>;

bool read_shared(In& in, Shared& v) {
  in.reader()->peek();
  return SharedByText<Inner>::read(in, v);
}

TEST(JsonSharing, RepeatedTextSharesOneRecordOnlyWhereItWouldRead) {
  const std::string text = R"([[1],[2]] [[1],[2]] [[1],[2],[3]] [[1],[2]] [[1],[2]])";
  Reader r(text);
  In in = In::text(r);
  SharingScope<Inner> scope(in);
  Shared a, same, longer, tight, deep;
  ASSERT_TRUE(read_shared(in, a));
  ASSERT_TRUE(read_shared(in, same));
  EXPECT_TRUE(ptr_eq(a, same));
  // A text that begins like a kept one but goes on is another value.
  ASSERT_TRUE(read_shared(in, longer));
  EXPECT_FALSE(ptr_eq(a, longer));
  EXPECT_EQ(longer->size(), 3u);
  // With just the budget its two levels need, the kept record is shared...
  r.rewind(r.offset(), 3);
  ASSERT_TRUE(read_shared(in, tight));
  EXPECT_TRUE(ptr_eq(a, tight));
  // ...and with less, the value is read and fails as it would have without sharing.
  r.rewind(r.offset(), 2);
  EXPECT_FALSE(read_shared(in, deep));
  EXPECT_NE(r.error().message().find("recursion limit exceeded"), std::string::npos) << r.error().message();
}

TEST(JsonSharing, RecordWrittenAgainCopiesItsTextInEverySink) {
  const Shared a = Inner{{1}, {2, 3}};
  const Shared b = Inner{{4}};
  std::vector<Shared> list = {a, b, a, a, b, Shared{}};
  SharedTextScope<Inner> scope;
  std::string compact;
  Writer w = Writer::compact(compact);
  w.begin_array();
  for (const Shared& s : list) SharedByText<Inner>::write(w, s);
  w.end_array();
  EXPECT_EQ(compact, "[[[1],[2,3]],[[4]],[[1],[2,3]],[[1],[2,3]],[[4]],[]]");
  Writer count = Writer::counter();
  count.begin_array();
  for (const Shared& s : list) SharedByText<Inner>::write(count, s);
  count.end_array();
  EXPECT_EQ(count.count(), compact.size());
  std::string pretty;
  Writer p = Writer::pretty(pretty);
  p.begin_array();
  for (const Shared& s : list) SharedByText<Inner>::write(p, s);
  p.end_array();
  EXPECT_NE(pretty.find("\n"), std::string::npos);
  // A holder that changes a record the scope keeps changes its own copy.
  Shared held = a;
  held.edit()[0][0] = 9;
  std::string again;
  Writer w2 = Writer::compact(again);
  SharedByText<Inner>::write(w2, a);
  EXPECT_EQ(again, "[[1],[2,3]]");
}

}  // namespace

namespace {

// A form that tries several shapes on one value uses a buffered value as it is; the streaming
// sources have none to hand out.
TEST(JsonSource, BufferedValueOnlyFromABufferedRead) {
  const auto value = parse_value(R"({"a":[1,2]})");
  ASSERT_TRUE(value);
  Error err;
  const In buffered = In::buffered(*value, err);
  EXPECT_EQ(buffered_value(buffered), &*value);
  const std::string text = R"({"a":[1,2]})";
  Reader r(text);
  EXPECT_EQ(buffered_value(In::text(r)), nullptr);
  const Tree tree = to_tree(*value);
  EXPECT_EQ(buffered_value(In::tree(tree, err, false)), nullptr);
}

}  // namespace
