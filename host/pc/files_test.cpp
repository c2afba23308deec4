/*
 * Tests of the game's file layer against real directories under the build tree. Each test makes a
 * fresh directory and puts files in it with the standard streams. It then points the machine's
 * game and data directories at that directory inside simulate and checks name lookup, readability,
 * reading, and writing with commit or discard. Results are checked both through the layer and by
 * reading the disk directly once simulate returns. The helpers readThrough and write show the
 * order of calls the layer needs: open, then reads or writes, then close, commit or discard. The
 * tests of killed runs and of writers taking turns fork child processes.
 */
#include "host/pc/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/simulate.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using sim::simulate;

// A fresh directory under the build tree for one test.
fs::path freshDirectory(const std::string& name) {
  // Removing first makes each run start empty, so files left by an earlier run of the same test
  // cannot change its result.
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "host" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void put(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed by the end of this statement, before
  // the test goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte to the end; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GameFiles, NamesMatchWhateverTheCaseOnDisk) {
  const fs::path dir = freshDirectory("case");
  put(dir / "pelkar.hsc", "scores");
  put(dir / "Pelkar.Hlp", "help");
  simulate([&] {
    machine().gameDirectory = dir;
    // The name asked for and the entry on disk differ only in case, and the entry's own spelling
    // is returned.
    EXPECT_EQ(gameFilePath("PELKAR.HSC"), dir / "pelkar.hsc");
    EXPECT_EQ(gameFilePath("pelkar.HLP"), dir / "Pelkar.Hlp");
    EXPECT_TRUE(gameFileReadable("PELKAR.HSC"));
    // A name with no file keeps the case it was given, for creating it.
    EXPECT_EQ(gameFilePath("PELKAR.SLW"), dir / "PELKAR.SLW");
    EXPECT_FALSE(gameFileReadable("PELKAR.SLW"));
  });
}

TEST(GameFiles, AnExactMatchWinsOverOtherCases) {
  const fs::path dir = freshDirectory("exact");
  put(dir / "a.txt", "lower");
  put(dir / "A.TXT", "upper");
  put(dir / "A.txt", "mixed");
  simulate([&] {
    machine().gameDirectory = dir;
    // a.txt and A.TXT also match ignoring case, but the exact spelling is chosen over them.
    EXPECT_EQ(gameFilePath("A.txt"), dir / "A.txt");
    EXPECT_EQ(gameFilePath("a.TXT"), dir / "A.TXT");  // the first in byte order, every time
  });
}

TEST(GameFiles, NamesThatReachElsewhereAreRefused) {
  const fs::path dir = freshDirectory("refused");
  put(dir.parent_path() / "OUTSIDE.TXT", "not the game's");
  simulate([&] {
    machine().gameDirectory = dir;
    // Each name must be refused by all three calls. The list holds the empty name, dot names,
    // parent references with either separator, an absolute path, a drive colon, a subdirectory and
    // a name merely containing "..". The last name is built with an explicit length of 7, so its
    // byte 0 and the bytes after it stay in the string.
    const std::string names[] = {
        "",       ".",        "..",   "../OUTSIDE.TXT",          "..\\OUTSIDE.TXT", "/etc/passwd",
        "C:FILE", "SUB/FILE", "A..B", std::string("OK\0.TXT", 7)};
    for (const std::string& name : names) {
      EXPECT_FALSE(gameFilePath(name)) << name;
      EXPECT_FALSE(gameFileReadable(name)) << name;
      OutputFile out;
      EXPECT_EQ(openOutput(name, out), FileError::accessDenied) << name;
    }
  });
}

TEST(GameFiles, OpeningFailuresAreTold) {
  const fs::path dir = freshDirectory("failures");
  fs::create_directory(dir / "SUBDIR");
  simulate([&] {
    machine().gameDirectory = dir;
    InputFile in;
    EXPECT_EQ(openInput("MISSING.TXT", in), FileError::fileNotFound);
    // A directory with the file's name is refused as unreadable rather than reported missing.
    EXPECT_EQ(openInput("SUBDIR", in), FileError::accessDenied);
    OutputFile out;
    // The lower-case name still finds SUBDIR, so the write is refused instead of creating a second
    // entry beside it.
    EXPECT_EQ(openOutput("subdir", out), FileError::accessDenied);
    machine().gameDirectory = dir / "nowhere";
    // With the game directory itself gone, both reading and writing report pathNotFound, not
    // fileNotFound.
    EXPECT_EQ(openInput("MISSING.TXT", in), FileError::pathNotFound);
    EXPECT_EQ(openOutput("NEW.TXT", out), FileError::pathNotFound);
  });
}

TEST(GameFiles, AWrittenFileTakesTheOldOnesPlaceOnlyWhenCommitted) {
  const fs::path dir = freshDirectory("commit");
  put(dir / "score.txt", "old");
  simulate([&] {
    machine().gameDirectory = dir;
    OutputFile out;
    // SCORE.TXT resolves to the existing score.txt, so the commit replaces that entry; the count
    // at the end shows no second file appears.
    ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
    ASSERT_EQ(writeOutput(out, "new bytes"), FileError::none);
    // Until the commit the target keeps its old bytes.
    EXPECT_EQ(contents(dir / "score.txt"), "old");
    ASSERT_EQ(commitOutput(out), FileError::none);
    EXPECT_EQ(contents(dir / "score.txt"), "new bytes");

    // The same OutputFile is opened again after its commit.
    ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
    ASSERT_EQ(writeOutput(out, "dropped"), FileError::none);
    discardOutput(out);
    EXPECT_EQ(contents(dir / "score.txt"), "new bytes");
  });
  // Nothing but the one file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Reads the whole named file through the game's file layer.
std::optional<std::string> readThrough(std::string_view name) {
  InputFile in;
  if (openInput(name, in) != FileError::none) return std::nullopt;
  std::string bytes;
  char buffer[256];
  std::size_t read = 0;
  // The loop ends on an error or on a 0-byte read, which marks the end; an error midway still
  // returns the bytes read so far, not nullopt.
  while (readInput(in, buffer, sizeof buffer, read) == FileError::none && read > 0) {
    bytes.append(buffer, read);
  }
  closeInput(in);
  return bytes;
}

bool write(std::string_view name, const std::string& bytes) {
  OutputFile out;
  if (openOutput(name, out) != FileError::none) return false;
  // A failed write is discarded so the lock and the temporary file are let go; commit is then not
  // tried.
  if (writeOutput(out, bytes) != FileError::none) {
    discardOutput(out);
    return false;
  }
  return commitOutput(out) == FileError::none;
}

// An installed game: the data folder holds the delivered files (here made
// read-only), the player's folder what the player's games wrote.
TEST(GameFiles, ThePlayersFolderIsReadFirstAndWrittenTheDataFolderOnlyRead) {
  const fs::path dir = freshDirectory("two_folders");
  const fs::path data = dir / "data", player = dir / "player";
  fs::create_directories(data);
  fs::create_directories(player);
  put(data / "PELKAR.SCR", "picture");
  put(data / "pelkar.hsc", "delivered table");
  put(player / "PELKAR.HLP", "the player's help");
  put(data / "PELKAR.HLP", "delivered help");
  // With write permission gone from the data folder, any write there would fail, so a passing
  // write shows it went to the player's folder.
  fs::permissions(data, fs::perms::owner_write, fs::perm_options::remove);
  simulate([&] {
    machine().gameDirectory = player;
    machine().dataDirectory = data;
    EXPECT_EQ(readThrough("PELKAR.SCR"), "picture");
    // PELKAR.HLP is in both folders, and the player's copy is the one read.
    EXPECT_EQ(readThrough("PELKAR.HLP"), "the player's help");
    // Only the data folder has this file, under a lower-case name that still matches.
    EXPECT_EQ(readThrough("PELKAR.HSC"), "delivered table");
    // The write goes to the player's folder, and from then on that copy hides the delivered one.
    EXPECT_TRUE(write("PELKAR.HSC", "the player's table"));
    EXPECT_EQ(readThrough("PELKAR.HSC"), "the player's table");
    InputFile in;
    EXPECT_EQ(openInput("PELKAR.SLW", in), FileError::fileNotFound);
  });
  // Write permission is given back so that freshDirectory can remove this tree on a later run.
  fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(contents(data / "pelkar.hsc"), "delivered table");
  EXPECT_EQ(contents(player / "PELKAR.HSC"), "the player's table");
}

TEST(GameFiles, APlayersFolderYetToBeMadeIsMadeOnTheFirstWrite) {
  const fs::path dir = freshDirectory("made_on_write");
  // The player's folder lies several levels below dir, and none of those levels exists yet.
  const fs::path player = dir / "home" / ".local" / "share" / "pelkaronde";
  put(dir / "PELKAR.SCR", "picture");
  simulate([&] {
    machine().gameDirectory = player;
    machine().dataDirectory = dir;
    machine().makeGameDirectory = true;
    EXPECT_EQ(readThrough("PELKAR.SCR"), "picture");
    InputFile in;
    EXPECT_EQ(openInput("PELKAR.HSC", in), FileError::fileNotFound);  // not yet, not missing
    // The read and the failed open above made no folder; only the write below does.
    EXPECT_FALSE(fs::exists(dir / "home"));
    EXPECT_TRUE(write("PELKAR.HSC", "table"));
  });
  EXPECT_EQ(contents(player / "PELKAR.HSC"), "table");
  // Both the made folder and a made parent get read, write and search rights for the owner only.
  EXPECT_EQ(fs::status(player).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir / "home").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(GameFiles, AGivenFileReadsAsEmptyWhereverItIsAskedFor) {
  const fs::path dir = freshDirectory("given");
  simulate([&] {
    machine().gameDirectory = dir;
    EXPECT_FALSE(gameFileReadable("PELKAR.SLW"));
    machine().givenFiles = {"PELKAR.SLW"};
    // Once listed in givenFiles, the name is readable in any case of its letters, though nothing
    // is on disk.
    EXPECT_TRUE(gameFileReadable("pelkar.slw"));
    EXPECT_EQ(readThrough("PELKAR.SLW"), "");
    EXPECT_FALSE(gameFileReadable("PELKAR.HSC"));
  });
  // Reading a given file leaves no file behind.
  EXPECT_FALSE(fs::exists(dir / "PELKAR.SLW"));
}

// Bytes read from an open file until it ends.
std::size_t bytesUntilTheEnd(InputFile& file) {
  std::size_t total = 0;
  std::vector<char> buffer(65536);
  for (;;) {
    std::size_t read = 0;
    // Stops on an error or a 0-byte read; with a 64 KiB buffer the 1 MiB limit is reached after 16
    // full reads.
    if (readInput(file, buffer.data(), buffer.size(), read) != FileError::none || read == 0) break;
    total += read;
  }
  return total;
}

// Only regular files are game files: anything else is refused at once, never
// waited on or read for ever, and a write puts a regular file in its place.
TEST(GameFiles, OnlyRegularFilesAreRead) {
  // The three entries are a FIFO, a symlink to /dev/zero and a directory. Opening a FIFO for
  // reading can block until a writer comes, and /dev/zero never ends.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
      {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = freshDirectory(std::string("special_") + c.name);
    c.make(dir / "PELKAR.HSC");
    simulate([&] {
      machine().gameDirectory = dir;
      EXPECT_FALSE(gameFileReadable("PELKAR.HSC"));
      InputFile in;
      EXPECT_EQ(openInput("PELKAR.HSC", in), FileError::accessDenied);
      OutputFile out;
      const FileError opened = openOutput("PELKAR.HSC", out);
      // A directory cannot be replaced by a file, so its write is refused; for the other two the
      // commit renames a regular file over the entry.
      if (std::string_view(c.name) == "directory") {
        EXPECT_EQ(opened, FileError::accessDenied);
        return;
      }
      ASSERT_EQ(opened, FileError::none);
      ASSERT_EQ(writeOutput(out, "table"), FileError::none);
      ASSERT_EQ(commitOutput(out), FileError::none);
      // symlink_status looks at the entry itself, so this shows the symlink was replaced rather
      // than written through.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "PELKAR.HSC")));
      EXPECT_EQ(contents(dir / "PELKAR.HSC"), "table");
    });
  }
}

// A file far beyond anything the game writes is read only up to the limit,
// as if it ended there.
TEST(GameFiles, AHugeFileIsReadOnlyUpToTheLimit) {
  const fs::path dir = freshDirectory("huge");
  // put makes an empty file, and resize_file then grows it to 4 GiB without writing data; the
  // comma operator runs put first and passes the path.
  fs::resize_file((put(dir / "PELKAR.HSC", ""), dir / "PELKAR.HSC"), 4ULL << 30);  // sparse
  put(dir / "SMALL.TXT", std::string(1000, 'x'));
  simulate([&] {
    machine().gameDirectory = dir;
    InputFile in;
    ASSERT_EQ(openInput("PELKAR.HSC", in), FileError::none);
    // Exactly kReadLimit bytes, 1,048,576, come back before the 0-byte read.
    EXPECT_EQ(bytesUntilTheEnd(in), kReadLimit);
    closeInput(in);
    ASSERT_EQ(openInput("SMALL.TXT", in), FileError::none);
    EXPECT_EQ(bytesUntilTheEnd(in), 1000u);
    closeInput(in);
  });
}

// Runs step in a child process that then dies by SIGKILL, as a run killed
// at that point.
void killedAfter(const std::function<void()>& step) {
  // The child runs step and then kills itself with SIGKILL, so no destructor, discard or exit
  // handler runs after step; _exit is reached only if kill returns.
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have died by SIGKILL, not by a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so the list compares equal whatever order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs killed mid-write leave their temporary files; the next run that reads
// or writes the file removes them, and only them.
TEST(GameFiles, WritesOfKilledRunsAreCleanedUp) {
  using Names = std::vector<std::string>;
  const struct {
    const char* name;
    std::function<void()> next;
  } nextRuns[] = {
      {"read",
       [] {
         InputFile in;
         ASSERT_EQ(openInput("score.txt", in), FileError::none);
         closeInput(in);
       }},
      {"write",
       [] {
         OutputFile out;
         ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
         ASSERT_EQ(writeOutput(out, "new"), FileError::none);
         ASSERT_EQ(commitOutput(out), FileError::none);
       }},
  };
  const struct {
    const char* name;
    std::function<void()> step;
  } killPoints[] = {
      {"opened",
       [] {
         OutputFile out;
         openOutput("SCORE.TXT", out);
       }},
      {"written",
       [] {
         OutputFile out;
         openOutput("SCORE.TXT", out);
         writeOutput(out, std::string(100000, 'n'));
       }},
  };
  // Each kill point is paired with each next run, giving four cases, each in its own directory.
  for (const auto& kill : killPoints) {
    for (const auto& next : nextRuns) {
      SCOPED_TRACE(std::string(kill.name) + " then " + next.name);
      const fs::path dir = freshDirectory(std::string("killed_") + kill.name + "_" + next.name);
      put(dir / "score.txt", "old");
      // Names that look like temporary files yet must survive the cleanup, as the expected list at
      // the end requires.
      put(dir / ".other.txt.1.new", "not a temporary file of score.txt");
      put(dir / ".score.txt.x.new", "not one either");
      simulate([&] {
        machine().gameDirectory = dir;
        killedAfter(kill.step);
        // Four entries: the three put here plus the killed run's leftover, with the target still
        // untouched.
        EXPECT_EQ(filesIn(dir).size(), 4u);
        EXPECT_EQ(contents(dir / "score.txt"), "old");
        next.next();
      });
      // Only the killed run's leftover is gone, whether the next run read or wrote score.txt.
      EXPECT_EQ(filesIn(dir), (Names{".other.txt.1.new", ".score.txt.x.new", "score.txt"}));
    }
  }
}

// A write under way is not taken for an unfinished one, and a second writer
// waits for the first to put its file in place.
TEST(GameFiles, WritersTakeTurns) {
  const fs::path dir = freshDirectory("turns");
  put(dir / "score.txt", "old");
  simulate([&] {
    machine().gameDirectory = dir;
    // The parent uses the pipe to learn when the child holds the lock. The child closes both ends
    // only after openOutput succeeds, and the parent has closed its write end. The parent's read
    // therefore returns 0 only once the child holds the lock, or once the child has exited.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      OutputFile out;
      if (openOutput("SCORE.TXT", out) != FileError::none) ::_exit(1);
      ::close(ready[0]);
      ::close(ready[1]);  // the parent reads the end of the pipe: the lock is held
      ::usleep(300'000);
      writeOutput(out, "first");
      ::_exit(commitOutput(out) == FileError::none ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 0);
    ::close(ready[0]);
    // The reader sees the old file whole, and leaves the writer's file alone.
    InputFile in;
    ASSERT_EQ(openInput("SCORE.TXT", in), FileError::none);
    closeInput(in);
    EXPECT_EQ(contents(dir / "score.txt"), "old");
    OutputFile out;
    // This open waits on the child's lock, so when it returns the child's commit has already put
    // "first" in place.
    ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
    EXPECT_EQ(contents(dir / "score.txt"), "first");
    ASSERT_EQ(writeOutput(out, "second"), FileError::none);
    ASSERT_EQ(commitOutput(out), FileError::none);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 0 means the child's own commit succeeded while the parent waited.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
  EXPECT_EQ(contents(dir / "score.txt"), "second");
  // Only score.txt remains, so neither writer left a temporary file.
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"score.txt"});
}

}  // namespace
}  // namespace host
