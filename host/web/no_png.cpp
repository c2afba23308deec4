// The page links no libpng. Its simulation runs only replay a recording's
// input (to find where a film's levels begin), never a script's `shot`, so
// a picture is never asked for; were one asked, it is refused.
#include "host/kit/png.hpp"

namespace host {

bool encodePng(const Picture& /*picture*/, std::string& /*bytes*/) {
  return false;
}

}  // namespace host
