#pragma once
// Warnings of the package layer. Recoverable problems (an unreadable part, a repeated entry
// name) are reported here and reading goes on. The sink is process-wide; with none installed,
// warnings are dropped. Targets name the module: "loom_opc::read", "loom_opc::rels".

#include <functional>
#include <string_view>

namespace loom::opc {

using WarningSink = std::function<void(std::string_view target, std::string_view message)>;

// Installs the sink (an empty function removes it) and returns the previous one.
WarningSink set_warning_sink(WarningSink sink);

void warn(std::string_view target, std::string_view message);

}  // namespace loom::opc
