#include "host/sim/simulation.hpp"

#include <fstream>
#include <optional>
#include <sstream>

#include "host/files.hpp"
#include "host/sim/scratch.hpp"

#include "host/memory_image.hpp"
#include "host/png.hpp"
#include "host/render.hpp"
#include "host/speaker.hpp"

namespace host::sim {
namespace {

// Unwinds the program when the script stops the run.
struct Stop {
  std::string reason;
  std::string error;  // not empty when the run failed
};

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

class Simulation final : public FrontEnd {
 public:
  explicit Simulation(const Script& script) : script_(script) {}

  Nanos now() override { return now_; }

  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) override {
    for (;;) {
      if (wake && wake()) return;
      if (next_ == script_.actions.size() && !script_.end) throw Stop{"end of script", {}};
      const Nanos due = next_ < script_.actions.size() ? script_.actions[next_].at : kForever;
      const Nanos end = script_.end.value_or(kForever);
      if (due > deadline || due > end) {
        if (end <= deadline) {
          now_ = std::max(now_, end);
          throw Stop{"end", {}};
        }
        now_ = std::max(now_, deadline);
        return;
      }
      now_ = std::max(now_, due);
      perform(script_.actions[next_++]);
    }
  }

 private:
  void perform(const Action& a) {
    if (performInput(a)) return;
    auto& m = machine();
    switch (a.kind) {
      case ActionKind::Shot: {
        std::string error;
        if (!writePng(a.file, renderDisplay(m, blinkOn(now_)), &error)) fail(a, error);
        break;
      }
      case ActionKind::Video:
        output(a, videoImageFile(m));
        break;
      case ActionKind::Text:
        output(a, std::string(m.text.begin(), m.text.begin() + kTextColumns * kTextRows * 2));
        break;
      case ActionKind::Tones:
        output(a, speaker::tonesReport());
        break;
      case ActionKind::State:
        output(a, reportState() + "\n");
        break;
      case ActionKind::Save: {
        const auto path = gameFilePath(a.name);
        std::ifstream in;
        if (path) in.open(*path, std::ios::binary);
        if (!in) fail(a, "the game has no file " + a.name);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        output(a, bytes.str());
        break;
      }
      case ActionKind::Quit:
        throw Stop{"quit", {}};
      default:
        break;
    }
  }

  void output(const Action& a, const std::string& bytes) {
    if (!writeFile(a.file, bytes)) fail(a, "cannot write " + a.file.string());
  }

  [[noreturn]] void fail(const Action& a, const std::string& why) {
    throw Stop{"script error", "script line " + std::to_string(a.line) + ": " + why};
  }

  const Script& script_;
  Nanos now_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

Outcome run(const Script& script, const std::function<void()>& entry) {
  // A recorded game plays on a scratch copy, never on the player's files.
  std::optional<ScratchDirectory> scratch;
  if (!script.files.empty()) {
    try {
      scratch.emplace(std::vector<std::filesystem::path>{script.dataDirectory, script.directory},
                      script.files);
    } catch (const std::exception& error) {
      Outcome outcome;
      outcome.exitCode = 1;
      outcome.reason = "no scratch copy";
      outcome.error = error.what();
      return outcome;
    }
  }
  Simulation simulation(script);
  attachFrontEnd(&simulation);
  auto& m = machine();
  m.gameDirectory = scratch ? scratch->path() : script.directory;
  m.timeOfDayOffset = startOffset(script.start);
  Outcome outcome;
  try {
    outcome.programStatus = runProgram(entry);
    outcome.reason = "program ended with status " + std::to_string(outcome.programStatus);
  } catch (const Stop& stop) {
    outcome.reason = stop.reason;
    outcome.error = stop.error;
    outcome.exitCode = stop.error.empty() ? 0 : 1;
  } catch (const RuntimeError& error) {
    outcome.reason = "run-time error";
    outcome.error = error.report();
    outcome.exitCode = 1;
  }
  outcome.endedAt = simulation.now();
  outcome.state = reportState();
  attachFrontEnd(nullptr);
  return outcome;
}

Outcome run(const std::function<void()>& entry) {
  return run(parseScript(kWholeDayScript, "."), entry);
}

}  // namespace host::sim
