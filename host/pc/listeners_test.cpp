// Listeners hear every event from when they are added until their
// subscription ends, even when listeners come and go while one is told.
#include "host/pc/listeners.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace host {
namespace {

TEST(Listeners, ThoseEndedMeanwhileHearNoMoreAndThoseAddedHearTheNextEvent) {
  Listeners<int> listeners;
  std::string heard;
  std::optional<Subscription> second, added;
  const Subscription first = listeners.add([&](int n) {
    heard += "a" + std::to_string(n);
    if (n == 1) second.reset();  // ends the one after it
    if (n == 1) added = listeners.add([&heard](int m) { heard += "c" + std::to_string(m); });
  });
  second = listeners.add([&heard](int n) { heard += "b" + std::to_string(n); });
  Subscription self;
  self = listeners.add([&](int n) {
    heard += "d" + std::to_string(n);
    if (n == 2) self.reset();  // ends its own hearing
  });
  listeners.tell(0);
  listeners.tell(1);
  listeners.tell(2);
  listeners.tell(3);
  EXPECT_EQ(heard,
            "a0b0d0"
            "a1d1"
            "a2d2c2"
            "a3c3");
  added.reset();
  EXPECT_FALSE(listeners.empty());
}

}  // namespace
}  // namespace host
