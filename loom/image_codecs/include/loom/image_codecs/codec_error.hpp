#pragma once
// The one failure value of every picture reader and writer. Callers branch on the kind (a
// LimitExceeded picture is too large for the budget; the others are unreadable or unwritable)
// and show message().

#include <cstdint>
#include <string>

#include "loom/image_codecs/image_format.hpp"

namespace loom::image_codecs {

struct CodecError {
  enum class Kind : uint8_t { UnknownFormat, Unsupported, Malformed, LimitExceeded, EncodeFailed, InvalidImage };
  Kind kind = Kind::UnknownFormat;
  ImageFormat format = ImageFormat::Png;  // meaningful for Unsupported, Malformed, EncodeFailed
  std::string text;

  static CodecError unknown_format() { return {Kind::UnknownFormat, ImageFormat::Png, {}}; }
  static CodecError unsupported(ImageFormat f, std::string m) { return {Kind::Unsupported, f, std::move(m)}; }
  static CodecError malformed(ImageFormat f, std::string m) { return {Kind::Malformed, f, std::move(m)}; }
  static CodecError limit(std::string m) { return {Kind::LimitExceeded, ImageFormat::Png, std::move(m)}; }
  static CodecError encode_failed(ImageFormat f, std::string m) { return {Kind::EncodeFailed, f, std::move(m)}; }
  static CodecError invalid_image(std::string m) { return {Kind::InvalidImage, ImageFormat::Png, std::move(m)}; }

  // "unrecognized image format", "Png: malformed data: short IHDR", "limit exceeded: ...".
  std::string message() const;
};

// The messages of a checked integer conversion's failure kinds 2 to 5.
CodecError codec_error_from_int_kind(ImageFormat format, int kind);

}  // namespace loom::image_codecs
