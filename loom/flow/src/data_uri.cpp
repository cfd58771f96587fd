// Pictures that the readers meet inline: data URIs and displayed sizes.
#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "loom/flow/text.hpp"
#include "loom/base/white_space.hpp"

namespace loom::flow {

namespace {

std::string_view trim(std::string_view s) { return utf8::trim_white_space(s); }

int b64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> flow_decode_data_uri(std::string_view text, std::size_t max_bytes) {
  text = trim(text);
  if (!text.starts_with("data:")) return std::nullopt;
  const std::size_t comma = text.find(',', 5);
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = text.substr(0, comma), rest = text.substr(comma + 1);
  std::vector<uint8_t> out;
  if (head.size() >= 7 && head.substr(head.size() - 7) == ";base64") {
    if (rest.size() / 4 * 3 > max_bytes + 3) return std::nullopt;
    out.reserve(rest.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : rest) {
      if (c == '=') break;
      if (c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20) continue;
      int v = b64(c);
      if (v < 0) return std::nullopt;
      acc = (acc << 6) | static_cast<uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push_back(static_cast<uint8_t>(acc >> bits));
        acc &= (1u << bits) - 1;
      }
    }
  } else {
    out.reserve(std::min(rest.size(), max_bytes));
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
        out.push_back(static_cast<uint8_t>(hex(rest[i + 1]) * 16 + hex(rest[i + 2])));
        i += 2;
      } else {
        out.push_back(static_cast<uint8_t>(rest[i]));
      }
      if (out.size() > max_bytes) return std::nullopt;
    }
  }
  if (out.size() > max_bytes) return std::nullopt;
  return out;
}

inl::Image flow_image_new(SharedBytes data, std::string format, std::optional<FlowSize> size,
                          std::optional<float> req_w, std::optional<float> req_h, std::string alt) {
  auto usable = [](const std::optional<float>& v) { return v && std::isfinite(*v) && *v > 0; };
  float w = 72, h = 72;
  if (size && std::isfinite((*size)[0]) && std::isfinite((*size)[1])) {
    w = std::max((*size)[0], 1.0f);
    h = std::max((*size)[1], 1.0f);
  }
  if (usable(req_w) && usable(req_h)) {
    w = *req_w;
    h = *req_h;
  } else if (usable(req_w)) {
    h = h * *req_w / w;
    w = *req_w;
  } else if (usable(req_h)) {
    w = w * *req_h / h;
    h = *req_h;
  }
  if (w > 468) {
    h = h * 468 / w;
    w = 468;
  }
  inl::Image im;
  im.format = std::move(format);
  im.alt = std::move(alt);
  im.media = std::move(data);
  im.size = {std::clamp(w, 1.0f, 1584.0f), std::clamp(h, 1.0f, 1584.0f)};
  return im;
}

}  // namespace loom::flow
