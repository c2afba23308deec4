// Listeners of one kind of event, any number of them: each hears every event
// from when it is added until its subscription ends.
#pragma once

#include <functional>
#include <map>
#include <utility>

namespace host {

// Ends a listener's hearing when it goes.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  ~Subscription() { reset(); }
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      end_ = std::exchange(other.end_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void reset() {
    if (end_) std::exchange(end_, {})();
  }

 private:
  std::function<void()> end_;
};

template <typename... Args>
class Listeners {
 public:
  [[nodiscard]] Subscription add(std::function<void(Args...)> listener) {
    const int id = next_++;
    all_.emplace(id, std::move(listener));
    return Subscription([this, id] { all_.erase(id); });
  }

  // Tells every listener; one may end its own or another's hearing meanwhile.
  // Those added meanwhile (their ids from next_ on) hear the next event.
  void tell(const Args&... args) const {
    // One alone (a wait's usual watcher) is told without looking for the next.
    if (all_.size() == 1) {
      all_.begin()->second(args...);
      return;
    }
    const int end = next_;
    for (auto it = all_.begin(); it != all_.end() && it->first < end;) {
      const int id = it->first;
      it->second(args...);
      it = all_.upper_bound(id);
    }
  }

  bool empty() const { return all_.empty(); }

 private:
  std::map<int, std::function<void(Args...)>> all_;
  int next_ = 0;
};

}  // namespace host
