/*
 * Reads and writes the window settings through one table of fields, each pairing a key with a
 * reader that parses and range-checks a value into Settings and a writer that renders it back in
 * the same form. Parsing a file, the command line (applySetting, RunSettings) and formatting all
 * walk that one table, so a value the writer produces is one the reader takes, and a rejected
 * value can be reset by reading back the default's written text. Saving writes a temporary file
 * beside the target and renames it over the old one. SettingsKeeper loads once when it is built,
 * saves on each keep, and reports the first reason settings cannot be kept and no later ones.
 */
#include "host/sdl/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/kit/setting_lines.hpp"
#include "host/kit/settings_file.hpp"
#include "host/pc/shown_text.hpp"

namespace host::sdl {
namespace {

using host::trimmed;

// Text from the file as a warning shows it.
std::string shown(std::string_view s) {
  return host::quotedSetting(s);
}

// Takes only a whole decimal int that fills all of s: from_chars accepts a leading minus but no
// plus sign or spaces, so "-20" gives -20 while "+5", " 7" and "7x" give none. A value beyond
// int's range fails with an error.
std::optional<int> wholeNumber(std::string_view s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

// Only these exact, case-sensitive words are taken: "Yes" or "y" gives none, which the callers
// treat as a refused value.
std::optional<bool> yesNo(std::string_view s) {
  if (s == "yes" || s == "on" || s == "true" || s == "1") return true;
  if (s == "no" || s == "off" || s == "false" || s == "0") return false;
  return std::nullopt;
}

const char* yesNoName(bool on) {
  return on ? "yes" : "no";
}

std::string sizeText(const Settings& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

std::string positionText(const Settings& s) {
  // Either coordinate missing counts as centred, so a half-set position is written as centred
  // rather than as numbers.
  if (!s.x || !s.y) return "centred";
  return std::to_string(*s.x) + "," + std::to_string(*s.y);
}

// One setting: its key, what it means, what its values look like, how the
// value is read into the settings (false when it cannot be) and written.
struct Field {
  std::string key;
  // Written as a # line above the key; an empty string writes no comment line.
  const char* comment;
  // Ends a warning's "is not ..." text, and is what applySetting returns for a refused value.
  const char* expected;
  // Each reader here changes the settings only when it returns true; parseSettings resets the
  // field itself after a false.
  std::function<bool(std::string_view, Settings&)> read;
  std::function<std::string(const Settings&)> write;
};

// A line for each controller button, `controller-NAME = use`; the first
// says what they mean.
void addControllerFields(std::vector<Field>& table) {
  // Captures i by value, so each pair of lambdas reads and writes its own slot of s.controller.
  // Only i == 0 carries a comment, so formatSettings writes one explanatory line for the whole
  // group of controller keys.
  for (int i = 0; i < kControllerButtons; ++i) {
    table.push_back(
        Field{std::string("controller-") + kButtonNames[static_cast<std::size_t>(i)],
              i == 0 ? "a game controller's buttons: click (the left button), none, or a key: "
                       "a letter, a digit, enter, esc, space, f1 ..."
                     : "",
              kButtonUseExpected,
              [i](std::string_view v, Settings& s) {
                const auto use = buttonUse(v);
                if (use) s.controller[static_cast<std::size_t>(i)] = *use;
                return use.has_value();
              },
              [i](const Settings& s) { return s.controller[static_cast<std::size_t>(i)]; }});
  }
}

const std::vector<Field>& fields() {
  // Built once, on the first call, by the immediately invoked lambda, and shared after that. Its
  // order is the order of lines in a written file, with the controller keys after the base
  // settings.
  static const std::vector<Field> table = [] {
    std::vector<Field> base{{
        {"size", "the window's size in points, WIDTHxHEIGHT", "a size such as 960x720",
         [](std::string_view v, Settings& s) {
           // Splits at the first x: "1024x768" gives 1024 and 768, each part trimmed so "1024 x
           // 768" also reads. "100x100" is refused by the 320x240 minimum and "big" by having no
           // x. Width and height are set together, only after both pass.
           const auto x = v.find('x');
           if (x == std::string_view::npos) return false;
           const auto w = wholeNumber(trimmed(v.substr(0, x)));
           const auto h = wholeNumber(trimmed(v.substr(x + 1)));
           if (!w || !h || *w < Settings::kMinWidth || *h < Settings::kMinHeight ||
               *w > Settings::kMaxSide || *h > Settings::kMaxSide) {
             return false;
           }
           s.width = *w;
           s.height = *h;
           return true;
         },
         sizeText},
        {"position", "where the window's top left corner goes, X,Y, or centred",
         "centred or a position such as 100,80",
         [](std::string_view v, Settings& s) {
           // Both spellings are taken, but the writer always gives centred.
           if (v == "centred" || v == "centered") {
             s.x.reset();
             s.y.reset();
             return true;
           }
           const auto comma = v.find(',');
           if (comma == std::string_view::npos) return false;
           const auto x = wholeNumber(trimmed(v.substr(0, comma)));
           const auto y = wholeNumber(trimmed(v.substr(comma + 1)));
           // Negative values such as 10,-20 are taken; each coordinate's size must stay within
           // kMaxSide.
           if (!x || !y || std::abs(*x) > Settings::kMaxSide || std::abs(*y) > Settings::kMaxSide) {
             return false;
           }
           s.x = *x;
           s.y = *y;
           return true;
         },
         positionText},
        {"fullscreen", "yes: start in full screen", "yes or no",
         [](std::string_view v, Settings& s) {
           const auto on = yesNo(v);
           if (on) s.fullscreen = *on;
           return on.has_value();
         },
         [](const Settings& s) { return std::string(yesNoName(s.fullscreen)); }},
        {"scaling", "sharp, integer (whole multiples only) or smooth", "sharp, integer or smooth",
         [](std::string_view v, Settings& s) {
           const auto mode = scalingNamed(v);
           if (mode) s.scaling = *mode;
           return mode.has_value();
         },
         [](const Settings& s) { return std::string(scalingName(s.scaling)); }},
        {"aspect", "4:3 as a monitor of its time, or 1:1 for square pixels", "4:3 or 1:1",
         [](std::string_view v, Settings& s) {
           const auto shape = aspectNamed(v);
           if (shape) s.aspect = *shape;
           return shape.has_value();
         },
         [](const Settings& s) { return std::string(aspectName(s.aspect)); }},
        {"volume", "0 (silent) to 100", "a whole number from 0 to 100",
         [](std::string_view v, Settings& s) {
           // An empty value, as from "volume =", fails in wholeNumber and 101 fails the range,
           // both giving the refused-value warning.
           const auto n = wholeNumber(v);
           if (!n || *n < 0 || *n > 100) return false;
           s.volume = *n;
           return true;
         },
         [](const Settings& s) { return std::to_string(s.volume); }},
        {"mute", "yes: no sound at all", "yes or no",
         [](std::string_view v, Settings& s) {
           const auto on = yesNo(v);
           if (on) s.mute = *on;
           return on.has_value();
         },
         [](const Settings& s) { return std::string(yesNoName(s.mute)); }},
        {"pause-when-away", "yes: the game stands still while the window is not in front",
         "yes or no",
         [](std::string_view v, Settings& s) {
           const auto on = yesNo(v);
           if (on) s.pauseWhenAway = *on;
           return on.has_value();
         },
         [](const Settings& s) { return std::string(yesNoName(s.pauseWhenAway)); }},
        {"page",
         "the game's page on the web, for the links to recordings (pelkaronde-script --link); "
         "none: a link is its #watch=... alone",
         "none or an address such as https://example.org/pelkaronde/",
         [](std::string_view v, Settings& s) {
           // none is the written form of an empty page, so it is checked before the address test;
           // pageAddressProblem gives an empty string for an address it accepts.
           if (v == "none") {
             s.page.clear();
             return true;
           }
           if (!pageAddressProblem(v).empty()) return false;
           s.page = std::string(v);
           return true;
         },
         [](const Settings& s) { return s.page.empty() ? std::string("none") : s.page; }},
    }};
    addControllerFields(base);
    return base;
  }();
  return table;
}

}  // namespace

std::optional<Scaling> scalingNamed(std::string_view word) {
  if (word == "sharp") return Scaling::sharp;
  if (word == "integer") return Scaling::integer;
  if (word == "smooth") return Scaling::smooth;
  return std::nullopt;
}

std::optional<Aspect> aspectNamed(std::string_view word) {
  if (word == "4:3") return Aspect::monitor;
  if (word == "1:1") return Aspect::square;
  return std::nullopt;
}

// Any value other than integer or smooth falls through to sharp, so each Scaling writes a word
// that scalingNamed reads back.
const char* scalingName(Scaling scaling) {
  switch (scaling) {
    case Scaling::integer:
      return "integer";
    case Scaling::smooth:
      return "smooth";
    case Scaling::sharp:
      break;
  }
  return "sharp";
}

const char* aspectName(Aspect aspect) {
  return aspect == Aspect::square ? "1:1" : "4:3";
}

Settings parseSettings(std::string_view text, const std::string& file,
                       std::vector<std::string>& warnings) {
  Settings settings;
  const Settings defaults;
  // The callback's return becomes the line's warning text, empty when the line was taken; the
  // tests show the file name and line number put before it.
  readSettingLines(text, file, warnings, [&](std::string_view key, std::string_view value) {
    const Field* field = nullptr;
    // A linear scan of the table; the keys differ, so at most one field matches.
    for (const Field& f : fields()) {
      if (key == f.key) field = &f;
    }
    if (field == nullptr) return "unknown setting \"" + shown(key) + "\"; line ignored";
    if (field->read(value, settings)) return std::string();
    // The refused value did not touch settings, but an earlier line for the same key may have, so
    // reading back the default's written text resets it. Example: "volume = 7" then "volume = 101"
    // leaves 60, the default, and the warning ends "using 60".
    field->read(field->write(defaults), settings);
    return field->key + std::string(" = \"") + shown(value) + "\" is not " + field->expected +
           "; using " + field->write(defaults);
  });
  return settings;
}

std::string applySetting(Settings& settings, std::string_view key, std::string_view value) {
  for (const Field& f : fields()) {
    if (key != f.key) continue;
    // Uses the same reader as the file, so the command line accepts exactly the file's words. A
    // refused value leaves settings unchanged and returns the field's expected text.
    return f.read(value, settings) ? std::string() : std::string(f.expected);
  }
  throw std::logic_error("no setting named " + std::string(key));
}

std::string formatSettings(const Settings& settings) {
  std::string out =
      "# PELKARONDE's window settings, written by the game whenever one changes.\n"
      "# Lines are `key = value`; # starts a comment.\n";
  for (const Field& f : fields()) {
    out += "\n";
    // Only fields with a non-empty comment get a # line, so of the controller keys only the first
    // does.
    if (*f.comment != '\0') {
      out += "# ";
      out += f.comment;
      out += "\n";
    }
    out += f.key;
    out += " = ";
    out += f.write(settings);
    out += "\n";
  }
  return out;
}

Settings loadSettings(const std::filesystem::path& path, std::vector<std::string>& warnings,
                      bool* isFolder) {
  const std::string text = readSettingsFile(path, warnings, isFolder);
  Settings settings = parseSettings(text, path.string(), warnings);
  return settings;
}

SettingsKeeper::SettingsKeeper(std::optional<std::filesystem::path> path,
                               std::function<void(const std::string&)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {
  // With no path nothing is read and nothing will be written: saved_ keeps the defaults, and told_
  // silences keep().
  if (!path_) {
    warn_("settings are not kept: neither HOME nor XDG_CONFIG_HOME is set");
    told_ = true;
    return;
  }
  std::vector<std::string> warnings;
  bool isFolder = false;
  saved_ = loadSettings(*path_, warnings, &isFolder);
  for (const std::string& warning : warnings) warn_(warning);
  // For a folder in the file's place, loadSettings' own warning already says none can be kept, so
  // only told_ is set. Otherwise the parent folder is checked now, so a folder that cannot be
  // written is told at start-up instead of at the first change.
  if (isFolder) {
    told_ = true;  // the warning said so
  } else if (const std::string problem = folderWriteProblem(path_->parent_path());
             !problem.empty()) {
    warn_("settings are not kept: " + problem);
    told_ = true;
  }
}

void SettingsKeeper::keep(const Settings& settings) {
  // saved_ follows every call, even when nothing is written, so saved() gives the latest settings.
  // A failed write warns only when nothing has been told before.
  saved_ = settings;
  std::string error;
  if (path_ && !saveSettings(*path_, saved_, &error) && !told_) {
    warn_("settings are not kept: " + error);
    told_ = true;
  }
}

bool saveSettings(const std::filesystem::path& path, const Settings& settings, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path.string() + ": " + why;
    return false;
  };
  std::error_code made;
  // Makes the settings folder and any parents; a folder that already exists is no error.
  std::filesystem::create_directories(path.parent_path(), made);
  if (made) return fail(made.message());
  // mkstemp replaces the six X's in place with a unique suffix and creates the file beside the
  // target, so the later rename stays within one folder.
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return fail(std::strerror(errno));
  const std::string text = formatSettings(settings);
  std::size_t done = 0;
  // write may take only part of the text, so this loops from where it stopped. An interrupted call
  // is retried; a failure or a zero-length write ends the loop with done short of the text.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Saved before fsync and close can change errno, so the reason given for a short write is the
  // write's own.
  const int writeErrno = errno;
  const bool whole = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  // The rename happens only after the whole text was written and synced, so the file at path is
  // either the old one or the complete new one. On any failure the temporary is removed, so no
  // stray file is left beside the settings.
  if (!whole || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(whole ? errno : writeErrno);
    ::unlink(temporary.c_str());
    return fail(why);
  }
  return true;
}

std::string RunSettings::give(std::string_view key, std::string_view value) {
  Settings check;
  // Checked against a throwaway Settings, so a refused value is never stored and nothing changes
  // until over().
  std::string problem = applySetting(check, key, value);
  if (problem.empty()) given_.emplace_back(key, value);
  return problem;
}

Settings RunSettings::over(Settings saved) const {
  // Replays the given pairs in order over the file's settings, so for a key given twice the later
  // value wins. Each pair was accepted by give, so these calls return empty.
  for (const auto& [key, value] : given_) applySetting(saved, key, value);
  return saved;
}

Settings withChanges(Settings saved, const Settings& now, unsigned what) {
  // what is a bit set of Changed: for kChangedGeometry | kChangedSound, which is 5, size,
  // position, volume and mute come from now, while fullscreen and everything else stay as saved.
  if (what & kChangedGeometry) {
    saved.width = now.width;
    saved.height = now.height;
    saved.x = now.x;
    saved.y = now.y;
  }
  if (what & kChangedFullscreen) saved.fullscreen = now.fullscreen;
  if (what & kChangedSound) {
    saved.volume = now.volume;
    saved.mute = now.mute;
  }
  return saved;
}

}  // namespace host::sdl
