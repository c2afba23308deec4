#include "host/kit/pacer.hpp"

#include "host/kit/round_instants.hpp"

#include <algorithm>

namespace host {

void Pacer::sleepOnClock(Nanos deadline, const std::function<bool()>& wake) {
  // The simulation's loop, with the wall clock between its steps.
  // A wait of a millisecond or more (not a scan line's) looks for events first.
  if (deadline - now_ >= kMillisecond) clock_.takeEvents(true);
  for (;;) {
    if (wake && wake()) return;
    const Nanos earliest = std::max(floor_, now_);
    if (!pending_.empty() && earliest <= deadline) {
      const Pending next = pending_.front();
      pending_.pop_front();
      // Of the millisecond from when it may go in, its roundest instant:
      // nobody feels a millisecond, and a recording writes that instant in
      // the fewest digits.
      const Nanos from = std::min(std::max(next.taken, earliest), deadline);
      setNow(firstRoundestInstant(from, std::min(deadline, from + kMillisecond - 1)));
      floor_ = now_;
      deliverInput(next.input);
      continue;
    }
    const Nanos replayed = source_ != nullptr ? source_->nextAt(now_) : kForever;
    const Nanos due = std::min(clock_.nextRepeat(), replayed);
    const Nanos target = std::min(deadline, due);
    // Fallen too far behind: the wall clock is held back.
    const Nanos behind = clock_.reached() - now_;
    if (behind > kMostBehind) clock_.holdBack(behind - kMostBehind);
    // Away, the PC stands still; else host time may lead the wall clock a little.
    if (target > now_ && (clock_.away() || target - clock_.reached() > kPaceLead)) {
      clock_.sleep(target);
      // Within a sleep host time goes with the wall clock: the program cannot
      // see it move, and input then comes in at the wall clock's instant.
      setNow(std::max(now_, std::min(target, clock_.reached())));
      continue;
    }
    // Running ahead of the wall clock or catching up with it: events are
    // still taken, and frames shown, now and then.
    if (clock_.takeEvents(false)) continue;
    clock_.showFrame();
    if (due <= deadline) {
      setNow(std::max(now_, due));
      if (replayed == due) {
        floor_ = now_;
        source_->deliverNext();
      } else {
        takingAt_ = now_;
        clock_.repeat(now_);  // into the pending input, handed over at once
      }
      continue;
    }
    setNow(std::max(now_, deadline));
    if (deadline < kForever) floor_ = std::max(floor_, deadline + 1);
    return;
  }
}

// The loop above where the clock keeps no time and no input is pending (none
// is ever taken where a source gives it all): nothing is taken, shown or
// slept, and the wall clock, always far ahead, is never held back; host time
// goes from one of the source's inputs to the next, and on to the deadline.
void Pacer::sleepOnNoClock(Nanos deadline, const std::function<bool()>& wake) {
  for (;;) {
    if (wake && wake()) return;
    const Nanos due = source_->nextAt(now_);
    if (due <= deadline) {
      setNow(std::max(now_, due));
      floor_ = now_;
      source_->deliverNext();
      continue;
    }
    setNow(std::max(now_, deadline));
    if (deadline < kForever) floor_ = std::max(floor_, deadline + 1);
    return;
  }
}

}  // namespace host
