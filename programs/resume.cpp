#include "programs/resume.hpp"

#include <cstdio>
#include <string>

#include "host/shown_text.hpp"
#include "host/sim/output_folder.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnfinished = "unfinished.play";

// The lines a recording's end adds (the closing of the window, the end, the
// final score) are left out: the game goes on from its last input.
bool closingLine(const std::string& line, bool afterInput) {
  return line.starts_with("end ") || (afterInput && line.starts_with("#")) ||
         (line.starts_with("at ") && line.ends_with(" quit"));
}

}  // namespace

fs::path unfinishedGame(const fs::path& playerFolder) {
  return playerFolder / kUnfinished;
}

std::string unfinishedNotice(const fs::path& playerFolder) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(unfinishedGame(playerFolder), error))) return "";
  return "an unfinished game waits in " + host::shownText(unfinishedGame(playerFolder).string()) +
         ": pelkaronde --resume continues it (this run is not kept for resuming)";
}

TakenGame takeUnfinishedGame(const fs::path& playerFolder) {
  const fs::path file = unfinishedGame(playerFolder);
  // Moved aside first: a second resume finds nothing.
  const fs::path taken = playerFolder / "unfinished-resuming.play";
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error)) ||
      ::rename(file.c_str(), taken.c_str()) != 0) {
    throw std::runtime_error("no unfinished game to resume in " +
                             host::shownText(playerFolder.string()));
  }
  std::string text;
  try {
    text = host::sim::readScriptFile(taken);
  } catch (const host::sim::ScriptError&) {
    text.clear();
  }
  fs::remove(taken, error);
  if (text.empty()) throw std::runtime_error("the unfinished game cannot be read");
  // A line cut short by a crash mid-write is left out: the whole lines before it.
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  TakenGame game;
  game.text = text;
  game.script = host::sim::parseScript(text, playerFolder);
  game.script.end.reset();
  // The lines to go on with: all but those of the recording's end.
  bool afterInput = false;
  for (std::size_t at = 0, next; at < text.size(); at = next + 1) {
    next = text.find('\n', at);
    const std::string line = text.substr(at, next - at);
    if (!closingLine(line, afterInput)) game.begun += line + "\n";
    afterInput = afterInput || line.starts_with("at ");
  }
  return game;
}

void putBackUnfinishedGame(const fs::path& playerFolder, const TakenGame& game) {
  std::string error;
  if (!host::sim::OutputFolder(playerFolder).write(kUnfinished, game.text, error)) {
    std::fprintf(stderr, "pelkaronde: the unfinished game could not be put back: %s\n",
                 host::shownText(error).c_str());
  }
}

Resumption::Resumption(host::Stage& stage, const host::sim::Script& script,
                       std::function<void()> handOver)
    : stage_(stage), script_(script), handOver_(std::move(handOver)) {
  // The game stopped at its closing, or else at its last input.
  for (const auto& action : script_.actions) stop_ = std::max(stop_, action.at);
  stage_.setSource(this);
  stage_.setPace(this);
}

Resumption::~Resumption() {
  if (!handedOver_) {
    stage_.setPace(nullptr);
    stage_.setSource(nullptr);
  }
}

host::Nanos Resumption::nextAt(host::Nanos) const {
  if (handedOver_) return host::kForever;
  if (next_ < script_.actions.size() &&
      script_.actions[next_].kind != host::sim::ActionKind::Quit) {
    return script_.actions[next_].at;
  }
  return stop_;
}

void Resumption::deliverNext() {
  if (next_ < script_.actions.size() &&
      script_.actions[next_].kind != host::sim::ActionKind::Quit) {
    host::sim::performInput(script_.actions[next_++]);
    return;
  }
  handedOver_ = true;
  stage_.setPace(nullptr);
  stage_.setSource(nullptr);
  handOver_();
}

}  // namespace programs
