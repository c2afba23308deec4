// The tables of keys against what reads them: the help lines name exactly
// the keys the tables act on, the keys the page's buttons send reach the
// game and the viewer as the keys the tables name, and the README and the
// manual list every key the help does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/keys_read.hpp"
#include "host/kit/pointer_keys.hpp"
#include "host/sdl/window_keys.hpp"
#include "host/web/dom_keys.hpp"
#include "play/viewer_keys.hpp"
#include "tests/support/play_support.hpp"

namespace {

namespace fs = std::filesystem;

std::set<std::string> helpKeys(std::span<const host::KeyHelp> lines) {
  std::set<std::string> keys;
  for (const host::KeyHelp& line : lines) {
    keys.insert(line.key);
    if (line.other != nullptr) keys.insert(line.other);
  }
  return keys;
}

// The manual's way of writing a line's keys: .B F12, .BR Right " / " Left,
// .BR "Page Down" " / " "Page Up".
std::string manualKeys(const host::KeyHelp& line) {
  const auto word = [](const char* key) {
    const std::string k = key;
    return k.find(' ') == std::string::npos ? k : "\"" + k + "\"";
  };
  if (line.other == nullptr) return ".B " + std::string(line.key) + "\n";
  return ".BR " + word(line.key) + (line.opposite ? " \" / \" " : " \" or \" ") + word(line.other) +
         "\n";
}

TEST(KeyTables, TheHelpNamesExactlyTheKeysTheTablesActOn) {
  std::set<std::string> viewer;
  for (const play::ViewerKey& key : play::kViewerKeys) viewer.insert(key.name);
  EXPECT_EQ(helpKeys(play::kViewerKeyHelp), viewer);

  std::set<std::string> window;
  for (const host::sdl::WindowKeyRow& row : host::sdl::kWindowKeys) {
    if (*row.name != 0) window.insert(row.name);
  }
  EXPECT_EQ(helpKeys(host::sdl::kWindowKeyHelp), window);
}

// The page's film bar and strip send a key by its DOM names; the program
// takes it back through the same tables as a key pressed on the keyboard.
TEST(KeyTables, ThePagesButtonsSendTheKeysTheTablesName) {
  for (const play::ViewerKey& key : play::kViewerKeys) {
    SCOPED_TRACE(key.name);
    const auto press = host::web::domPressOf(key.name);
    ASSERT_TRUE(press.has_value());
    const host::web::DomKey dom =
        host::web::domKey(press->key, press->code, 0, false, false, false, false);
    host::StageKey stage;
    stage.name = dom.name;
    stage.typed = dom.typesText && press->key.size() == 1 ? press->key[0] : 0;
    EXPECT_EQ(play::filmKey(stage), key.does);
  }
  // Every key a screen of the game reads has a button, but for the letters
  // of the initials (the phone's keyboard types them) and the keys that
  // only repeat another's work.
  for (const game::ScreenKeys& screen : game::kScreenKeys) {
    for (const game::KeyRead& key : screen.keys) {
      SCOPED_TRACE(std::string(screen.screen) + ": " + key.name);
      const auto press = host::web::domPressOf(key.name);
      if (key.alternative) continue;  // read, not offered
      if (std::string(key.name) == "A-Z") {
        EXPECT_FALSE(press.has_value());
        continue;
      }
      ASSERT_TRUE(press.has_value());
      const host::web::DomKey dom =
          host::web::domKey(press->key, press->code, 0, false, false, false, false);
      EXPECT_TRUE(dom.name != host::KeyName::other || dom.typesText);
      if (std::string(key.name).size() == 1) {
        EXPECT_EQ(dom.name, host::letterKey(static_cast<char>(key.name[0] - 'A' + 'a')));
      }
    }
  }
  EXPECT_EQ(game::letterSet(game::kYesNoKeys), "YN");
}

// What --help lists of the keys, the README's tables and the manual list
// too, so that the three cannot drift apart; and the README's line of the
// keys of play is the one the page's help shows.
TEST(KeyTables, EveryKeyIsInTheReadmeAndTheManual) {
  const std::string readme = play::readFile(fs::path(PELKARONDE_SOURCE_DIR) / "README.md");
  const std::string manual =
      play::readFile(fs::path(PELKARONDE_SOURCE_DIR) / "data" / "pelkaronde.6.in");
  std::vector<host::KeyHelp> lines(std::begin(play::kViewerKeyHelp),
                                   std::end(play::kViewerKeyHelp));
  lines.insert(lines.end(), std::begin(host::sdl::kWindowKeyHelp),
               std::end(host::sdl::kWindowKeyHelp));
  lines.push_back(host::kPointerKeysHelp);
  for (const host::KeyHelp& line : lines) {
    const std::string keys = host::keysText(line);
    EXPECT_NE(readme.find("| " + keys + " |"), std::string::npos)
        << keys << " is not in the README";
    EXPECT_NE(manual.find(manualKeys(line)), std::string::npos) << keys << " is not in the manual";
  }
  std::string play;
  for (const game::KeyRead& key : game::kPlayKeys) {
    play += (play.empty() ? "" : ", ") + std::string(key.name) + " " + key.does;
    EXPECT_NE(manual.find(".B " + std::string(key.name) + "\n"), std::string::npos)
        << key.name << " is not in the manual";
  }
  // The README folds its lines: compare with its blanks made one.
  std::string flat;
  for (const char c : readme) {
    const char d = c == '\n' ? ' ' : c;
    if (d != ' ' || flat.empty() || flat.back() != ' ') flat += d;
  }
  EXPECT_NE(flat.find(play + "."), std::string::npos) << play << " is not in the README";
}

}  // namespace
