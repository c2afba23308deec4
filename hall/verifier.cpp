#include "hall/verifier.hpp"

#include <chrono>
#include <utility>

namespace hall {
namespace {

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Verifiers::Verifiers(Store& store, VerifierSettings settings,
                     std::function<void(const Written&)> written,
                     std::function<void(const std::string&)> tell)
    : store_(store),
      settings_(std::move(settings)),
      written_(std::move(written)),
      tell_(std::move(tell)) {}

Verifiers::~Verifiers() {
  stop();
}

void Verifiers::start() {
  stopping_ = false;
  for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { loop(); });
}

void Verifiers::wake() {
  {
    std::lock_guard lock(mutex_);
    ++signals_;
  }
  wake_.notify_one();
}

void Verifiers::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  std::lock_guard lock(stopMutex_);
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void Verifiers::verifyOne(const Claim& claim) {
  // The lease is renewed a few times within its length while the game is
  // played, so that only a verifier that died loses it.
  std::mutex doneMutex;
  std::condition_variable doneWake;
  bool done = false;
  std::thread renewer([&] {
    const auto every = std::chrono::milliseconds(settings_.leaseSeconds * 1000 / 4);
    std::unique_lock lock(doneMutex);
    while (!doneWake.wait_for(lock, every, [&] { return done; })) {
      try {
        store_.renew(claim.id, unixNow(), settings_.leaseSeconds);
      } catch (const StoreError&) {
        // Away: renewed at the next turn, if the lease still holds.
      }
    }
  });
  const auto finish = [&] {
    {
      std::lock_guard lock(doneMutex);
      done = true;
    }
    doneWake.notify_all();
    renewer.join();
  };
  JudgeRun run;
  try {
    run = judgeApart(settings_.program, claim.bytes, settings_.limits);
  } catch (const JudgeUnavailable& error) {
    finish();
    tell_("a game waits: its verifier cannot be run: " + std::string(error.what()));
    try {
      store_.release(claim.id);
    } catch (const StoreError&) {
      // Its lease ends and it is claimed again.
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return;
  }
  finish();
  if (!run.judgement.taken && run.judgement.refusal.empty()) {
    run.judgement.refusal = "its replay failed: it gave no reason";
  }
  // The verdict is written however long the store is busy, full or away,
  // as long as the verifier runs; a verdict not written is reached again
  // by another verifier once the lease is over.
  bool waits = false;
  for (;;) {
    try {
      const auto reason = store_.judge(claim.id, run.judgement, unixNow());
      if (reason) {
        written_(Written{claim.id, *reason, static_cast<double>(run.cpuMicros) / 1e6});
      }
      return;
    } catch (const StoreError& error) {
      if (!waits) tell_("a verdict waits to be written: " + std::string(error.what()));
      waits = true;
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return;
    }
  }
}

void Verifiers::loop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
    }
    if (const auto claim = store_.claim(unixNow(), settings_.leaseSeconds)) {
      verifyOne(*claim);
      continue;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || signals_ > 0; });
    if (signals_ > 0) --signals_;
  }
}

}  // namespace hall
