#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

std::string CmdError::display() const {
  switch (kind) {
    case Kind::UnknownCommand: return "unknown command `" + text + "`";
    case Kind::BadParams: return "bad parameters: " + text;
    case Kind::NotAvailable: return "not available: " + text;
    case Kind::ClipboardEmpty: return "the clipboard is empty";
    case Kind::Message: return text;
  }
  return text;
}

}  // namespace penloom::engine
