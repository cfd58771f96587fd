#include "loom/base/panic.hpp"

namespace loom {

void panic(std::string message) { throw Panic(std::move(message)); }

}  // namespace loom
