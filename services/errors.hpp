// Fatal run-time errors raised by the services: the message, the module that
// was running, and the place (the service that refused its input).
#pragma once

#include <string_view>

namespace services {

inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kTypeMismatch = "Type mismatch";

// Ends the program with a run-time error in the current module.
[[noreturn]] void fail(std::string_view message, std::string_view place);

// The module named in run-time errors: PELKAR unless a window or utility
// routine is running. Set for the length of a scope.
class ModuleScope {
 public:
  explicit ModuleScope(std::string_view module);
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  std::string_view previous_;
};

}  // namespace services
