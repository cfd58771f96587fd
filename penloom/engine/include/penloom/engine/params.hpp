#pragma once
// Reading command parameters.
//
// The engine is lenient about types: a member that is missing, null or of the wrong JSON type
// counts as absent; numbers are numbers whether written as integers or decimals; a value that
// is not finite at the width a command needs is refused. Required members that are absent give
// "`key` (number) is required" or "`key` (string) is required".
//
// Commands with more than a member or two declare their parameters as a record with a JSON
// table (loom/json's record engine) and read it with `read_params`, which applies those rules
// member by member: no command reads its parameters by hand.

#include <cstdint>
#include <optional>
#include <string_view>

#include "loom/json/descriptor.hpp"
#include "loom/json/value.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

using loom::json::Tree;

const Tree* params_member(const Tree& params, std::string_view key);
bool params_has_number(const Tree& params, std::string_view key);
std::optional<std::string_view> params_str(const Tree& params, std::string_view key);
std::optional<bool> params_bool(const Tree& params, std::string_view key);
std::optional<uint64_t> params_u64(const Tree& params, std::string_view key);
loom::Result<float, CmdError> params_f32(const Tree& params, std::string_view key);
loom::Result<std::string_view, CmdError> params_str_required(const Tree& params, std::string_view key);

namespace detail {
// Reads each field of `desc` from its member: a member of the wrong type leaves the field as it
// was in `rec` (the record's default); `scratch` is a second default record tried first, so a
// failed read never leaves a half-written field behind.
loom::Result<void, CmdError> read_params_record(const Tree& params, void* rec, void* scratch,
                                                const loom::json::RecordDesc& desc);
}  // namespace detail

template <class T> loom::Result<T, CmdError> read_params(const Tree& params) {
  T value{};
  T scratch{};
  if (auto r = detail::read_params_record(params, &value, &scratch, loom::json::record_of<T>); !r)
    return loom::fail(std::move(r.error()));
  return value;
}

}  // namespace penloom::engine
