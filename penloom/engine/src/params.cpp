#include "penloom/engine/params.hpp"

#include <cmath>
#include <limits>

#include "loom/json/source.hpp"

namespace penloom::engine {

using loom::json::Kind;

const Tree* params_member(const Tree& params, std::string_view key) {
  if (params.kind() != Kind::object) return nullptr;
  return params.find(key);
}

namespace {

std::optional<double> number_of(const Tree* v) {
  if (!v) return std::nullopt;
  switch (v->kind()) {
    case Kind::unsigned_: return static_cast<double>(v->as_unsigned());
    case Kind::signed_: return static_cast<double>(v->as_signed());
    case Kind::floating: return v->as_float();
    default: return std::nullopt;
  }
}

std::optional<float> finite_f32(const Tree* v) {
  auto d = number_of(v);
  if (!d) return std::nullopt;
  float f = static_cast<float>(*d);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

}  // namespace

bool params_has_number(const Tree& params, std::string_view key) {
  return finite_f32(params_member(params, key)).has_value();
}

std::optional<std::string_view> params_str(const Tree& params, std::string_view key) {
  const Tree* v = params_member(params, key);
  if (!v || v->kind() != Kind::string) return std::nullopt;
  return std::string_view(v->as_string());
}

std::optional<bool> params_bool(const Tree& params, std::string_view key) {
  const Tree* v = params_member(params, key);
  if (!v || v->kind() != Kind::boolean) return std::nullopt;
  return v->as_bool();
}

std::optional<uint64_t> params_u64(const Tree& params, std::string_view key) {
  const Tree* v = params_member(params, key);
  if (!v) return std::nullopt;
  if (v->kind() == Kind::unsigned_) return v->as_unsigned();
  if (v->kind() != Kind::floating) return std::nullopt;
  double d = v->as_float();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  if (d >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

loom::Result<float, CmdError> params_f32(const Tree& params, std::string_view key) {
  if (auto f = finite_f32(params_member(params, key))) return *f;
  return loom::fail(CmdError::bad_params("`" + std::string(key) + "` (number) is required"));
}

loom::Result<std::string_view, CmdError> params_str_required(const Tree& params, std::string_view key) {
  if (auto s = params_str(params, key)) return *s;
  return loom::fail(CmdError::bad_params("`" + std::string(key) + "` (string) is required"));
}

namespace detail {

namespace {

const Tree* member_for(const Tree& params, const loom::json::Field& f) {
  if (const Tree* v = params_member(params, f.key)) return v;
  for (std::string_view alias : f.aliases)
    if (!alias.empty())
      if (const Tree* v = params_member(params, alias)) return v;
  return nullptr;
}

bool read_field(const loom::json::Field& f, void* rec, const Tree& value) {
  loom::json::Error err;
  loom::json::In in = loom::json::In::tree(value, err, false);
  return f.read(rec, in);
}

}  // namespace

loom::Result<void, CmdError> read_params_record(const Tree& params, void* rec, void* scratch,
                                                const loom::json::RecordDesc& desc) {
  for (std::size_t i = 0; i < desc.count; ++i) {
    const loom::json::Field& f = desc.fields[i];
    const Tree* v = member_for(params, f);
    // A value of the wrong type counts as absent: it is tried on the scratch record first so
    // that a failed read leaves the field at its default.
    bool present = v && !v->is_null() && read_field(f, scratch, *v);
    if (present) {
      read_field(f, rec, *v);
      continue;
    }
    if (f.rule.absent == loom::json::Absent::required) {
      // The table knows the member only by its reader: one that takes a text names a string.
      const bool text = read_field(f, scratch, Tree::string({}));
      return loom::fail(CmdError::bad_params("`" + std::string(f.key) + (text ? "` (string) is required"
                                                                              : "` (number) is required")));
    }
  }
  return {};
}

}  // namespace detail

}  // namespace penloom::engine
