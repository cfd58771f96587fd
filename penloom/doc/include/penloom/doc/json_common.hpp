#pragma once
// JSON forms shared by every record of the model: block lists are lists of shared values
// (enumerations, boxed records, and lists and maps of shared values have theirs in loom/json).

#include <map>
#include <optional>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/base/arc.hpp"
#include "loom/base/owned.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/change.hpp"
#include "penloom/doc/chunked_list.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;
using loom::Owned;

// A block list (a chunked list of shared blocks) is read and written as a list of shared values.
template <class T> loom::json::SharedListCodec<ChunkedList<T>> json_codec(const ChunkedList<T>*);

// A story's or a cell's blocks: a list of shared blocks, read with the run formats of one text
// shared (documents repeat a handful of formats), each block read in place in its allocation.
struct Block;
struct BlocksCodec {
  static bool read(loom::json::In& in, ChunkedList<loom::Arc<Block>>& v);
  static void write(loom::json::Writer& w, const ChunkedList<loom::Arc<Block>>& v);
};
BlocksCodec json_codec(const ChunkedList<loom::Arc<Block>>*);

}  // namespace penloom::doc
