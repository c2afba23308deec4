#include "host/sim/simulation.hpp"

#include <optional>

#include "host/kit/pacer.hpp"
#include "host/kit/png.hpp"
#include "host/pc/files.hpp"
#include "host/pc/memory_image.hpp"
#include "host/pc/render.hpp"
#include "host/pc/speaker.hpp"
#include "host/sim/output_folder.hpp"
#include "host/sim/recorded_start.hpp"
#include "host/sim/script_cursor.hpp"

namespace host::sim {
namespace {

// What wakes a screen's pace before its end: nothing.
const std::function<bool()> kNoWake;

// Unwinds the program when the script stops the run.
struct Stop {
  std::string reason;
  std::string error;  // not empty when the run failed
};

// The simulation is the pacer of the window and the page with a clock that
// never sleeps (its wall clock is always far ahead, so host time moves only
// by the program's waits) and the script for its input: so both keep time by
// the very same rules.
class Simulation final : public FrontEnd, private Pacer::Clock, private InputSource {
 public:
  Simulation(const Script& script, OutputFolder* outputs)
      : script_(script),
        cursor_(script),
        pacer_(*this, this),
        outputs_(outputs ? outputs : &ownOutputs_),
        ownOutputs_(script.outputFolder) {}

  Nanos now() override { return pacer_.now(); }

  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) override {
    pacer_.sleepUntil(deadline, wake);
  }
  void pace(Nanos ns) override { pacer_.sleepUntil(pacer_.now() + ns, kNoWake); }

 private:
  // Pacer::Clock: no wall clock to wait for, no events, no frames.
  Nanos reached() override { return kForever; }
  void holdBack(Nanos) override {}
  bool away() override { return false; }
  void sleep(Nanos) override {}
  bool takeEvents(bool) override { return false; }
  void showFrame() override {}
  Nanos nextRepeat() override { return kForever; }
  void repeat(Nanos) override {}
  bool keepsNoTime() override { return true; }

  // InputSource: the script.
  Nanos nextAt(Nanos now) const override { return cursor_.nextAt(now); }
  void deliverNext() override {
    const Action* a = cursor_.next();
    if (a == nullptr) throw Stop{cursor_.hasEnd() ? "end" : "end of script", {}};
    cursor_.advance();
    perform(*a);
  }

  void perform(const Action& a) {
    if (performInput(a)) return;
    auto& m = machine();
    switch (a.kind) {
      case ActionKind::Shot: {
        std::string png;
        if (!encodePng(renderDisplay(m, blinkOn(now())), png)) fail(a, "out of memory");
        output(a, png);
        break;
      }
      case ActionKind::Video:
        output(a, videoImageFile(m));
        break;
      case ActionKind::Text:
        output(a, std::string(m.text.begin(), m.text.begin() + kTextColumns * kTextRows * 2));
        break;
      case ActionKind::Tones:
        if (!speaker::tonesRecordWhole()) {
          fail(a, "more than " + std::to_string(speaker::kMostRecordedTones) +
                      " speaker entries to report");
        }
        output(a, speaker::tonesReport());
        break;
      case ActionKind::State:
        output(a, reportState() + "\n");
        break;
      case ActionKind::Save: {
        // Read as the game reads its files: a regular file, and no more than it reads.
        const std::string& name = script_.outputs.at(a.output).name;
        InputFile in;
        if (openInput(name, in) != FileError::none) fail(a, "the game has no file " + name);
        std::string bytes;
        char piece[4096];
        std::size_t read = 0;
        while (readInput(in, piece, sizeof piece, read) == FileError::none && read > 0) {
          bytes.append(piece, read);
        }
        closeInput(in);
        output(a, bytes);
        break;
      }
      case ActionKind::Quit:
        throw Stop{"quit", {}};
      default:
        break;
    }
  }

  void output(const Action& a, const std::string& bytes) {
    std::string error;
    if (!outputs_->write(script_.outputs.at(a.output).file, bytes, error)) fail(a, error);
  }

  [[noreturn]] void fail(const Action& a, const std::string& why) {
    throw Stop{"script error", "script line " + std::to_string(a.line) + ": " + why};
  }

  const Script& script_;
  ScriptCursor cursor_;
  Pacer pacer_;
  OutputFolder* outputs_;
  OutputFolder ownOutputs_;
};

}  // namespace

Outcome run(const Script& script, const std::function<void()>& entry, OutputFolder* outputs) {
  // A recorded game plays on a scratch copy, never on the player's files.
  std::optional<RecordedStart> recorded;
  if (script.onCopy || !script.files.empty()) {
    try {
      recorded.emplace(std::vector<std::filesystem::path>{script.dataDirectory, script.directory},
                       script);
    } catch (const std::exception& error) {
      Outcome outcome;
      outcome.exitCode = 1;
      outcome.reason = "no scratch copy";
      outcome.error = error.what();
      return outcome;
    }
  }
  Simulation simulation(script, outputs);
  attachFrontEnd(&simulation);
  speaker::setRecording(script.keepsTones);
  if (recorded) {
    recorded->stage();
  } else {
    // A plain script plays in its own folder.
    auto& m = machine();
    m.gameDirectory = script.directory;
    m.timeOfDayOffset = startOffset(script.start);
  }
  Outcome outcome;
  try {
    outcome.programStatus = runProgram(entry);
    outcome.reason = "program ended with status " + std::to_string(outcome.programStatus);
  } catch (const Stop& stop) {
    outcome.stopped = true;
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
