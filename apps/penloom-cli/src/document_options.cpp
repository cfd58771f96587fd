#include "document_options.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "arguments.hpp"
#include "loom/base/utf8.hpp"

namespace penloom::cli {

namespace {

// A password file larger than this is no password file.
constexpr std::size_t kMaxPasswordFileBytes = 1 << 20;

// The index of the value after the first `option` that has one, searching on past a last one.
std::optional<std::size_t> value_index(std::span<const std::string> arguments, std::string_view option) {
  auto it = std::ranges::find(arguments, option);
  if (it == arguments.end() || it + 1 == arguments.end()) return std::nullopt;
  return static_cast<std::size_t>(it - arguments.begin()) + 1;
}

// The shared first steps of --page and --scale: nothing, the value text, or the message.
loom::Result<std::optional<std::string>, std::string> option_text(std::string_view subcommand,
                                                                  std::span<const std::string> arguments,
                                                                  std::string_view option) {
  auto it = std::ranges::find(arguments, option);
  if (it == arguments.end()) return std::optional<std::string>{};
  if (std::find(it + 1, arguments.end(), option) != arguments.end())
    return loom::fail(std::string(subcommand) + ": duplicate " + std::string(option) + " option");
  if (it + 1 == arguments.end() || is_option_like(*(it + 1)))
    return loom::fail(std::string(subcommand) + ": " + std::string(option) + " requires a value");
  return std::optional<std::string>(*(it + 1));
}

}  // namespace

loom::Result<std::optional<std::string>, std::string> cli_resolve_password(std::span<const std::string> arguments) {
  if (auto i = value_index(arguments, "--password")) return std::optional<std::string>(arguments[*i]);
  if (auto i = value_index(arguments, "--password-file")) {
    const std::string& path = arguments[*i];
    std::ifstream f(path, std::ios::binary);
    if (!f) {
      int e = errno;
      return loom::fail("--password-file " + path + ": " + std::strerror(e) + " (os error " + std::to_string(e) + ")");
    }
    std::string text;
    char buf[4096];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
      text.append(buf, static_cast<std::size_t>(f.gcount()));
      if (text.size() > kMaxPasswordFileBytes) return loom::fail("--password-file " + path + ": the file is too large");
    }
    if (!loom::utf8::is_valid(text)) return loom::fail("--password-file " + path + ": stream did not contain valid UTF-8");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return std::optional<std::string>(std::move(text));
  }
  if (const char* env = std::getenv("PENLOOM_PASSWORD"); env && *env && loom::utf8::is_valid(env))
    return std::optional<std::string>(env);
  return std::optional<std::string>{};
}

loom::Result<std::optional<uint64_t>, std::string> page_option(std::string_view subcommand,
                                                               std::span<const std::string> arguments) {
  auto text = option_text(subcommand, arguments, "--page");
  if (!text) return loom::fail(std::move(text.error()));
  if (!*text) return std::optional<uint64_t>{};
  std::string_view digits = **text;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits[0] == '-' || ec != std::errc() || end != digits.data() + digits.size())
    return loom::fail(std::string(subcommand) + ": invalid --page `" + **text + "`: not a valid integer");
  if (value == 0) return loom::fail(std::string(subcommand) + ": invalid --page `0`: page numbers start at 1");
  return std::optional<uint64_t>(value);
}

loom::Result<std::optional<double>, std::string> scale_option(std::string_view subcommand,
                                                              std::span<const std::string> arguments) {
  auto text = option_text(subcommand, arguments, "--scale");
  if (!text) return loom::fail(std::move(text.error()));
  if (!*text) return std::optional<double>{};
  const std::string& s = **text;
  std::string_view v = s;
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // Subnormal values come back as out of range with the value set: they pass.
  const bool parsed = !v.empty() && end == v.data() + v.size() && (ec == std::errc() || (ec == std::errc::result_out_of_range && value != 0));
  if (!parsed) return loom::fail(std::string(subcommand) + ": invalid --scale `" + s + "`: not a number");
  if (!(value > 0) || !std::isfinite(value))
    return loom::fail(std::string(subcommand) + ": invalid --scale `" + s + "`: scale must be a finite positive number");
  return std::optional<double>(value);
}

namespace {

std::optional<std::string> usable_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !loom::utf8::is_valid(v)) return std::nullopt;
  std::string_view t(v);
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
  if (t.empty() || t.starts_with("C.")) return std::nullopt;
  std::string lower(t);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "c" || lower == "posix") return std::nullopt;
  return std::string(t);
}

}  // namespace

engine::RegionSettings cli_paper_region() {
  engine::RegionSettings r;
  for (const char* whole : {"PENLOOM_REGION", "LC_ALL"}) {
    if (auto v = usable_env(whole)) {
      r.locale = engine::locale_parse(*v);
      return r;
    }
  }
  // The platform's preferred languages are not consulted on this system: without a base the
  // locale stays en-US.
  if (auto v = usable_env("LC_NUMERIC")) r.locale = engine::locale_parse(*v);
  else if (auto l = usable_env("LANG")) r.locale = engine::locale_parse(*l);
  if (auto paper = usable_env("LC_PAPER"))
    r.paper = engine::region_uses_letter(engine::locale_parse(*paper).region) ? engine::RegionSettings::Paper::Letter
                                                                             : engine::RegionSettings::Paper::A4;
  if (auto m = usable_env("LC_MEASUREMENT")) {
    const std::string region = engine::locale_parse(*m).region;
    r.measurement = region == "LR" || region == "MM" || region == "US" ? engine::RegionSettings::Measurement::UsCustomary
                                                                        : engine::RegionSettings::Measurement::Metric;
  }
  return r;
}

}  // namespace penloom::cli
