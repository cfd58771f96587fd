#include "loom/image_codecs/codec_error.hpp"

namespace loom::image_codecs {

std::string CodecError::message() const {
  std::string name(image_format_name(format));
  switch (kind) {
    case Kind::UnknownFormat: return "unrecognized image format";
    case Kind::Unsupported: return name + ": " + text;
    case Kind::Malformed: return name + ": malformed data: " + text;
    case Kind::LimitExceeded: return "limit exceeded: " + text;
    case Kind::EncodeFailed: return name + ": encode failed: " + text;
    case Kind::InvalidImage: return "invalid image: " + text;
  }
  return text;
}

CodecError codec_error_from_int_kind(ImageFormat format, int kind) {
  switch (kind) {
    case 2: return CodecError::malformed(format, "number too large to fit in target type");
    case 3: return CodecError::malformed(format, "number too small to fit in target type");
    case 4: return CodecError::malformed(format, "number would be zero for non-zero type");
    default: return CodecError::malformed(format, "number is not a power of two");
  }
}

}  // namespace loom::image_codecs
