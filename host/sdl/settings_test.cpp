/*
 * Tests the settings code from single lines to real files: parsing, the exact warning text for
 * each refused line, the round trip through formatSettings, saving and loading, and
 * SettingsKeeper's rule of telling one reason. Most parse tests read text under the name "p.conf"
 * or "f" and compare whole Settings values with the defaulted operator==, so any field changed by
 * mistake fails them. The file tests use the SettingsFile fixture, which clears its folder before
 * and after each test. The last tests cover the settings path taken from the environment and the
 * settings given for one run.
 */
#include "host/sdl/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace host::sdl {
namespace {

// Sets each field except page away from its default, so a round trip that dropped or swapped any
// of them would show. x = -40 checks that a negative position survives.
Settings changedEverywhere() {
  Settings s;
  s.width = 1280;
  s.height = 900;
  s.x = -40;
  s.y = 75;
  s.fullscreen = true;
  s.scaling = Scaling::integer;
  s.aspect = Aspect::square;
  s.volume = 0;
  s.mute = true;
  s.pauseWhenAway = false;
  s.controller = {"none", "q", "f10", "click", "space", "7", "enter", "esc", "click", "y"};
  return s;
}

TEST(Settings, DefaultsFromAnEmptyFileAndCommentsOnly) {
  std::vector<std::string> warnings;
  // The same warnings vector collects both calls, so its being empty at the end shows that neither
  // an empty file nor comment and blank lines drew a warning.
  EXPECT_EQ(parseSettings("", "f", warnings), Settings{});
  EXPECT_EQ(parseSettings("# nothing\n\n   # set\n", "f", warnings), Settings{});
  EXPECT_TRUE(warnings.empty());
}

TEST(Settings, WrittenTextReadsBackTheSame) {
  // Reading back what formatSettings writes must give the same Settings with no warnings, for the
  // defaults and for changedEverywhere; this ties each field's writer to its reader.
  for (const Settings& s : {Settings{}, changedEverywhere()}) {
    std::vector<std::string> warnings;
    EXPECT_EQ(parseSettings(formatSettings(s), "f", warnings), s);
    EXPECT_TRUE(warnings.empty());
  }
}

// One line of a file and the Settings it must give; a function pointer, so each expected value is
// built fresh from the defaults.
struct GoodLine {
  const char* line;
  Settings (*expected)();
};

TEST(Settings, GoodLines) {
  // The cases cover spaces around and inside a line, a trailing # comment, the smallest size, a
  // negative coordinate, words that equal the default, and controller uses given in capitals that
  // are stored in lower case.
  const GoodLine cases[] = {
      {"size = 1024x768",
       [] {
         Settings s;
         s.width = 1024;
         s.height = 768;
         return s;
       }},
      {"  size=320x240  # smallest",
       [] {
         Settings s;
         s.width = 320;
         s.height = 240;
         return s;
       }},
      {"position = 10,-20",
       [] {
         Settings s;
         s.x = 10;
         s.y = -20;
         return s;
       }},
      {"position = centred", [] { return Settings{}; }},
      {"fullscreen = yes",
       [] {
         Settings s;
         s.fullscreen = true;
         return s;
       }},
      {"fullscreen = off", [] { return Settings{}; }},
      {"scaling = smooth",
       [] {
         Settings s;
         s.scaling = Scaling::smooth;
         return s;
       }},
      {"aspect = 1:1",
       [] {
         Settings s;
         s.aspect = Aspect::square;
         return s;
       }},
      {"volume = 100",
       [] {
         Settings s;
         s.volume = 100;
         return s;
       }},
      {"mute = true",
       [] {
         Settings s;
         s.mute = true;
         return s;
       }},
      {"pause-when-away = no",
       [] {
         Settings s;
         s.pauseWhenAway = false;
         return s;
       }},
      {"page = https://example.org/pk/",
       [] {
         Settings s;
         s.page = "https://example.org/pk/";
         return s;
       }},
      {"controller-b = Q",
       [] {
         Settings s;
         s.controller[static_cast<std::size_t>(ControllerButton::b)] = "q";
         return s;
       }},
      {"controller-left-shoulder = click",
       [] {
         Settings s;
         s.controller[static_cast<std::size_t>(ControllerButton::leftShoulder)] = "click";
         return s;
       }},
      {"controller-a = none",
       [] {
         Settings s;
         s.controller[static_cast<std::size_t>(ControllerButton::a)] = "none";
         return s;
       }},
      {"controller-right-stick = F1",
       [] {
         Settings s;
         s.controller[static_cast<std::size_t>(ControllerButton::rightStick)] = "f1";
         return s;
       }},
  };
  // Each line is parsed alone, so the result must be the defaults with only that one field
  // changed.
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(parseSettings(c.line, "f", warnings), c.expected()) << c.line;
    EXPECT_TRUE(warnings.empty()) << c.line;
  }
}

struct BadLine {
  const char* line;
  const char* warning;  // the whole warning for the line, as the third of a file
};

TEST(Settings, EachBadLineGivesOneWarningAndTheDefault) {
  // The values after "using" are the defaults: volume 60, size 960x720, centred, sharp, 4:3, yes
  // for pause-when-away and enter for controller-start. An unknown key or a line with no = is
  // ignored instead of reset.
  const BadLine cases[] = {
      {"volume = loud",
       "p.conf:3: volume = \"loud\" is not a whole number from 0 to 100; using 60"},
      {"volume = 101", "p.conf:3: volume = \"101\" is not a whole number from 0 to 100; using 60"},
      {"volume =", "p.conf:3: volume = \"\" is not a whole number from 0 to 100; using 60"},
      {"size = 100x100",
       "p.conf:3: size = \"100x100\" is not a size such as 960x720; using 960x720"},
      {"size = big", "p.conf:3: size = \"big\" is not a size such as 960x720; using 960x720"},
      {"position = 5",
       "p.conf:3: position = \"5\" is not centred or a position such as 100,80; "
       "using centred"},
      {"fullscreen = maybe", "p.conf:3: fullscreen = \"maybe\" is not yes or no; using no"},
      {"scaling = blurry",
       "p.conf:3: scaling = \"blurry\" is not sharp, integer or smooth; using sharp"},
      {"aspect = 16:9", "p.conf:3: aspect = \"16:9\" is not 4:3 or 1:1; using 4:3"},
      {"mute = 2", "p.conf:3: mute = \"2\" is not yes or no; using no"},
      {"pause-when-away = y", "p.conf:3: pause-when-away = \"y\" is not yes or no; using yes"},
      {"page = https://e.org/a b/",
       "p.conf:3: page = \"https://e.org/a b/\" is not none or an address such as "
       "https://example.org/pelkaronde/; using none"},
      {"controller-start = pause",
       "p.conf:3: controller-start = \"pause\" is not click, none, a letter, a digit or a key "
       "such as enter; using enter"},
      {"controller-b = nn",
       "p.conf:3: controller-b = \"nn\" is not click, none, a letter, a digit or a key such as "
       "enter; using n"},
      {"controller-dpup = n", "p.conf:3: unknown setting \"controller-dpup\"; line ignored"},
      {"colour = green", "p.conf:3: unknown setting \"colour\"; line ignored"},
      {"just words", "p.conf:3: \"just words\" is not a setting (key = value); line ignored"},
      {"\x1b[2Jvolume\t= \x7f", "p.conf:3: unknown setting \"\\x1b[2Jvolume\"; line ignored"},
      // UTF-8 is shown as it is; malformed bytes, C1 controls and
      // surrogates are escaped.
      {"aspect = \xc3\xa9\xff\xc2\x9b\xed\xa0\x80\xe2\x82",
       "p.conf:3: aspect = \"\xc3\xa9\\xff\\xc2\\x9b\\xed\\xa0\\x80\\xe2\\x82\" is not 4:3 or 1:1; "
       "using 4:3"},
      {"scaling = 0123456789012345678901234567890123456789012345678901234567890123456789",
       "p.conf:3: scaling = "
       "\"0123456789012345678901234567890123456789012345678901234567890123...\" "
       "is not sharp, integer or smooth; using sharp"},
      {"volume = 7   ......................................................................"
       "................................................................................"
       "................................................................................"
       "................................................................................",
       "p.conf:3: longer than 256 bytes; line ignored"},
  };
  // Each bad line sits third in the text, after a comment and "volume = 7", which is why every
  // warning names p.conf:3; the mute = yes after it checks that reading goes on past the bad line.
  for (const auto& c : cases) {
    // The line spoils a setting given before it: that setting falls back to
    // its default, and the others stay as given.
    const std::string text =
        std::string("# settings\n") + "volume = 7\n" + std::string(c.line) + "\nmute = yes\n";
    std::vector<std::string> warnings;
    const Settings s = parseSettings(text, "p.conf", warnings);
    // Exactly one warning per bad line, even for the line with control bytes in both key and
    // value: only its unknown key is told.
    ASSERT_EQ(warnings.size(), 1u) << c.line;
    EXPECT_EQ(warnings[0], c.warning);
    EXPECT_TRUE(s.mute) << c.line;
    // Only lines that begin with volume and are short enough to be read reset volume to 60. The
    // over-long volume line is ignored whole, and the key with control bytes before volume is
    // unknown, so both leave the earlier 7.
    const bool spoilsVolume =
        std::string(c.line).starts_with("volume") && std::string(c.line).size() < kLongestLine;
    EXPECT_EQ(s.volume, spoilsVolume ? Settings::kDefaultVolume : 7) << c.line;
  }
}

// A refused value returns the field's expected text and changes nothing, so the result holds only
// the volume and scaling that were taken.
TEST(Settings, OneSettingFromTheCommandLineAsTheFileWouldHoldIt) {
  Settings s;
  EXPECT_EQ(applySetting(s, "volume", "35"), "");
  EXPECT_EQ(applySetting(s, "scaling", "integer"), "");
  EXPECT_EQ(applySetting(s, "aspect", "loud"), "4:3 or 1:1");
  EXPECT_EQ(applySetting(s, "volume", "-1"), "a whole number from 0 to 100");
  Settings expected;
  expected.volume = 35;
  expected.scaling = Scaling::integer;
  EXPECT_EQ(s, expected);
}

class SettingsFile : public ::testing::Test {
 protected:
  // Each test gets a folder named by the process id under the system's temporary folder, and any
  // leftovers of an earlier run are removed before it starts.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pelkaronde-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Saves twice, so the second save replaces an existing file, then counts the folder's entries: one
// means each save's temporary was renamed away, not left behind.
TEST_F(SettingsFile, SavedSettingsLoadBackAndNothingElseIsLeftInTheFolder) {
  const auto path = dir_ / "pelkaronde" / "pelkaronde.conf";
  std::string error;
  ASSERT_TRUE(saveSettings(path, changedEverywhere(), &error)) << error;
  Settings again = changedEverywhere();
  again.volume = 35;
  ASSERT_TRUE(saveSettings(path, again, &error)) << error;
  std::vector<std::string> warnings;
  EXPECT_EQ(loadSettings(path, warnings), again);
  EXPECT_TRUE(warnings.empty());
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(path.parent_path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsSilently) {
  std::vector<std::string> warnings;
  // A missing file gives the defaults with no warning, unlike the unreadable entries tested below.
  EXPECT_EQ(loadSettings(dir_ / "none.conf", warnings), Settings{});
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsFile, AFileThatIsNotTextGivesWarningsAndStillSettings) {
  std::filesystem::create_directories(dir_);
  const auto path = dir_ / "pelkaronde.conf";
  // The bytes hold a NUL, so the string is built with an explicit length; sizeof minus one drops
  // the literal's closing NUL.
  std::ofstream(path, std::ios::binary) << [] {
    const char bytes[] = "\x00\xff\x01volume\n= 3\n";
    return std::string(bytes, sizeof bytes - 1);
  }();
  std::vector<std::string> warnings;
  const Settings s = loadSettings(path, warnings);
  // The key and its value sit on separate lines, so neither line is a setting: two warnings, and
  // volume keeps its default.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(s.volume, Settings::kDefaultVolume);
}

TEST_F(SettingsFile, AFolderInTheWayIsAnErrorWithAReason) {
  const auto path = dir_ / "pelkaronde.conf";
  // A folder where the file should be makes the final rename fail, and the error names the path.
  std::filesystem::create_directories(path);
  std::string error;
  EXPECT_FALSE(saveSettings(path, Settings{}, &error));
  EXPECT_NE(error.find(path.string()), std::string::npos);
}

TEST(Settings, AFewWarningsThenOneLineCountingTheRest) {
  std::string text;
  // Twenty bad lines give kMostWarnings full warnings, five here, and one line counting the other
  // fifteen; the mute line after them is still read.
  for (int i = 0; i < 20; ++i) text += "volume = loud\n";
  text += "mute = yes\n";
  std::vector<std::string> warnings;
  EXPECT_TRUE(parseSettings(text, "p.conf", warnings).mute);
  ASSERT_EQ(warnings.size(), kMostWarnings + 1);
  EXPECT_EQ(warnings[4],
            "p.conf:5: volume = \"loud\" is not a whole number from 0 to 100; using 60");
  EXPECT_EQ(warnings[5], "p.conf: and 15 more lines not understood");
}

TEST_F(SettingsFile, OnlyARegularFileIsReadAndOnlyItsFirst64KiB) {
  std::filesystem::create_directories(dir_);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string warning;  // after the file's name; empty: none
    int volume;
  };
  // Lines of 11 bytes are added until the text passes kLargestFile, and the insert then places
  // "volume = 8" at the last multiple of 11 not past the limit, so that line crosses it. With a 64
  // KiB limit, 65536 / 11 * 11 is 65527, and the inserted line would run to byte 65537, past the
  // cut.
  std::string longFile;
  while (longFile.size() <= kLargestFile) longFile += "volume = 7\n";
  // A line at the limit, cut by it: not read.
  longFile.insert(kLargestFile / 11 * 11, "volume = 8\n");
  // Added after the limit, so mute stays false when the cut works.
  longFile += "mute = yes\n";
  const Case cases[] = {
      {"a pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       " is not a regular file, not a settings file; using the default settings",
       Settings::kDefaultVolume},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); },
       " is a folder, not a settings file; using the default settings, and none can be kept",
       Settings::kDefaultVolume},
      {"a link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       " is not a regular file, not a settings file; using the default settings",
       Settings::kDefaultVolume},
      {"a link to a file",
       [this](const auto& p) {
         std::ofstream(dir_ / "real") << "volume = 9\n";
         std::filesystem::create_symlink(dir_ / "real", p);
       },
       "", 9},
      {"longer than 64 KiB", [&longFile](const auto& p) { std::ofstream(p) << longFile; },
       ": longer than 64 KiB; the rest is not read, and its settings keep their defaults", 7},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / ("case" + std::to_string(n++) + ".conf");
    // Each case makes a different kind of entry at a fresh path. A link is followed, so only the
    // link to a regular file is read, giving volume 9.
    c.make(path);
    std::vector<std::string> warnings;
    const Settings s = loadSettings(path, warnings);
    // Volume 7 for the long file shows that the cut line with 8 was not read; mute false shows
    // that nothing past the limit was.
    EXPECT_EQ(s.volume, c.volume);
    EXPECT_FALSE(s.mute);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], path.string() + c.warning);
    }
  }
}

// Each keeper keeps settings twice: told must hold at most the one expected line, and saved() must
// follow both changes even when nothing can be written.
TEST_F(SettingsFile, WhatKeepsSettingsFromBeingKeptIsToldOnce) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  std::filesystem::create_directories(dir_ / "folder.conf");
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> path;
    std::string warning;  // empty: none, and the settings are kept
  };
  const Case cases[] = {
      {"no file", std::nullopt, "settings are not kept: neither HOME nor XDG_CONFIG_HOME is set"},
      {"a folder in the file's place", dir_ / "folder.conf",
       (dir_ / "folder.conf").string() +
           " is a folder, not a settings file; using the default settings, and none can be kept"},
      {"a file in the folder's place", dir_ / "file" / "pelkaronde" / "pelkaronde.conf",
       "settings are not kept: " + (dir_ / "file").string() + " is not a folder"},
      {"a folder to be made", dir_ / "made" / "pelkaronde.conf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> told;
    SettingsKeeper kept(c.path, [&told](const std::string& line) { told.push_back(line); });
    EXPECT_EQ(kept.saved(), Settings{});
    Settings changed;
    changed.volume = 12;
    kept.keep(changed);
    changed.volume = 13;
    kept.keep(changed);
    EXPECT_EQ(kept.saved(), changed);
    EXPECT_EQ(told,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    // Only where nothing was told must the file hold the last kept settings; the folder to be made
    // shows saveSettings creating its parent.
    if (c.warning.empty()) {
      std::vector<std::string> warnings;
      EXPECT_EQ(loadSettings(*c.path, warnings), changed);
    }
  }
}

TEST_F(SettingsFile, AFolderThatCannotBeWrittenIsToldAtTheFirstFailedWrite) {
  // A folder that is there and writable at start-up, gone at the write.
  const auto path = dir_ / "gone" / "pelkaronde.conf";
  std::filesystem::create_directories(path.parent_path());
  std::vector<std::string> told;
  SettingsKeeper kept(path, [&told](const std::string& line) { told.push_back(line); });
  EXPECT_TRUE(told.empty());
  // The folder passed the check when the keeper was built and is now replaced by a plain file, so
  // only the writes fail.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "gone") << "now a file";
  kept.keep(Settings{});
  kept.keep(Settings{});
  // Two failing writes give one warning, because told_ stops the second.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("settings are not kept: cannot write " + path.string()))
      << told[0];
}

// Changes process environment variables and puts them back at the end. The expected paths show
// that an absolute XDG_CONFIG_HOME is used, a relative one is passed over for HOME's .config, and
// no HOME at all gives no path.
TEST(SettingsPath, FollowsXdgConfigHomeElseHomeAndTheBuildFolderKeepsItsOwn) {
  const std::string oldConfig =
      std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const GameFolders installed{"/usr/share/games/pelkaronde", "/h/.local/share/pelkaronde", true,
                              false};
  setenv("XDG_CONFIG_HOME", "/c", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(settingsPath(installed), std::filesystem::path("/c/pelkaronde/pelkaronde.conf"));
  EXPECT_EQ(settingsPath({"", "/b", false, true}), std::filesystem::path("/b/pelkaronde.conf"));
  EXPECT_EQ(settingsPath({"/b", "/p", true, true}), std::filesystem::path("/b/pelkaronde.conf"));
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(settingsPath(installed),
            std::filesystem::path("/h/.config/pelkaronde/pelkaronde.conf"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(settingsPath(installed),
            std::filesystem::path("/h/.config/pelkaronde/pelkaronde.conf"));
  unsetenv("HOME");
  EXPECT_EQ(settingsPath(installed), std::nullopt);
  setenv("HOME", oldHome.c_str(), 1);
  if (!oldConfig.empty()) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

// The command line's settings hold for the run only: what the player then
// changes is kept, what was only given is not.
TEST(Settings, GivenForTheRunOverTheFileAndNeverKept) {
  // give checks each value but stores only those it accepts, so the refused 300 leaves the earlier
  // volume of 20 in force.
  RunSettings given;
  EXPECT_EQ(given.give("volume", "20"), "");
  EXPECT_EQ(given.give("mute", "yes"), "");
  EXPECT_NE(given.give("volume", "300"), "");  // refused, and not taken
  EXPECT_EQ(given.give("fullscreen", "yes"), "");
  Settings file;
  file.volume = 70;
  file.width = 800;
  const Settings run = given.over(file);
  EXPECT_EQ(run.volume, 20);
  EXPECT_TRUE(run.mute);
  EXPECT_TRUE(run.fullscreen);
  EXPECT_EQ(run.width, 800);

  Settings now = run;
  now.width = 1024;
  now.volume = 30;
  now.mute = false;
  // Only geometry is taken from now: width becomes 1024, while volume, mute and fullscreen stay as
  // the file had them, even though the run played with volume 20, mute and full screen.
  const Settings resized = withChanges(file, now, kChangedGeometry);
  EXPECT_EQ(resized.width, 1024);
  EXPECT_EQ(resized.volume, 70);
  EXPECT_FALSE(resized.mute);
  EXPECT_FALSE(resized.fullscreen);
  // Only sound is taken: volume 30 comes from now, and width stays the file's 800.
  const Settings louder = withChanges(file, now, kChangedSound);
  EXPECT_EQ(louder.volume, 30);
  EXPECT_EQ(louder.width, 800);
}

}  // namespace
}  // namespace host::sdl
