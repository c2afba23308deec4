/*
 * Decides what a recording is worth by replaying it, never by trusting what it says. The bytes are
 * parsed into a script and refused on the first failed check: unreadable, a play script, no rules
 * named, other rules, too long. The script is then cut to its inputs and pointed at a scratch copy
 * of `dataFolder`, and played in the simulation with ReplayChecks following it and a game-over
 * listener keeping the best finished game. The data check runs inside the replay, and the checks'
 * own reason comes after it. What is taken also carries the game's deciding lines, rebuilt from
 * the script.
 */
#include "hall/verdict.hpp"

#include <exception>
#include <optional>
#include <string>

#include "host/pc/host.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/recorder.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_words.hpp"
#include "host/sim/simulation.hpp"
#include "play/game_checks.hpp"
#include "screens/pelkar.hpp"
#include "services/game_over.hpp"

namespace hall {
namespace {

// Every refusal leaves `taken` false and score, level, initials and game count at zero, so only
// the reason tells them apart.
Verdict refused(std::string why) {
  Verdict verdict;
  verdict.refusal = std::move(why);
  return verdict;
}

}  // namespace

Verdict judge(std::string_view bytes, const std::filesystem::path& dataFolder) {
  host::sim::Script script;
  try {
    // std::bad_alloc is caught before std::exception because it derives from it; reversed, a
    // recording too big for memory would get the generic unreadable reason.
    script = host::sim::parseScript(std::string(bytes), dataFolder);
  } catch (const std::bad_alloc&) {
    return refused("it needs more memory than the hall gives a recording");
  } catch (const std::exception& error) {
    return refused("it is no recording the hall reads: " + host::shownText(error.what()));
  }
  if (!script.recording) return refused("it is no recording of a game: a play script");
  if (!script.madeBy) {
    return refused(
        "it does not say which rules it was played by (a recording of the first format)");
  }
  if (script.madeBy->rules != play::kRulesVersion) {
    return refused("it was played by other rules (" + std::to_string(script.madeBy->rules) +
                   ") than this hall's (" + std::to_string(play::kRulesVersion) + ")");
  }
  // An empty action list counts as ending at 0, so only an `end` line can make such a recording
  // too long.
  const host::Nanos last = script.actions.empty() ? 0 : script.actions.back().at;
  if (last > kLongestRecording || (script.end && *script.end > kLongestRecording)) {
    return refused("it would play for longer than 4 hours");
  }
  // Its inputs only: a recording writes nothing, wherever its lines say.
  host::sim::keepInputsOnly(script);
  // Every check it carries is reached, the last too: a recording that
  // stops as its game ends would otherwise leave that game's last check
  // (at the instant of its last key) untried.
  if (!script.checks.empty()) {
    // For example, with the last check at 5 s and `end` at 5 s or missing, the replay now runs to
    // 5 s plus 1 ms; a later `end` is kept.
    const host::Nanos due = script.checks.back().at + host::kMillisecond;
    if (!script.end || *script.end < due) script.end = due;
  }
  script.directory = dataFolder;
  script.directoryNamed = false;
  script.dataDirectory.clear();
  script.onCopy = true;

  Verdict verdict;
  std::optional<std::string> otherData;
  play::ReplayChecks checks(script);
  // The first finished game always counts; a later one replaces it only with a strictly higher
  // score, so of two games scoring 900 the first one's initials stay. `row` is 1-based into the
  // table.
  const host::Subscription over = services::onGameOver([&verdict](const services::GameOver& o) {
    ++verdict.games;
    if (verdict.games > 1 && o.score <= verdict.score) return;
    verdict.score = o.score;
    verdict.level = o.level;
    const bool entered = o.row >= 1 && o.row <= static_cast<int>(o.table.size());
    verdict.initials = entered ? o.table[static_cast<std::size_t>(o.row - 1)].initials : "";
  });
  // The data check runs inside the replay's start, and exits with code 0 when the data differ, so
  // that case must be caught before the exit code is read.
  const auto outcome = host::sim::run(script, [&checks, &otherData, &script] {
    checks.starting();
    const host::sim::MadeBy here = play::thisProgram();
    if (here.data != script.madeBy->data) {
      otherData = "it was played on other data (" + host::sim::hexWord(script.madeBy->data, 8) +
                  ") than this hall's (" + host::sim::hexWord(here.data, 8) + ")";
      host::exitProgram(0);
    }
    screens::startPELKAR();
  });
  // Checked before `exitCode`, because a data mismatch ends the replay with 0, like a success.
  if (otherData) return refused(*otherData);
  if (outcome.exitCode != 0) return refused("its replay failed: " + outcome.error);
  checks.ended(outcome.endedAt, outcome.stopped);
  if (const std::string parted = checks.partingWays(); !parted.empty()) return refused(parted);
  if (verdict.games == 0) return refused("no game in it came to its end");
  verdict.taken = true;
  // Built after keepInputsOnly, so comments, outputs and the recording's form cannot change it.
  verdict.game = host::sim::startLine(script.start);
  for (const host::sim::StartFile& file : script.files) verdict.game += host::sim::fileLine(file);
  for (const host::sim::Action& a : script.actions) {
    verdict.game += host::sim::atLine(a.at, host::sim::inputWords(a));
  }
  return verdict;
}

}  // namespace hall
