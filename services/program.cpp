#include "services/program.hpp"

#include "host/host.hpp"

namespace services {

void endProgram(int status) {
  host::exitProgram(status);
}

void reportStateWith(std::function<std::string()> reporter) {
  host::setStateReporter(std::move(reporter));
}

}  // namespace services
