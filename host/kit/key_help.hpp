// The keys of a front end as its help lists them: each line one key, or two
// that do the same ("Escape or Q") or opposite things ("Right / Left"), and
// what they do. The front ends' tables of keys hold these lines; --help,
// the page and the checks of the README and the manual are made from them.
#pragma once

#include <span>
#include <string>

namespace host {

struct KeyHelp {
  const char* key;
  const char* other = nullptr;  // a second key, or none
  bool opposite = false;        // the two keys do opposite things
  const char* does = "";
};

// The keys as the documents write them: "F12", "Right / Left", "Escape or Q".
std::string keysText(const KeyHelp& line);

// The lines as --help lists them: the keys ("Right, Left") in a column of
// 22 characters, then what they do, folded to 80 columns under itself.
std::string helpLines(std::span<const KeyHelp> lines);

}  // namespace host
