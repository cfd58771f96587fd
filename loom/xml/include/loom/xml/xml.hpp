#pragma once
// loom::xml, the bounded XML library every package reader stands on.
//
// Layers, each usable alone:
//   text.hpp         input encoding, document type pre-scan, references, line ends, Name test
//   pull_reader.hpp  events with decoded text, namespaces and three ways of reporting names
//   tree.hpp         a whole document in one owned block: element and node handles, queries
//   tree_writer.hpp  element trees back to text, and the escaping routines
// Options and limits are in options.hpp, the one error type in error.hpp.
//
// What it guarantees: nothing is ever fetched (no DTD processing, no external or declared
// entities; only the five predefined entities and character references are resolved); every
// limit is a parameter of the call and is tested while reading; hostile input ends in an XmlError,
// never in a crash, a hang or an allocation sized from the input's claims.
// What it costs: one pass over the input, which is tokenized in place (slices, no copies) and
// scanned for markup a word at a time.

#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/xml/text.hpp"
#include "loom/xml/tree.hpp"
#include "loom/xml/tree_writer.hpp"
