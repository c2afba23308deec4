/*
 * Checks which controller-NAME lines change a button, the exact warning for each line that does
 * not, and the cap on warnings.
 */
#include "host/kit/controller_buttons.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ControllerButtons, LinesSetTheirButtonsAndBadOnesAreToldWithTheDefaultKept) {
  std::vector<std::string> warnings;
  const ButtonUses uses = readButtonUses(
      "# the page's mapping\n"
      "controller-b = Esc\n"
      "  controller-start = click   # comment\n"
      "controller-y = banana\n"
      "controller-q = n\n"
      "just words\n"
      "controller-x = \x1b[1m\n" +
          std::string(300, ' ') + "\n",
      "mapping", warnings);
  ButtonUses expected = defaultButtonUses();
  expected[static_cast<std::size_t>(ControllerButton::b)] = "esc";
  // The trailing # comment is dropped and the value lowered.
  expected[static_cast<std::size_t>(ControllerButton::start)] = "click";
  EXPECT_EQ(uses, expected);
  const std::vector<std::string> told{
      "mapping:4: controller-y = \"banana\" is not click, none, a letter, a digit or a key such "
      "as enter; using y",
      "mapping:5: unknown setting \"controller-q\"; line ignored",
      "mapping:6: \"just words\" is not a setting (key = value); line ignored",
      "mapping:7: controller-x = \"\\x1b[1m\" is not click, none, a letter, a digit or a key such "
      "as enter; using p",
      "mapping:8: longer than 256 bytes; line ignored"};
  EXPECT_EQ(warnings, told);
}

TEST(ControllerButtons, WarningsStopAtFiveAndCountTheRest) {
  std::vector<std::string> warnings;
  std::string text;
  // Eight lines not understood give five warnings, then one counting the other three.
  for (int i = 0; i < 8; ++i) text += "nothing\n";
  readButtonUses(text, "m", warnings);
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_EQ(warnings.back(), "m: and 3 more lines not understood");
}

}  // namespace
}  // namespace host
