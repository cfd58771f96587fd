#include "assembly.hpp"
namespace loom::metafile {
std::optional<PictHeader> pict_probe(std::span<const uint8_t>) { return std::nullopt; }
loom::Result<MetafileDrawing, MetafileError> pict_play(std::span<const uint8_t>) { return std::unexpected(MetafileError::BadPictHeader); }
}
