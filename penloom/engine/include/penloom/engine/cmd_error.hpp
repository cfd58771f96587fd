#pragma once
// The error of an engine command, and the result every handler returns.

#include <cstdint>
#include <string>

#include "loom/base/result.hpp"
#include "loom/json/value.hpp"

namespace penloom::engine {

struct CmdError {
  // In this order: an id the catalogue lacks, a bad or missing parameter, a refusal in the
  // current state, an empty clipboard, a lower-level failure's text.
  enum class Kind : uint8_t { UnknownCommand, BadParams, NotAvailable, ClipboardEmpty, Message };
  Kind kind = Kind::Message;
  std::string text;  // the id for UnknownCommand

  static CmdError unknown(std::string id) { return {Kind::UnknownCommand, std::move(id)}; }
  static CmdError bad_params(std::string text) { return {Kind::BadParams, std::move(text)}; }
  static CmdError not_available(std::string text) { return {Kind::NotAvailable, std::move(text)}; }
  static CmdError clipboard_empty() { return {Kind::ClipboardEmpty, {}}; }
  static CmdError message(std::string text) { return {Kind::Message, std::move(text)}; }

  // "unknown command `id`", "bad parameters: ...", "not available: ...", "the clipboard is
  // empty", or the text alone.
  std::string display() const;
  friend bool operator==(const CmdError&, const CmdError&) = default;
};

using CmdResult = loom::Result<loom::json::Tree, CmdError>;

}  // namespace penloom::engine
