// Text made of pieces, appended one after the other. Written so rather than
// as `"literal" + temporary`, in which GCC 12's optimiser sees an overlapping
// copy that is not there and warns.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace host {

inline std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace host
