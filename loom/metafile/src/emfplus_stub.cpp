#include "emfplus.hpp"
namespace loom::metafile {
void EmfPlusPlayer::play_comment(MetafileCanvas&, std::span<const uint8_t>) {}
}
