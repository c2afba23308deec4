// The front ends' pointer kit, as the window and the page use it: the
// pointer's moves and left button, the pointer keys and game controllers,
// each case a run of what a front end tells the kit and what reaches the
// machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/kit/controller_input.hpp"
#include "host/kit/pointer_keys.hpp"
#include "host/kit/pointer_moves.hpp"

namespace host {
namespace {

// 7 x 6 cells of 40 x 30 pixels from pixel (20, 10): the middles of the
// cells lie at driver x 78 + 80 * column and y 24 + 30 * row.
constexpr PointerGrid kGrid{20, 10, 40, 30, 7, 6};

// The kit as a front end holds it. What comes out is written a word each:
// "x,y" the pointer moved there, "down" and "up" the left button, "key:c" a
// key typed (its character's code below 32), "on" and "off" the pointer
// keys, "game" a key the pointer keys left to the game, "text" a key's text
// they left to be typed.
struct Kit {
  // Every Kit starts with the 7 x 6 grid, so steps and the D-pad have cells to move among. The
  // pointer starts at driver (320, 100), which is pixel (160, 100): column 3, row 3, whose middle
  // is (318, 114).
  Kit() { moves.setGrid(kGrid); }

  // Each named key gets place 1 plus its enumerator, and Space gets 500. A key the pointer keys do
  // not take is written as game.
  void key(KeyName name, bool down = true, KeyMods mods = {}, bool repeat = false) {
    PointerKey k;
    k.name = name;
    k.place = 1 + static_cast<int>(name);
    k.mods = mods;
    k.down = down;
    k.repeat = repeat;
    if (!keys.key(k)) out.emplace_back("game");
  }
  void space(bool down = true) {
    PointerKey k;
    k.space = true;
    k.place = 500;
    k.down = down;
    if (!keys.key(k)) out.emplace_back("game");
  }
  // A false from text() means the text is left to be typed, and it is written as text.
  void text(const char* typed) {
    if (!keys.text(typed)) out.emplace_back("text");
  }
  // A whole press: down, then up, with nothing in between.
  void press(int pad, ControllerButton button) {
    pads.button(pad, button, true);
    pads.button(pad, button, false);
  }
  // Ticks at these wall times, in milliseconds.
  void ticks(std::initializer_list<int> ms, bool still = false) {
    // Milliseconds become nanoseconds. `still` is passed to every tick of the list; the away case
    // below passes true.
    for (const int t : ms) pads.tick(t * kMillisecond, still);
  }
  // Words are joined by single spaces, so a run that sends nothing says the empty string.
  std::string said() const {
    std::string all;
    for (const std::string& word : out) all += (all.empty() ? "" : " ") + word;
    return all;
  }

  // Pointer moves update `at`, as a front end tracks its cursor. Cases also set it directly to
  // stand for a pointer moved elsewhere.
  Point at{320, 100};  // where the pointer is, as the front end knows it
  std::vector<std::string> out;
  // Pointer moves are written as x,y and left-button changes as down or up. Any other input is
  // written as "other input", so an unexpected kind breaks the expected string.
  PointerMoves moves{[this](const Input& in) {
                       if (in.kind == Input::Kind::Pointer) {
                         at = {in.x, in.y};
                         out.push_back(std::to_string(in.x) + "," + std::to_string(in.y));
                       } else if (in.kind == Input::Kind::Button && in.button == 0) {
                         out.emplace_back(in.down ? "down" : "up");
                       } else {
                         out.emplace_back("other input");
                       }
                     },
                     [this] { return at; }};
  // keys and pads hold `moves` by reference, so they must be declared after it; members are built
  // in declaration order.
  PointerKeys keys{moves, [this](bool on) { out.emplace_back(on ? "on" : "off"); }};
  // A typed key is written as its character, or as its decimal code when below 32. Enter comes out
  // as 13 and Escape as 27.
  ControllerInput pads{
      moves, [this](Key k) {
        out.push_back("key:" + (k.character >= 32 ? std::string(1, static_cast<char>(k.character))
                                                  : std::to_string(k.character)));
      }};
};

struct Case {
  const char* name;
  std::function<void(Kit&)> run;
  const char* out;
};

// A fresh Kit for each case, so no pointer position, held button or toggle carries over from one
// case to the next.
void check(const Case& c) {
  Kit kit;
  c.run(kit);
  EXPECT_EQ(kit.said(), c.out) << c.name;
}

// Positional fields: kShift sets the first, kCtrl the second and kAlt the third.
constexpr KeyMods kCtrl{false, true, false, false};
constexpr KeyMods kAlt{false, false, true, false};
constexpr KeyMods kShift{true, false, false, false};

TEST(PointerInput, MovesAndTheLeftButton) {
  const Case cases[] = {
      {"what is left below a unit is kept for the next move",
       [](Kit& k) {
         // Across, 0.6 + 0.6 = 1.2 moves one unit and keeps 0.2. Down, 0.3 + 0.3 = 0.6 moves
         // nothing until the third call's 0.5 makes 1.1. Hence 321,100 and then 321,101.
         k.moves.moveBy(0.6, 0.3);
         k.moves.moveBy(0.6, 0.3);
         k.moves.moveBy(0, 0.5);
       },
       "321,100 321,101"},
      {"a pointer moved elsewhere in between starts the sum afresh",
       [](Kit& k) {
         // The 0.7 alone moves nothing. Once `at` changes to (100, 50), the sums restart: 0.5 +
         // 0.5 makes one unit each way, giving 101,51 rather than a carried 1.2 across.
         k.moves.moveBy(0.7, 0);
         k.at = {100, 50};
         k.moves.moveBy(0.5, 0.5);
         k.moves.moveBy(0.5, 0.5);
       },
       "101,51"},
      {"the driver's limits hold the pointer at 0-639 and 0-199",
       [](Kit& k) {
         // The second move, pushing further past the corner, is written not at all.
         k.moves.moveBy(-1000, 1000);
         k.moves.moveBy(-5, 5);
         k.moves.moveBy(2000, -500);
       },
       "0,199 639,0"},
      {"a step goes to the middle of the next cell; the grid's edge holds it",
       [](Kit& k) {
         // Right to column 4 (398), then up through rows 2, 1 and 0. The fourth up stays on row 0
         // and writes nothing. The diagonal then lands on column 3, row 1: 318,54.
         k.moves.step(1, 0);
         for (int i = 0; i < 4; ++i) k.moves.step(0, -1);
         k.moves.step(-1, 1);
       },
       "398,114 398,84 398,54 398,24 318,54"},
      {"without a grid a step does nothing",
       [](Kit& k) {
         // An empty grid leaves the pointer where it is, and nothing is written.
         k.moves.setGrid({});
         k.moves.step(1, 1);
       },
       ""},
      {"the left button is down while any of its holders holds it",
       [](Kit& k) {
         // Down at the first holder, up only when the last one releases. The extra release writes
         // nothing.
         k.moves.press();
         k.moves.press();
         k.moves.release();
         k.moves.release();
         k.moves.release();
       },
       "down up"},
      {"let go by the front end, the holders are forgotten",
       [](Kit& k) {
         // letGo forgets the holders without writing up. The stray release then does nothing, and
         // the next press writes down again.
         k.moves.press();
         k.moves.press();
         k.moves.letGo();
         k.moves.release();
         k.moves.press();
       },
       "down down"},
  };
  for (const Case& c : cases) check(c);
}

TEST(PointerInput, PointerKeys) {
  const Case cases[] = {
      {"off, the keys are the game's; F9 is never the game's",
       [](Kit& k) {
         // Off, the arrow, Space and Enter go to the game, and the space's text is left to be
         // typed. F9's down turns the keys on; its up writes nothing.
         k.key(KeyName::right);
         k.space();
         k.text(" ");
         k.key(KeyName::enter);
         k.key(functionKey(9));
         k.key(functionKey(9), false);
       },
       "game game text game on"},
      {"held, F9 turns them on once",
       [](Kit& k) {
         k.key(functionKey(9));
         // The repeat flag marks the toolkit's auto-repeat, which is ignored, so F9 held toggles
         // only once.
         k.key(functionKey(9), true, {}, true);
         k.key(functionKey(9), false);
       },
       "on"},
      {"on, an arrow moves a cell a press; held, once; the toolkit's repeats dropped",
       [](Kit& k) {
         k.keys.toggle();
         // A repeat is dropped, but a second down without an up moves again (478,114). Shift+Right
         // is taken, yet it moves nothing and does not reach the game.
         k.key(KeyName::right);
         k.key(KeyName::right, true, {}, true);
         k.key(KeyName::right);
         k.key(KeyName::right, false);
         k.key(KeyName::right, true, kShift);
         k.key(KeyName::right, false);
         k.key(KeyName::down);
         k.key(KeyName::down, false);
       },
       "on 398,114 478,114 478,144"},
      {"Space, Enter and the keypad's Enter are the left button while any is held",
       [](Kit& k) {
         k.keys.toggle();
         // Space and Enter held together give one down, and up only after both are released. The
         // keypad's Enter does the same on its own.
         k.space();
         k.text(" ");
         k.key(KeyName::enter);
         k.space(false);
         k.key(KeyName::enter, false);
         k.key(KeyName::padEnter);
         k.key(KeyName::padEnter, false);
       },
       "on down up down up"},
      {"a Space taken has its text dropped once, and only a space's",
       [](Kit& k) {
         k.keys.toggle();
         // Only the first space text after a taken Space is dropped; the second is written as
         // text. Up moves from row 3 to row 2 (318,84), and a space text after it is left to be
         // typed.
         k.space();
         k.text(" ");
         k.text(" ");
         k.space(false);
         k.key(KeyName::up);
         k.text(" ");
       },
       "on down text up 318,84 text"},
      {"with Ctrl or Alt, and any other key, the game's",
       [](Kit& k) {
         k.keys.toggle();
         // Five words: Ctrl+Right, Alt+Enter, n, and both Escape's down and its up.
         k.key(KeyName::right, true, kCtrl);
         k.key(KeyName::enter, true, kAlt);
         k.key(letterKey('n'));
         k.key(KeyName::escape);
         k.key(KeyName::escape, false);
       },
       "on game game game game game"},
      {"a key taken down is taken up after they were turned off",
       [](Kit& k) {
         // F9 turns the keys off while Space is held. Space's up is still taken, but its next down
         // goes to the game.
         k.keys.toggle();
         k.space();
         k.key(functionKey(9));
         k.space(false);
         k.space();
       },
       "on down off up game"},
      {"the front end lost the keyboard: no key is held any more",
       [](Kit& k) {
         // Both letGo calls are needed. The keys forget the held Space, so its up goes to the
         // game, and the moves forget its holder, so the next press writes down again.
         k.keys.toggle();
         k.space();
         k.keys.letGo();
         k.moves.letGo();
         k.space(false);
         k.space();
       },
       "on down game down"},
  };
  for (const Case& c : cases) check(c);
}

TEST(PointerInput, ControllerButtons) {
  using B = ControllerButton;
  const Case cases[] = {
      {"the buttons type their keys by default, once a press; A is the left button",
       [](Kit& k) {
         // A down told twice types once. Of the eight buttons pressed next, two type nothing by
         // default.
         k.pads.button(0, B::b, true);
         k.pads.button(0, B::b, true);  // told again as it stands
         k.pads.button(0, B::b, false);
         for (const B b : {B::y, B::x, B::start, B::back, B::leftShoulder, B::rightShoulder,
                           B::leftStick, B::rightStick}) {
           k.press(0, b);
         }
         k.pads.button(0, B::a, true);
         k.pads.button(0, B::a, false);
       },
       "key:n key:y key:p key:13 key:27 key:s key:h down up"},
      {"the player's uses",
       [](Kit& k) {
         // A use is a key's letter, "none", "click" or a key name. A set to none gives nothing,
         // Start set to click gives down and up, and f1 comes out as key:0.
         ButtonUses uses = defaultButtonUses();
         uses[static_cast<std::size_t>(B::x)] = "q";
         uses[static_cast<std::size_t>(B::a)] = "none";
         uses[static_cast<std::size_t>(B::start)] = "click";
         uses[static_cast<std::size_t>(B::leftStick)] = "f1";
         k.pads.setButtonUses(uses);
         k.press(0, B::x);
         k.press(0, B::a);
         k.press(0, B::start);
         k.press(0, B::leftStick);
       },
       "key:q down up key:0"},
      {"the D-pad moves a cell a press",
       [](Kit& k) {
         // The D-pad moves once per down, however often the down is told. Pad 1 moves the same
         // pointer as pad 0.
         k.pads.button(0, B::dpadRight, true);
         k.pads.button(0, B::dpadRight, true);
         k.pads.button(0, B::dpadRight, false);
         k.press(0, B::dpadDown);
         k.press(1, B::dpadLeft);
         k.press(0, B::dpadUp);
       },
       "398,114 398,144 318,144 318,114"},
      {"two pads hold the left button until both have let go, or gone",
       [](Kit& k) {
         // Up comes only when pad 0 has released and pad 1 has gone. The second gone(1) and the
         // later press start afresh.
         k.pads.button(0, B::a, true);
         k.pads.button(1, B::a, true);
         k.pads.button(0, B::a, false);
         k.pads.gone(1);
         k.pads.gone(1);
         k.press(0, B::a);
       },
       "down up down up"},
      {"a pad holds it while any of its buttons that click is down",
       [](Kit& k) {
         ButtonUses uses = defaultButtonUses();
         uses[static_cast<std::size_t>(B::start)] = "click";
         k.pads.setButtonUses(uses);
         // A and Start, both set to click on one pad, give a single down, and up only after both
         // are released.
         k.pads.button(0, B::a, true);
         k.pads.button(0, B::start, true);
         k.pads.button(0, B::a, false);
         k.pads.button(0, B::start, false);
       },
       "down up"},
  };
  for (const Case& c : cases) check(c);
}

TEST(PointerInput, Sticks) {
  // Pushed to its edge, a stick moves the pointer 1.6 widths of the picture
  // a second: 1024 units across, 426.7 down; 20.48 units across in 20 ms.
  const Case cases[] = {
      {"a stick starts its moves at the next tick, then moves for the time since",
       [](Kit& k) {
         // The tick at 0 only starts the move. Each 20 ms then adds 20.48 units, and the total of
         // 40.96 is written as 40.
         k.at = {0, 100};
         k.pads.stick(0, 1, 0);
         k.ticks({0, 20, 40});
       },
       "20,100 40,100"},
      {"down at the same push, three quarters of a width's units a second",
       [](Kit& k) {
         // At 426.7 units a second, 20 ms gives 8.53 and 40 ms gives 17.07 units down from y 100:
         // 108, then 117.
         k.pads.stick(0, 0, 1);
         k.ticks({0, 20, 40});
       },
       "320,108 320,117"},
      {"halfway past the dead zone, at the square of the push: 0.43 widths a second",
       [](Kit& k) {
         // 0.43 widths is about 275 units a second, or 5.5 per 20 ms. The totals 5.5, 11.0 and
         // 16.5 are written as 5, 11 and 16.
         k.at = {0, 100};
         k.pads.stick(0, 0.6, 0);
         k.ticks({0, 20, 40, 60});
       },
       "5,100 11,100 16,100"},
      {"within the dead zone, nothing",
       [](Kit& k) {
         k.pads.stick(0, 0.15, -0.1);
         k.ticks({0, 20, 40});
       },
       ""},
      {"at most a move each 1/60 s, give or take a frame's clock",
       [](Kit& k) {
         k.at = {0, 100};
         k.pads.stick(0, 1, 0);
         // The tick at 10 ms is too soon. At 35 ms the 15 ms since 20 adds 15.36 units, reaching
         // 35. The tick at 36 ms is too soon again.
         k.ticks({0, 10, 20, 35, 36});
       },
       "20,100 35,100"},
      {"a stall moves it no further than 50 ms would",
       [](Kit& k) {
         k.at = {0, 100};
         k.pads.stick(0, 1, 0);
         // The 1000 ms gap counts as 50 ms: 51.2 units, written as 51.
         k.ticks({0, 1000});
       },
       "51,100"},
      {"away, nothing moves, and the time away is not made up",
       [](Kit& k) {
         k.at = {0, 100};
         // The still ticks move nothing. The tick at 520 moves only the 20 ms since 500, so the
         // time away is not made up.
         k.pads.stick(0, 1, 0);
         k.ticks({0});
         k.ticks({20, 500}, true);
         k.ticks({520});
       },
       "20,100"},
      {"let go, the stick stops at once",
       [](Kit& k) {
         k.at = {0, 100};
         k.pads.stick(0, 1, 0);
         k.ticks({0, 20});
         // A push of 0.1 is inside the dead zone, so the ticks after it move nothing.
         k.pads.stick(0, 0.1, 0);
         k.ticks({40, 60});
       },
       "20,100"},
      {"two pads: each pad's speed is added to the other's",
       [](Kit& k) {
         k.at = {0, 100};
         // Two full pushes make 2 × 20.48 = 40.96 units in 20 ms, written as 40.
         k.pads.stick(0, 1, 0);
         k.pads.stick(1, 1, 0);
         k.ticks({0, 20});
       },
       "40,100"},
      {"two pads each within its dead zone move nothing, whatever their sum",
       [](Kit& k) {
         // Each pad's dead zone applies before the sum, so 0.15 + 0.15 still moves nothing.
         k.pads.stick(0, 0.15, 0);
         k.pads.stick(1, 0.15, 0);
         k.ticks({0, 20, 40});
       },
       ""},
      {"two pads pushed opposite ways hold it still",
       [](Kit& k) {
         k.pads.stick(0, 1, 0);
         k.pads.stick(1, -1, 0);
         k.ticks({0, 20, 40});
       },
       ""},
      {"a pad gone takes its stick with it",
       [](Kit& k) {
         k.at = {0, 100};
         // Pad 1 is gone before the tick at 20, so only pad 0's 20.48 units count. Once pad 0 is
         // gone too, the tick at 40 moves nothing.
         k.pads.stick(0, 1, 0);
         k.pads.stick(1, 1, 0);
         k.ticks({0});
         k.pads.gone(1);
         k.ticks({20});
         k.pads.gone(0);
         k.ticks({40});
       },
       "20,100"},
  };
  for (const Case& c : cases) check(c);
}

TEST(PointerInput, AStickMovesNothingInItsMiddleSlowlyNearItAndFastAtItsEdge) {
  // A push of 0.1 gives no speed either way, while 0.3 gives some. The edge is more than twenty
  // times faster than 0.3, up is negative y, and a push of 2 is clamped to the edge.
  EXPECT_EQ(stickSpeed(0.1, -0.1).x, 0);
  EXPECT_EQ(stickSpeed(0.1, -0.1).y, 0);
  const double near = stickSpeed(0.3, 0).x, edge = stickSpeed(1, 0).x;
  EXPECT_GT(near, 0);
  EXPECT_GT(edge, 20 * near);
  EXPECT_LT(stickSpeed(0, -1).y, 0);
  EXPECT_EQ(stickSpeed(2, 0).x, edge);  // past the edge as at it
}

}  // namespace
}  // namespace host
