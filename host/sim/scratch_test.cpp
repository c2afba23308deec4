// The replay's scratch copy: private, and the copies of runs that were
// killed are removed by the next run, but never one still in use.
#include "host/sim/scratch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace host::sim {
namespace {

namespace fs = std::filesystem;

TEST(Scratch, IsPrivateAndRemovesTheCopiesOfKilledRuns) {
  const fs::path temporary = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "scratch-tmp";
  fs::remove_all(temporary);
  fs::create_directories(temporary);
  setenv("TMPDIR", temporary.c_str(), 1);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto folder = [&](const char* name, bool aged) {
    fs::create_directories(temporary / name);
    std::ofstream(temporary / name / "PELKAR.HSC") << "x";
    if (aged) fs::last_write_time(temporary / name, old);
    return temporary / name;
  };
  folder("pelkaronde-replay-killed", true);                      // no lock: its run is gone
  const fs::path held = folder("pelkaronde-replay-held", true);  // a running copy's
  std::ofstream(held / ".in-use") << "";
  fs::last_write_time(held, old);
  const int lock = ::open((held / ".in-use").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  folder("pelkaronde-replay-new", false);  // just made: its lock may not be there yet
  folder("elsewhere", true);
  fs::create_directory_symlink(temporary / "elsewhere", temporary / "pelkaronde-replay-link");

  {
    const ScratchDirectory scratch({}, {{"PELKAR.HSC", std::string("AB")}});
    struct stat info {};
    ASSERT_EQ(::stat(scratch.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(temporary / "pelkaronde-replay-killed"));
    EXPECT_TRUE(fs::exists(held / "PELKAR.HSC"));
    EXPECT_TRUE(fs::exists(temporary / "pelkaronde-replay-new"));
    EXPECT_TRUE(fs::exists(temporary / "elsewhere" / "PELKAR.HSC"));
    EXPECT_TRUE(fs::is_symlink(temporary / "pelkaronde-replay-link"));
  }
  ::close(lock);
  unsetenv("TMPDIR");
  // Its own copy is gone with it.
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temporary)) ++left;
  EXPECT_EQ(left, 4u);
}

}  // namespace
}  // namespace host::sim
