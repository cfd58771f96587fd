#include "loom/opc/log.hpp"

#include <mutex>
#include <shared_mutex>

namespace loom::opc {

namespace {
struct SinkHolder {
  std::shared_mutex lock;
  WarningSink sink;
};
SinkHolder& holder() {
  static SinkHolder h;
  return h;
}
}  // namespace

WarningSink set_warning_sink(WarningSink sink) {
  std::unique_lock guard(holder().lock);
  std::swap(holder().sink, sink);
  return sink;
}

void warn(std::string_view target, std::string_view message) {
  std::shared_lock guard(holder().lock);
  if (holder().sink) holder().sink(target, message);
}

}  // namespace loom::opc
