#pragma once
// Field codes: the instruction text of a field ("REF bm1 \h", "TOC \o "1-9" \u") turned into
// its name, plain arguments and switches. One parser serves every reader of field codes; it
// never fails, and any text, the empty one included, gives a record. Its cost is one pass over
// the text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::engine {

struct FieldToken {
  std::string text;     // quotes and escapes resolved
  bool quoted = false;  // written between double quotes (then possibly empty)
  friend bool operator==(const FieldToken&, const FieldToken&) = default;
};

struct FieldSwitch {
  char32_t letter = 0;  // ASCII letters in lower case; `*`, `#`, `@` as they stand
  std::optional<std::string> arg;
  friend bool operator==(const FieldSwitch&, const FieldSwitch&) = default;
};

struct FieldCode {
  std::string name;  // leading "=" removed, ASCII upper-cased; empty without a token
  std::vector<std::string> args;
  std::vector<FieldSwitch> switches;
  friend bool operator==(const FieldCode&, const FieldCode&) = default;
};

std::vector<FieldToken> field_code_tokens(std::string_view code);
FieldCode field_code_parse(std::string_view code);
// Whether a backslash is followed by `letter` (ASCII case ignored) that ends there or is
// followed by a character that is neither alphabetic nor numeric; quotes are not looked at.
bool field_code_has_switch(std::string_view code, char32_t letter);

}  // namespace penloom::engine
