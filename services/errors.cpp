/*
 * Reports fatal errors through the host under a module name, which each ModuleScope swaps in and
 * restores when it ends.
 */
#include "services/errors.hpp"

#include "host/pc/host.hpp"

namespace services {
namespace {
std::string_view module = "PELKAR";
}

void fail(std::string_view message, std::string_view place) {
  host::runtimeError(message, module, place);
}

ModuleScope::ModuleScope(std::string_view m) : previous_(module) {
  module = m;
}
ModuleScope::~ModuleScope() {
  module = previous_;
}

}  // namespace services
