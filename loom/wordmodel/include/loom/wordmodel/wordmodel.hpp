#pragma once
// loom::wordmodel: the shared word-processing model.
//
// Every format reader of the shared libraries produces a `WordDocument` and every writer
// consumes one; the conversion bridge moves it to and from the product's model through the JSON
// form of each record. What the model guarantees:
//
//   - Structure. A story is a `BlockList` of shared blocks (paragraph or table); tables hold
//     rows, rows cells, cells block lists of their own. Blocks, the style sheet, the numbering
//     record and media are shared by reference count. Cloning a document copies pointers
//     (constant time, whatever its length); `make_mut` copies only the path to what it changes,
//     so another holder never sees an edit.
//   - Paragraphs. Runs tile the text and never repeat their neighbour's formatting; the n-th
//     U+FFFC anchors the n-th inline object; every edit renews the paragraph's stamp, a value
//     from one process-wide counter. Offsets are UTF-8 byte offsets, checked before anything
//     changes.
//   - Formatting. Property records set only what they set: an unset field is inherited, never
//     "off". Styles resolve along based-on chains (at most 32, cycles cut), from the document
//     defaults through the style chains to direct formatting, into fully determined records.
//   - JSON. Each record's form is a descriptor table for the record engine of loom/json,
//     declared in json/props.hpp and json/content.hpp. Writing never fails; reading takes the
//     engine's limits (nesting budget, exact messages) and never builds a partial record.
//
// Costs: a paragraph is about 1.3 KB before its text and runs (a run about 600 bytes); reading
// and writing the JSON form run at roughly the speed of reading the same text into a generic
// JSON value.

#include "loom/wordmodel/block_list.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/resolve.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"
