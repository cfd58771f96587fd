#pragma once
// The rule that keeps entry names inside the folder an archive is unpacked into.

#include <string_view>

namespace loom::zip {

// True when the name holds a zero byte, starts with '/' or '\', has a ".." component, or has a
// component of two or more bytes that starts with a drive prefix (an ASCII letter and ':').
// Components are split at both '/' and '\'.
bool zip_entry_name_is_unsafe(std::string_view name) noexcept;

}  // namespace loom::zip
