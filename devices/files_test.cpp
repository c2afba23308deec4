/*
 * Checks FEXISTS and PICLOAD against real files: each test writes its files into a fresh directory
 * of its own and runs its checks in a simulated program whose game directory is that one. Images
 * are a seven-byte header plus counting bytes, so each loaded byte shows where in the file it came
 * from.
 */
#include "devices/files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "host/pc/machine.hpp"
#include "tests/support/simulate.hpp"

namespace devices {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "devices_files" / test->name();
    // Clearing first keeps files of an earlier run out of this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  void inGame(const std::function<void()>& body) {
    const auto outcome = host::sim::simulate([&] {
      host::machine().gameDirectory = dir_;
      body();
    });
    EXPECT_EQ(outcome.error, "");
  }

  fs::path dir_;
};

std::int16_t exists(const std::string& name) {
  // Neither answer, so a call that writes nothing leaves 7.
  std::int16_t answer = 7;
  FEXISTS(name, answer);
  return answer;
}

// A memory-image header: marker, segment, offset, length.
std::string header(int marker, int segment, int offset, int length) {
  return {static_cast<char>(marker),       static_cast<char>(segment & 0xFF),
          static_cast<char>(segment >> 8), static_cast<char>(offset & 0xFF),
          static_cast<char>(offset >> 8),  static_cast<char>(length & 0xFF),
          static_cast<char>(length >> 8)};
}

// Bytes 1, 2, 3, ... (mod 256), never 0 at the start.
std::string counting(std::size_t n) {
  std::string bytes(n, 0);
  // Runs 1 to 255, then again from 1: byte 254 is 255, byte 255 is 1.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 255 + 1);
  return bytes;
}

TEST_F(Files, ExistsAnswersForFilesThatOpen) {
  put("pelkar.slw", "");
  put(std::string(79, 'L'), "long name");
  fs::create_directory(dir_ / "PELKAR.DIR");
  inGame([] {
    EXPECT_EQ(exists("PELKAR.SLW"), -1);  // empty, and in other letters: still there
    EXPECT_EQ(exists("pelkar.slw"), -1);
    EXPECT_EQ(exists(""), 0);
    EXPECT_EQ(exists("MISSING.TXT"), 0);
    EXPECT_EQ(exists("PELKAR.DIR"), 0);
    EXPECT_EQ(exists("../devices_files/PELKAR.SLW"), 0);
    // The name ends at a byte 0 or after 79 characters.
    EXPECT_EQ(exists(std::string("PELKAR.SLW\0junk", 15)), -1);
    // Cut to 79 characters, this names the 79-L file written above; 78 Ls name no file.
    EXPECT_EQ(exists(std::string(79, 'L') + "ONGER"), -1);
    EXPECT_EQ(exists(std::string(78, 'L')), 0);
  });
}

TEST_F(Files, AnImageLoadsExactlyTheLengthGiven) {
  const std::string image = counting(16384);
  put("FULL.SCR", header(0xFD, 0xB800, 0, 16384) + image + "trailing bytes");
  put("PART.SCR", header(0xFD, 0xB800, 100, 50) + counting(80));
  inGame([&] {
    auto& video = host::machine().video;
    // Lower case still finds FULL.SCR; the bytes after the 16384 of data stay out.
    PICLOAD("full.scr");
    // The whole memory, undisplayed stretches included.
    EXPECT_EQ(std::string(video.begin(), video.end()), image);

    video.fill(0xAA);
    PICLOAD("PART.SCR");
    for (int i = 0; i < host::kVideoBytes; ++i) {
      // Offsets 100-149 get the file's first 50 data bytes (1 at 100, 50 at 149); its other 30 are
      // ignored.
      const int expected = (i >= 100 && i < 150) ? (i - 100) % 255 + 1 : 0xAA;
      ASSERT_EQ(video[i], expected) << i;
    }
  });
}

TEST_F(Files, AShortImageLoadsWhatItHolds) {
  put("SHORT.SCR", header(0xFD, 0xB800, 0, 16384) + counting(10));
  inGame([] {
    auto& video = host::machine().video;
    video.fill(0x55);
    PICLOAD("SHORT.SCR");
    // Ten data bytes follow a header asking for 16384: offsets 0-9 get 1-10, the rest keep 55h.
    EXPECT_EQ(video[9], 10);
    EXPECT_EQ(video[10], 0x55);
  });
}

TEST_F(Files, PicturesThatAreNoScreenImageChangeNothing) {
  // One broken rule each: marker FEh, a header cut after six bytes, an empty file, length 0,
  // segments B000h and 0040h, and images running past the end: 16380 + 16 beyond 16384 bytes, and
  // 65520 + 32, which a 16-bit sum would wrap to 16.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"MARKER.SCR", header(0xFE, 0xB800, 0, 16) + counting(16)},
      {"SHORT.SCR", header(0xFD, 0xB800, 0, 16).substr(0, 6)},
      {"EMPTY.SCR", ""},
      {"ZERO.SCR", header(0xFD, 0xB800, 0, 0) + counting(16)},
      {"FOREIGN.SCR", header(0xFD, 0xB000, 0, 16) + counting(16)},
      {"LOW.SCR", header(0xFD, 0x0040, 0, 16) + counting(16)},
      {"BEYOND.SCR", header(0xFD, 0xB800, 16380, 16) + counting(16)},
      {"WRAP.SCR", header(0xFD, 0xB800, 0xFFF0, 0x20) + counting(32)},
  };
  for (const auto& c : cases) put(c.name, c.bytes);
  inGame([&] {
    auto& video = host::machine().video;
    video.fill(0x33);
    const auto before = video;
    for (const auto& c : cases) {
      PICLOAD(c.name);
      EXPECT_EQ(video, before) << c.name;
    }
    PICLOAD("");
    PICLOAD("MISSING.SCR");
    EXPECT_EQ(video, before);
  });
}

}  // namespace
}  // namespace devices
