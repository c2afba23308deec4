// The hall served for real: pelkaronde-hall on loopback with a store of its
// own, asked over HTTP as players and pages ask it. The API's tests run on
// each back end: a SQLite file, and a PostgreSQL server of the test's own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hall/database.hpp"
#include "hall/running_hall.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recording_link.hpp"

namespace hall {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Runs each HallOn test once per back end. The name function gives each instance the suffix
// "sqlite" or "postgres" instead of an index, so a failure report says which store it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, HallOn, testing::Values(Backend::sqlite, Backend::postgres),
                         [](const testing::TestParamInfo<Backend>& backend) {
                           return backend.param == Backend::sqlite ? "sqlite" : "postgres";
                         });

// Rows of the store at `where`, read as another program would.
Rows storeRows(const std::string& where, const char* sql) {
  std::string told;
  // A fresh connection is opened for this one statement, so it sees whatever the hall has
  // committed, and it is dropped once the rows are returned. Any notice written to `told` is
  // discarded.
  return openDatabase(where, told)->query(sql, {});
}

// Three games are sent in descending order of score (4293, 984, 27), so their expected ranks are
// simply 1, 2 and 3. The first row shows a name asked for in the query giving way to the
// recording's own initials. The third shows the markup in the sent name not reaching the shown
// name.
TEST_P(HallOn, TakesGamesAndRanksWhatTheirReplaysReached) {
  const Scratch scratch("api");
  const fs::path& dir = scratch.dir;
  RunningHall hall(dir, {}, {}, store(dir));
  // A port of 0 is taken as a hall that never came up.
  ASSERT_NE(hall.port, 0);

  const struct {
    std::string bytes;
    std::string query;
    long long score;
    int level;
    const char* name;
  } games[] = {
      {kept("levels-ten.pkr"), "?name=abc", 4293, 10, "LVL"},
      {kept("page-mouse.play"), "", 984, 3, "PAG"},
      {lowGame(), "?name=%3Cb%3Ezed", 27, 1, "BZE"},  // no initials asked: the name sent
  };
  std::vector<std::string> ids;
  for (const auto& g : games) {
    const auto r = hall.send(g.bytes, g.query);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 202) << r->body;
    EXPECT_EQ(Json::parse(r->body).value("state", ""), "queued");
    ids.push_back(idOf(r));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Json v = hall.verdict(ids[i]);
    EXPECT_EQ(v.value("state", ""), "board") << v.dump();
    EXPECT_EQ(v.value("score", 0LL), games[i].score);
    EXPECT_EQ(v.value("level", 0), games[i].level);
    EXPECT_EQ(v.value("name", ""), games[i].name);
    // `verdict` is relied on to answer only once the game has left the queue, since rank and score
    // are read from it directly.
    EXPECT_EQ(v.value("rank", 0LL), static_cast<long long>(i + 1));
  }

  // The same bytes again are the same game; the other form of a game on
  // the board is no second entry.
  const auto again = hall.send(games[1].bytes);
  // Identical bytes are answered 200 with the earlier id, not queued a second time.
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(idOf(again), ids[1]);
  // The compact form of the same game and the text form with a trailing comment line differ in
  // bytes. Each is taken (202) under a new id, and its verdict refuses it because its replay
  // reached the same game as ids[1].
  for (const std::string& sameGame :
       {kept("page-mouse.pkr"), kept("page-mouse.play") + "# mine\n"}) {
    const auto r = hall.send(sameGame);
    EXPECT_EQ(r->status, 202);
    EXPECT_EQ(hall.verdict(idOf(r)).value("reason", ""), "it is the same game as " + ids[1]);
  }

  // Each row is a path, the status expected, and text the body must contain. An empty `holds` is
  // found in any body, so those rows check only the status. The metrics rows count 6 submissions
  // (3 games, 1 resend, 2 other forms) and 2 "same" refusals. Per page 1, page 2 of the week is
  // the rank-2 game, with score 984. A non-numeric page still answers 200. ids[0], sent in compact
  // form, is served back as its text recording.
  const struct {
    std::string path;
    int status;
    std::string holds;
  } asks[] = {
      {"/api/board", 200, "\"total\":3"},
      {"/api/board?period=week&per=1&page=2", 200, "\"rank\":2,\"score\":984"},
      {"/api/board?period=year", 400, "a period is all, month or week"},
      {"/api/games/0123456789abcdef", 404, "no game of that id"},
      {"/api/games/../../etc/passwd", 404, ""},
      {"/", 200, "<td>BZE</td>"},
      {"/board?period=month&page=x", 200, "href=\"/g/" + ids[0] + "\">Watch</a>"},
      {"/play/", 200, "the page"},
      {"/play/../hall.sqlite", 404, ""},
      {"/healthz", 200, "ok"},
      {"/metrics", 200, "pelkaronde_hall_submissions_total 6\n"},
      {"/metrics", 200, "pelkaronde_hall_refusals_total{reason=\"same\"} 2\n"},
      {"/g/" + ids[1] + ".play", 200, kept("page-mouse.play")},
      {"/g/" + ids[0] + ".play", 200, kept("levels-ten.play")},
  };
  for (const auto& a : asks) {
    const auto r = hall.client().Get(a.path);
    ASSERT_TRUE(r) << a.path;
    EXPECT_EQ(r->status, a.status) << a.path;
    EXPECT_NE(r->body.find(a.holds), std::string::npos) << a.path << ": " << r->body.substr(0, 300);
  }

  // Watch: the film on the game's page, from a link that carries the game.
  const auto watch = hall.client().Get("/g/" + ids[1]);
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->status, 303);
  const std::string link = watch->get_header_value("Location");
  EXPECT_TRUE(link.starts_with("/play/#watch=")) << link;
  EXPECT_EQ(host::sim::linkedRecordingText(link), kept("page-mouse.play"));

  // A page elsewhere may send here.
  const auto preflight = hall.client().Options("/api/games");
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
}

// With the site's index page removed, the game page points to the recording instead of a film,
// /play/ is not served, and the hall says so on its standard error, captured in stderr.txt.
TEST_P(HallOn, WithoutAPageTheFilmIsTheRecording) {
  const Scratch scratch("pageless");
  const fs::path& dir = scratch.dir;
  fs::remove(dir / "site" / "index.html");
  RunningHall hall(dir, {}, {}, store(dir));
  ASSERT_NE(hall.port, 0);
  const std::string id = idOf(hall.send(kept("page-mouse.play")));
  const auto film = hall.client().Get("/g/" + id);
  EXPECT_EQ(film->status, 404);
  EXPECT_EQ(Json::parse(film->body).value("error", ""),
            "this hall serves no page to show films: /g/" + id + ".play is the game's recording");
  EXPECT_EQ(hall.client().Get("/g/" + id + ".play")->body, kept("page-mouse.play"));
  EXPECT_EQ(hall.client().Get("/play/")->status, 404);
  EXPECT_NE(fileBytes(dir / "stderr.txt").find("/play/ is not served"), std::string::npos);
}

TEST_P(HallOn, HostileSendsAreRefusedForTheirReasonAndChangeNothingElse) {
  const Scratch scratch("hostile");
  const fs::path& dir = scratch.dir;
  // The most-bytes limit of 1 MiB makes the 2 MiB send below a 413. The burst of 100 is set so
  // that none of these sends is turned away for its rate rather than for its content.
  RunningHall hall(dir, {"--most-bytes", "1048576", "--sends-at-once", "100"}, {}, store(dir));
  ASSERT_NE(hall.port, 0);
  // Board total, or -1 if the answer holds none, read before and after each send to prove it
  // changed nothing.
  const auto board = [&] { return hall.ask("/api/board").value("total", -1LL); };
  // One game is on the board first, so the unchanged total compared below is not zero.
  ASSERT_TRUE(hall.send(kept("controller-pad.pkr")));
  const std::string game = kept("page-mouse.play");
  // Replaces the first occurrence only. A missing `from` fails the test visibly instead of
  // silently sending the unchanged game.
  const auto changed = [&](const std::string& from, const std::string& to) {
    std::string text = game;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // A minimal format-2 head with the same rules and data tokens as the kept game. The cases append
  // to it an over-long time, or an end with no finished game.
  const std::string begun =
      "pelkaronde-recording 2\nmade-by 0.1 rules 1 data a996d83d\n"
      "start 12:00:40.00\nfile PELKAR.HSC -\nfile PELKAR.SLW -\nat 0 key n\n";
  // Deflated zeros: a few kilobytes that would inflate to 64 MiB.
  const std::string bomb = std::string(host::sim::kCompactMagic) + '\x02' +
                           host::sim::deflateRaw(std::string(64 << 20, '\0'));
  // Half of the compact form, so the stream stops partway through.
  std::string cutShort = host::sim::compactRecording(game);
  cutShort.resize(cutShort.size() / 2);

  const struct {
    const char* what;
    std::string bytes;
    int status;          // the answer to the send
    std::string reason;  // its error, or the verdict's reason: how it begins
  } sends[] = {
      {"nothing", "", 400, "no recording was sent"},
      {"bytes of no recording",
       "\x7f"
       "ELF\x02\x01 binary",
       422, "it is no recording of a game"},
      {"a play script", "start 12:00:00.00\nat 0 key n\nend 90000\n", 422,
       "it is no recording of a game"},
      {"too large", "pelkaronde-recording 2\n" + std::string(2 << 20, '#'), 413,
       "a recording of at most 1048576 bytes"},
      {"a decompression bomb", bomb, 202, "it is no recording the hall reads: "},
      {"a compact form cut short", cutShort, 202, "it is no recording the hall reads: "},
      {"a recording of the first format", "pelkaronde-recording 1\nstart 12:00:40.00\n", 202,
       "it does not say which rules it was played by"},
      {"other rules", changed("rules 1 ", "rules 7 "), 202,
       "it was played by other rules (7) than this hall's (1)"},
      {"other data", changed("data a996d83d", "data 0badc0de"), 202,
       "it was played on other data (0badc0de)"},
      {"a recording of hours", begun + "at 14400001 key n\n", 202,
       "it would play for longer than 4 hours"},
      {"a click moved to another cell", changed(" mouse 254 ", " mouse 304 "), 202,
       "this recording parts ways at level"},
      {"a score written in",
       changed("level 3 over 95b1d465fa062d40", "level 3 over 0000000000000000"), 202,
       "this recording parts ways at level 3"},
      {"no game to its end", begun + "end 5000\n", 202, "no game in it came to its end"},
      {"a file of the player's written in a folder above",
       changed("file PELKAR.SLW -", "file ../../PELKAR.SLW 41"), 202,
       "it is no recording the hall reads: "},
  };
  // Every hostile send also carries a markup name in the query. The 202 cases are taken at the
  // door and refused by the verifier, so their reason is read from the verdict instead of the
  // answer.
  for (const auto& s : sends) {
    SCOPED_TRACE(s.what);
    const long long before = board();
    const auto r = hall.send(s.bytes, "?name=%3Cscript%3E");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, s.status) << r->body;
    // Parsed with exceptions off, so an answer that is not JSON does not throw here.
    const Json answer = Json::parse(r->body, nullptr, false);
    const std::string reason = s.status == 202
                                   ? hall.verdict(answer.value("id", "")).value("reason", "")
                                   : answer.value("error", "");
    EXPECT_TRUE(reason.starts_with(s.reason)) << reason;
    // A reason must stay on one line, whatever the bytes sent contained.
    EXPECT_EQ(reason.find_first_of("\n\r"), std::string::npos) << reason;
    EXPECT_EQ(board(), before);
  }
  // The file name that climbs out of the folder must not have been written above the test's
  // folder.
  EXPECT_FALSE(fs::exists(dir / ".." / "PELKAR.SLW"));

  // A body sent compressed is refused before it is read.
  httplib::Headers gzip = {{"Content-Encoding", "gzip"}};
  // A gzip Content-Encoding is answered 415, so the deflated zeros are never inflated by the
  // server.
  const auto zipped = hall.client().Post("/api/games", gzip, bomb, "application/octet-stream");
  EXPECT_EQ(zipped->status, 415);
}

// Ten thousand distinct sends, each with a different comment line, from one address. The settings
// allow one a minute after a burst of 10, five waiting at once, and one verifier. Every answer
// must be 202 or one of the two 429 refusals, or the test fails.
TEST_P(HallOn, ASenderOfThousandsHasItsRateAndItsShare) {
  const Scratch scratch("flood");
  const fs::path& dir = scratch.dir;
  RunningHall hall(dir,
                   {"--sends-per-minute", "1", "--sends-at-once", "10", "--queue-share", "5",
                    "--verifiers", "1"},
                   {}, store(dir));
  ASSERT_NE(hall.port, 0);
  const auto begun = std::chrono::steady_clock::now();
  int taken = 0, tooOften = 0, tooMany = 0;
  for (int n = 0; n < 10000; ++n) {
    const auto r = hall.send(lowGame() + "# " + std::to_string(n) + "\n");
    ASSERT_TRUE(r) << n;
    if (r->status == 202) {
      ++taken;
    } else if (r->status == 429) {
      const std::string error = Json::parse(r->body).value("error", "");
      if (error.starts_with("this address sends too often: send again in ")) ++tooOften;
      if (error.find("games waiting to be verified") != std::string::npos) ++tooMany;
      EXPECT_FALSE(r->get_header_value("Retry-After").empty());
    } else {
      ADD_FAILURE() << r->status << " " << r->body;
    }
  }
  const double minutes =
      std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - begun)
          .count();
  // The burst, and one a minute after it.
  EXPECT_GE(taken, 1);
  // At most the burst of 10, plus one for each whole minute the loop took, plus one for a partial
  // minute.
  EXPECT_LE(taken, 10 + static_cast<int>(minutes) + 1);
  EXPECT_EQ(taken + tooOften + tooMany, 10000);
  EXPECT_GE(tooOften, 9000);
  // Taken games can still be waiting, or refused as the same game as the first, so the board holds
  // at most as many as were taken.
  EXPECT_LE(hall.ask("/api/board").value("total", 0LL), taken);
  const std::string metrics = hall.client().Get("/metrics")->body;
  // The submissions counter counts every send, refused or taken, while the rate counter must match
  // the refusals counted here.
  EXPECT_NE(metrics.find("pelkaronde_hall_submissions_total 10000\n"), std::string::npos);
  EXPECT_NE(metrics.find("pelkaronde_hall_turned_away_total{reason=\"rate\"} " +
                         std::to_string(tooOften) + "\n"),
            std::string::npos);
}

TEST_P(HallOn, AGameTakenIsVerifiedAfterACrashOnceMore) {
  const Scratch scratch("crash");
  const fs::path& dir = scratch.dir;
  // A verifier that says it has begun, then waits to be let go.
  const fs::path judge = dir / "judge.sh";
  // The judge script touches "begun", polls for "go" every 20 ms, then execs the real hall binary
  // with the arguments it was given, so the first game stays in the verifying state for as long as
  // the test wants.
  std::ofstream(judge) << "#!/bin/sh\ntouch '" << (dir / "begun").string() << "'\n"
                       << "while [ ! -e '" << (dir / "go").string() << "' ]; do sleep 0.02; done\n"
                       << "exec '" PELKARONDE_BINARY_DIR "/pelkaronde-hall' \"$@\"\n";
  fs::permissions(judge, fs::perms::owner_all);
  std::vector<std::string> ids;
  {
    // Its claim holds 2 s unless renewed: the next hall takes the game
    // again once it is over.
    RunningHall hall(dir, {"--judge", judge.string(), "--verifiers", "1", "--lease-seconds", "2"},
                     {}, store(dir));
    ASSERT_NE(hall.port, 0);
    for (const char* name : {"levels-ten.pkr", "page-mouse.play", "window-end.pkr"}) {
      ids.push_back(idOf(hall.send(kept(name))));
    }
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(dir / "begun") && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(fs::exists(dir / "begun"));
    EXPECT_EQ(hall.ask("/api/games/" + ids[0]).value("state", ""), "verifying");
    // SIGKILL gives the hall no chance to release its claim, so the game stays "verifying" until
    // its 2 s lease runs out.
    const int status = hall.stop(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  // Creating "go" lets the orphaned judge run on with no server to report to.
  std::ofstream(dir / "go");  // the orphaned verifier finds no server to tell
  RunningHall hall(dir, {}, {}, store(dir));
  for (const auto& id : ids) EXPECT_EQ(hall.verdict(id).value("state", ""), "board") << id;
  EXPECT_EQ(hall.ask("/api/board").value("total", 0LL), 3);

  const Rows tries = storeRows(store(dir), "SELECT id, attempts FROM games ORDER BY seq");
  std::vector<std::pair<std::string, int>> rows;
  for (std::size_t r = 0; r < tries.rows.size(); ++r) {
    rows.emplace_back(tries.text(r, 0), static_cast<int>(tries.integer(r, 1)));
  }
  // ids[0] was claimed by the killed hall and again by the new one, so its attempts are 2. The
  // other two were claimed once. Rows are read in send order by seq.
  const std::vector<std::pair<std::string, int>> expected = {{ids[0], 2}, {ids[1], 1}, {ids[2], 1}};
  EXPECT_EQ(rows, expected);
}

TEST(HallServer, AReplayStoppedFromOutsideIsTriedAgain) {
  const Scratch scratch("stopped");
  const fs::path& dir = scratch.dir;
  // A verifier stopped by a service manager the first time it runs.
  const fs::path judge = dir / "judge.sh";
  // On its first run the script marks "once" and sends SIGTERM to its own shell, as a service
  // manager would. Later runs exec the real hall binary.
  std::ofstream(judge) << "#!/bin/sh\nif [ ! -e '" << (dir / "once").string() << "' ]; then\n"
                       << "  touch '" << (dir / "once").string() << "'; kill -TERM $$\nfi\n"
                       << "exec '" PELKARONDE_BINARY_DIR "/pelkaronde-hall' \"$@\"\n";
  fs::permissions(judge, fs::perms::owner_all);
  RunningHall hall(dir, {"--judge", judge.string()});
  ASSERT_NE(hall.port, 0);
  const Json v = hall.verdict(idOf(hall.send(kept("levels-ten.pkr"))));
  EXPECT_EQ(v.value("score", 0LL), 4293) << v.dump();
  EXPECT_TRUE(fs::exists(dir / "once"));
  EXPECT_NE(fileBytes(dir / "stderr.txt").find("its replay was stopped by signal 15"),
            std::string::npos);
}

TEST(HallServer, ALockedStoreTurnsSendsAwayAndLosesNoGameTaken) {
  const Scratch scratch("locked");
  const fs::path& dir = scratch.dir;
  // The default SQLite store is used, since the test locks hall.sqlite directly.
  RunningHall hall(dir, {"--verifiers", "1"});
  ASSERT_NE(hall.port, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "hall.sqlite").c_str(), &db), SQLITE_OK);
  // The 60 s timeout lets this connection's BEGIN EXCLUSIVE wait for any transaction the hall has
  // open.
  sqlite3_busy_timeout(db, 60000);
  // Taken, then the file is locked by another program before its verdict
  // can be written.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With the file locked exclusively, the send cannot be stored and is answered 503, not taken and
  // lost.
  const auto refused = hall.send(kept("levels-ten.pkr"));
  EXPECT_EQ(refused->status, 503);
  EXPECT_TRUE(
      Json::parse(refused->body).value("error", "").starts_with("the hall cannot take games now"));
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

  const std::string id = idOf(hall.send(kept("levels-ten.pkr")));
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is held while the verifier finishes the taken game, so its verdict must wait and
  // still be written afterwards.
  std::this_thread::sleep_for(300ms);  // the verdict waits meanwhile, however long
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(hall.verdict(id).value("score", 0LL), 4293);
}

// A raw connection to the hall, and what it answers until it closes.
int connectTo(int port, const char* from = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

// Collects everything the hall sends until it closes the connection, a read fails, or 120 s pass
// without data.
std::string answerOf(int fd) {
  std::string got;
  char buffer[512];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 120000) > 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// A send that fails for lack of disk room must be refused with 503, and every game answered 202
// before that must still get its verdict once room returns.
TEST(HallServer, AFullDiskTurnsSendsAwayAndLosesNoGameTaken) {
  const Scratch scratch("full");
  const fs::path& dir = scratch.dir;
  std::vector<std::string> taken;
  std::string refusal;
  {
    // Files of at most 256 KiB: the store's log fills up after a few games.
    RunningHall hall(dir, {"--verifiers", "1", "--sends-at-once", "1000", "--queue-share", "1000"},
                     {"/bin/sh", "-c", "ulimit -f 512; trap '' XFSZ; exec \"$0\" \"$@\""});
    ASSERT_NE(hall.port, 0);
    // Sends continue until the first 503 or 1000 sends. Each send differs by its comment line but
    // replays the same game.
    for (int n = 0; n < 1000 && refusal.empty(); ++n) {
      const auto r = hall.send(kept("levels-ten.play") + "# " + std::to_string(n) + "\n");
      ASSERT_TRUE(r);
      if (r->status == 202) taken.push_back(idOf(r));
      if (r->status == 503) refusal = Json::parse(r->body).value("error", "");
    }
  }
  EXPECT_TRUE(refusal.starts_with("the hall cannot take games now (")) << refusal;
  EXPECT_GE(taken.size(), 2u);
  // Room again: every game taken has its verdict: one of them on the board,
  // the others the same game as it.
  RunningHall hall(dir);
  std::vector<Json> verdicts;
  for (const auto& id : taken) verdicts.push_back(hall.verdict(id));
  const Json board = hall.ask("/api/board");
  ASSERT_EQ(board.value("total", 0LL), 1);
  // The one board entry is whichever of the taken games was judged first. Each of the others must
  // name it as the same game.
  const std::string first = board["entries"][0].value("id", "");
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_TRUE(taken[i] == first
                    ? verdicts[i].value("state", "") == "board"
                    : verdicts[i].value("reason", "") == "it is the same game as " + first)
        << verdicts[i].dump();
  }
}

TEST(HallServer, ConnectionsAreBoundedInTimeAndInNumber) {
  {
    // A sender that never ends its head is cut off when its time is up.
    const Scratch scratch("slow");
    const fs::path& dir = scratch.dir;
    // With 1 s allowed per request, a head never ended by a blank line is cut off.
    RunningHall hall(dir, {"--request-seconds", "1"});
    ASSERT_NE(hall.port, 0);
    const int slow = connectTo(hall.port);
    ::send(slow, "GET / HTTP/1.1\r\nX-Slow: 1\r\n", 27, 0);
    EXPECT_EQ(answerOf(slow).find("200 OK"), std::string::npos);
    ::close(slow);
  }
  // The ninth connection open from one address is turned away at once.
  const Scratch scratch("many");
  const fs::path& dir = scratch.dir;
  // 600 s keeps the eight open connections from being cut off while the test waits. The limit of 8
  // per address makes the ninth the first one refused.
  RunningHall hall(dir, {"--request-seconds", "600", "--connections-per-address", "8"});
  ASSERT_NE(hall.port, 0);
  std::vector<int> open;
  for (int i = 0; i < 8; ++i) {
    // One byte each, so the hall has begun reading every connection.
    open.push_back(connectTo(hall.port));
    ::send(open.back(), "G", 1, 0);
  }
  // Each of the eight is being read before the ninth comes (asked from
  // another address of loopback, which has its own share).
  for (;;) {
    const int other = connectTo(hall.port, "127.0.0.2");
    ::send(other, "GET /metrics HTTP/1.1\r\n\r\n", 25, 0);
    const std::string metrics = answerOf(other);
    ::close(other);
    if (metrics.find("pelkaronde_hall_connections_open 9\n") != std::string::npos) break;
    std::this_thread::sleep_for(5ms);
  }
  const int ninth = connectTo(hall.port);
  EXPECT_NE(answerOf(ninth).find("429 Too Many Requests"), std::string::npos);
  ::close(ninth);
  for (int fd : open) ::close(fd);
}

}  // namespace
}  // namespace hall
