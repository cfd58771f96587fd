#include <algorithm>
#include <cctype>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "penloom/formats/mime.hpp"

namespace penloom::formats {

namespace {

using Span = std::span<const uint8_t>;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::string_view chars(Span b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Where the line that starts at `i` ends (before CR LF or LF), and where the next one starts.
std::pair<std::size_t, std::size_t> line_at(std::string_view s, std::size_t i) {
  const std::size_t lf = s.find('\n', i);
  if (lf == std::string_view::npos) return {s.size(), s.size()};
  const std::size_t end = (lf > i && s[lf - 1] == '\r') ? lf - 1 : lf;
  return {end, lf + 1};
}

// Headers up to the first empty line, continuation lines unfolded; returns where the body starts.
std::size_t read_headers(std::string_view s, std::vector<std::pair<std::string, std::string>>& headers) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto [end, next] = line_at(s, i);
    std::string_view line = s.substr(i, end - i);
    if (line.empty()) return next;
    if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
      headers.back().second += ' ';
      headers.back().second += trim_ascii(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      headers.emplace_back(std::string(trim_ascii(line.substr(0, colon))), std::string(trim_ascii(line.substr(colon + 1))));
    } else {
      // Not a header: the message has no header block, all of it is body.
      if (headers.empty()) return 0;
    }
    i = next;
  }
  return s.size();
}

// "type/subtype; name=value; name="quoted value"".
void parse_content_type(std::string_view value, std::string& media, std::vector<std::pair<std::string, std::string>>& params) {
  std::size_t semi = value.find(';');
  media = lower(trim_ascii(value.substr(0, semi)));
  std::size_t i = semi == std::string_view::npos ? value.size() : semi + 1;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == ';')) ++i;
    const std::size_t eq = value.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name = lower(trim_ascii(value.substr(i, eq - i)));
    i = eq + 1;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    std::string val;
    if (i < value.size() && value[i] == '"') {
      ++i;
      while (i < value.size() && value[i] != '"') {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        val.push_back(value[i++]);
      }
      if (i < value.size()) ++i;
      const std::size_t next = value.find(';', i);
      i = next == std::string_view::npos ? value.size() : next + 1;
    } else {
      const std::size_t next = value.find(';', i);
      val = std::string(trim_ascii(value.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i)));
      i = next == std::string_view::npos ? value.size() : next + 1;
    }
    if (!name.empty()) params.emplace_back(std::move(name), std::move(val));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> decode_base64(std::string_view s) {
  std::vector<uint8_t> out;
  out.reserve(s.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else if (c == '=') break;
    else continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

std::vector<uint8_t> decode_quoted_printable(std::string_view s) {
  std::vector<uint8_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '=') {
      out.push_back(static_cast<uint8_t>(s[i]));
      continue;
    }
    if (i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<uint8_t>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else if (i + 1 < s.size() && s[i + 1] == '\n') {
      i += 1;  // soft line break
    } else if (i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
      i += 2;
    } else {
      out.push_back('=');
    }
  }
  return out;
}

// The body parts between "--boundary" lines, up to "--boundary--".
std::vector<std::string_view> split_multipart(std::string_view body, std::string_view boundary) {
  std::vector<std::string_view> parts;
  const std::string delim = "--" + std::string(boundary);
  std::size_t i = 0;
  std::optional<std::size_t> part_start;
  while (i < body.size()) {
    auto [end, next] = line_at(body, i);
    std::string_view line = body.substr(i, end - i);
    if (line.starts_with(delim)) {
      std::string_view rest = trim_ascii(line.substr(delim.size()));
      const bool closing = rest.starts_with("--");
      if (rest.empty() || closing) {
        if (part_start) {
          // The line break before the delimiter belongs to it.
          std::size_t stop = i;
          if (stop > *part_start && body[stop - 1] == '\n') --stop;
          if (stop > *part_start && body[stop - 1] == '\r') --stop;
          parts.push_back(body.substr(*part_start, stop - *part_start));
        }
        if (closing) return parts;
        part_start = next;
      }
    }
    i = next;
  }
  if (part_start && *part_start < body.size()) parts.push_back(body.substr(*part_start));
  return parts;
}

}  // namespace

std::optional<std::string_view> MimePart::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (loom::ascii_iequals(n, name)) return std::string_view(v);
  return std::nullopt;
}

std::optional<std::string_view> MimePart::param(std::string_view name) const {
  for (const auto& [n, v] : params)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}

MimePart mime_parse_parts(MimeContext& ctx, Span message, bool top_level, std::size_t depth) {
  MimePart part;
  ++ctx.parts;
  const std::string_view s = chars(message);
  const std::size_t body_start = read_headers(s, part.headers);
  if (auto ct = part.header("Content-Type")) parse_content_type(*ct, part.media_type, part.params);
  else if (!top_level) part.media_type.clear();
  const std::string_view body = s.substr(std::min(body_start, s.size()));

  const auto boundary = part.param("boundary");
  if (part.media_type.starts_with("multipart/") && boundary && !boundary->empty()) {
    part.multipart = true;
    if (depth >= ctx.limits.max_depth) {
      ctx.cut = true;
      return part;
    }
    for (std::string_view child : split_multipart(body, *boundary)) {
      if (ctx.parts >= ctx.limits.max_parts) {
        ctx.cut = true;
        break;
      }
      part.children.push_back(mime_parse_parts(ctx, {reinterpret_cast<const uint8_t*>(child.data()), child.size()}, false, depth + 1));
    }
    return part;
  }

  const std::string encoding = lower(trim_ascii(part.header("Content-Transfer-Encoding").value_or("")));
  std::vector<uint8_t> decoded;
  if (encoding == "base64") decoded = decode_base64(body);
  else if (encoding == "quoted-printable") decoded = decode_quoted_printable(body);
  else decoded.assign(body.begin(), body.end());
  if (ctx.body_bytes + decoded.size() > ctx.limits.max_body_bytes) {
    ctx.cut = true;
    return part;
  }
  ctx.body_bytes += decoded.size();
  part.body = loom::Arc<std::vector<uint8_t>>::make(std::move(decoded));
  return part;
}

std::vector<const MimePart*> mime_collect_leaf_parts(const MimePart& message) {
  std::vector<const MimePart*> out;
  std::vector<const MimePart*> stack{&message};
  while (!stack.empty()) {
    const MimePart* p = stack.back();
    stack.pop_back();
    if (!p->multipart) {
      out.push_back(p);
      continue;
    }
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

namespace {
std::string unbracket(std::string_view v) {
  v = loom::utf8::trim_white_space(v);
  if (v.starts_with('<')) v.remove_prefix(1);
  if (v.ends_with('>')) v.remove_suffix(1);
  return std::string(v);
}
}  // namespace

const MimePart* mime_find_start_part(const MimePart& message) {
  const auto start = message.param("start");
  if (!start) return nullptr;
  const std::string want = unbracket(*start);
  for (const MimePart* leaf : mime_collect_leaf_parts(message))
    if (auto id = leaf->header("Content-ID"); id && unbracket(*id) == want) return leaf;
  return nullptr;
}

std::optional<std::string> mime_part_media_type(const MimePart& part) {
  if (std::ranges::count(part.media_type, '/') != 1) return std::nullopt;
  return part.media_type;
}

std::optional<std::string> mime_part_location(const MimePart& part) {
  auto loc = part.header("Content-Location");
  if (!loc) return std::nullopt;
  return unbracket(*loc);
}

MimeLocationIndex mime_location_index(const MimePart& message) {
  MimeLocationIndex index;
  std::vector<const MimePart*> stack{&message};
  while (!stack.empty()) {
    const MimePart* p = stack.back();
    stack.pop_back();
    if (auto loc = mime_part_location(*p)) index.by_location.emplace(*loc, p);
    if (auto id = p->header("Content-ID")) index.by_id.emplace(unbracket(*id), p);
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) stack.push_back(&*it);
  }
  return index;
}

namespace {

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// A relative reference against a base URL or path: absolute references stay, "/x" takes the
// base's scheme and host, anything else replaces the base's last segment; "." and ".."
// segments are folded.
std::string resolve_against(std::string_view base, std::string_view ref) {
  auto has_scheme = [](std::string_view s) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    return std::ranges::all_of(s.substr(0, colon), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
  };
  if (has_scheme(ref)) return std::string(ref);
  std::string prefix;
  std::string_view path = base;
  if (const std::size_t scheme_end = base.find("://"); scheme_end != std::string_view::npos) {
    const std::size_t path_start = base.find('/', scheme_end + 3);
    prefix = std::string(base.substr(0, path_start == std::string_view::npos ? base.size() : path_start));
    path = path_start == std::string_view::npos ? std::string_view() : base.substr(path_start);
  }
  path = path.substr(0, std::min(path.find('?'), path.find('#')));
  std::string joined;
  if (ref.starts_with('/')) joined = std::string(ref);
  else {
    const std::size_t slash = path.rfind('/');
    joined = std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1)) + std::string(ref);
  }
  std::vector<std::string> segments;
  std::size_t i = 0;
  const bool absolute = joined.starts_with('/');
  while (i <= joined.size()) {
    std::size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    std::string seg = joined.substr(i, j - i);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (seg != "." && !(seg.empty() && j != joined.size())) {
      segments.push_back(seg);
    }
    i = j + 1;
  }
  std::string out = prefix;
  if (absolute || !prefix.empty()) out += '/';
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (k) out += '/';
    out += segments[k];
  }
  return out;
}

}  // namespace

const MimePart* mime_resolve_reference(const MimeLocationIndex& index, std::string_view reference, std::string_view base) {
  if (reference.size() >= 4 && lower(reference.substr(0, 4)) == "cid:") {
    const auto it = index.by_id.find(percent_decode(reference.substr(4)));
    return it == index.by_id.end() ? nullptr : it->second;
  }
  if (auto it = index.by_location.find(std::string(reference)); it != index.by_location.end()) return it->second;
  if (base.empty()) return nullptr;
  const auto it = index.by_location.find(resolve_against(base, reference));
  return it == index.by_location.end() ? nullptr : it->second;
}

}  // namespace penloom::formats
