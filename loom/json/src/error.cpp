// Message texts of the reader errors.
#include "loom/json/error.hpp"

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/json/writer.hpp"

namespace loom::json {

std::string Error::message() const {
  std::string out;
  if (!path.empty()) {
    out.reserve(path.size() + text.size() + 4);
    out += '`';
    out += path;
    out += "`: ";
  }
  out += text;
  if (line != 0) out += fmt::format(" at line {} column {}", line, column);
  return out;
}

namespace {

// Strings in messages are shown quoted, with quotes, backslashes and control characters escaped.
void append_debug_string(std::string& out, std::string_view s) {
  out += '"';
  std::string valid = utf8::is_valid(s) ? std::string() : utf8::to_valid(s);
  std::string_view t = valid.empty() ? s : std::string_view(valid);
  for (std::size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) < 0xA0) {
          // C1 control characters U+0080..U+009F
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(t[i + 1]) - 0x80 + 0x80);
          ++i;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void append_names(std::string& out, const std::string_view* names, std::size_t count) {
  if (count == 1) {
    out += '`';
    out += names[0];
    out += '`';
  } else if (count == 2) {
    out += fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    out += "one of ";
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += ", ";
      out += '`';
      out += names[i];
      out += '`';
    }
  }
}

}  // namespace

std::string Found::describe() const {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return b ? "boolean `true`" : "boolean `false`";
    case Kind::unsigned_: return fmt::format("integer `{}`", u);
    case Kind::signed_: return fmt::format("integer `{}`", i);
    case Kind::floating: return fmt::format("floating point `{}`", f64_text(f));
    case Kind::string: {
      std::string out = "string ";
      append_debug_string(out, s);
      return out;
    }
    case Kind::sequence: return "sequence";
    case Kind::map: return "map";
    case Kind::unit_variant: return "unit variant";
    case Kind::newtype_variant: return "newtype variant";
  }
  return "null";
}

std::string invalid_type(const Found& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found.describe(), expected);
}
std::string invalid_value(const Found& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found.describe(), expected);
}
std::string invalid_length(uint64_t count, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", count, expected);
}
std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string expected_names_text(const std::string_view* names, std::size_t count) {
  if (count == 0) return "there are no fields";
  std::string out = "expected ";
  append_names(out, names, count);
  return out;
}

std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count) {
  return fmt::format("unknown field `{}`, {}", utf8::to_valid(key), expected_names_text(names, count));
}

std::string unknown_variant(std::string_view name, const std::string_view* names, std::size_t count) {
  std::string out = "unknown variant `";
  out += utf8::to_valid(name);
  out += '`';
  if (count == 0) {
    out += ", there are no variants";
    return out;
  }
  out += ", expected ";
  append_names(out, names, count);
  return out;
}

std::string untagged_mismatch(std::string_view enum_name) {
  return fmt::format("data did not match any variant of untagged enum {}", enum_name);
}

std::string struct_with_elements(std::string_view prefix, std::string_view name, std::size_t n) {
  return fmt::format("{}{} with {} element{}", prefix, name, n, n == 1 ? "" : "s");
}

Error error_with_path(std::string_view path, Error error) {
  std::string shown = error.path.empty() ? error.text : fmt::format("`{}`: {}", error.path, error.text);
  if (shown.size() > path.size() + 1 && shown[0] == '`' && shown.compare(1, path.size(), path) == 0) {
    char next = shown[path.size() + 1];
    if (next == '.' || next == '[' || next == '`') return error;
  }
  error.text = fmt::format("`{}`: {}", path, shown);
  error.path.clear();
  return error;
}

}  // namespace loom::json
