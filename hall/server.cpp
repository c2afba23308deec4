/*
 * Runs the hall's HTTP server. A POST to /api/games hashes the recording into an id, stores it
 * through Store::take and wakes the verifiers, which report each verdict back to verified for the
 * metrics. Hall::Inside holds the settings, store, metrics, rate limit, bounded server and
 * verifiers; the verifiers are built last because they use the store and call back into tell and
 * verified. The GET routes read a game, the board as JSON and HTML, films and recordings from the
 * store. bind picks the port, serve blocks while listening, and stop, guarded by mutex, ends both.
 */
#include "hall/server.hpp"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "hall/board_page.hpp"
#include "hall/bounded_server.hpp"
#include "hall/digest.hpp"
#include "hall/metrics.hpp"
#include "hall/rate_limit.hpp"
#include "hall/store.hpp"
#include "hall/verifier.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recording_link.hpp"

namespace hall {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// What the hall answers about a request's head before any of its body is
// read: room for the longest lines and a few dozen headers.
constexpr std::size_t kMostHeadBytes = 64 << 10;
// The HTML board always shows 50 games a page; the JSON board's per defaults to 50 and is capped
// at 100.
constexpr int kBoardPageEntries = 50;
constexpr int kMostApiEntries = 100;
// The games a page of the board may reach: a page past it is no page.
constexpr long long kMostBoardPage = 1'000'000;
// The games timed from their sending to their verdict, at most, and for
// how long.
constexpr std::size_t kMostTimed = 100'000;
constexpr auto kTimedFor = std::chrono::hours(1);

// Wall-clock seconds, for stored times and board periods; the steady Clock times only waits.
std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Reads a positive whole number from the query, capped at `most`; an absent value, text that is
// not a number, trailing text or a value below 1 gives `fallback`. For per: "abc" gives 50, "500"
// gives 100, "0" gives 50.
long long numberParam(const httplib::Request& req, const char* name, long long fallback,
                      long long most) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return fallback;
  return std::min(value, most);
}

// The replace handler keeps dump from throwing on invalid UTF-8 in a name or reason; bad bytes
// become replacement characters.
void answerJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n",
                  "application/json");
}

void answerError(httplib::Response& res, int status, const std::string& why) {
  answerJson(res, status, Json{{"error", why}});
}

// This is only a first look at the bytes, the compact form or the text header; the replay judges
// the rest.
bool looksLikeRecording(const std::string& bytes) {
  return host::sim::isCompactRecording(bytes) || bytes.starts_with("pelkaronde-recording ");
}

// Score, level, name and rank are given only for a game on the board; reason, and sameAs when it
// is set, only for a refused game; other states get just id, state and link.
Json gameJson(const GameRecord& g) {
  Json j = {{"id", g.id}, {"state", stateName(g.state)}, {"link", "/g/" + g.id}};
  if (g.state == GameState::board) {
    j["score"] = g.score;
    j["level"] = g.level;
    j["name"] = g.name;
    j["rank"] = g.rank;
  } else if (g.state == GameState::refused) {
    j["reason"] = g.reason;
    if (!g.sameAs.empty()) j["sameAs"] = g.sameAs;
  }
  return j;
}

}  // namespace

struct Hall::Inside {
  // The server's byte bound is the largest recording plus kMostHeadBytes, so a recording of full
  // size still fits with its head.
  explicit Inside(const HallSettings& s, std::string& told)
      : settings(s),
        store(s.store, told),
        rate(s.sendsPerMinute, s.sendsAtOnce),
        server(ConnectionBounds{s.requestSeconds, s.mostBytes + kMostHeadBytes,
                                s.connectionsPerAddress}),
        verifiers(
            store, VerifierSettings{s.program, s.limits, s.verifiers, s.leaseSeconds},
            [this](const Written& v) { verified(v); }, [this](const std::string& w) { tell(w); }) {}

  HallSettings settings;
  Store store;
  Metrics metrics;
  RateLimit rate;
  BoundedServer server;

  std::mutex mutex;
  std::map<std::string, Clock::time_point> sentTimes;  // taken by this run
  // Declared after store, metrics, mutex and sentTimes, so it is built after them and destroyed
  // before them; its callbacks use all of them.
  Verifiers verifiers;
  bool stopping = false;              // stop() has been asked for
  bool serving = false;               // serve() has begun
  std::atomic<bool> listened{false};  // and its listening has ended

  void routes();
  void take(const httplib::Request& req, httplib::Response& res, const std::string& bytes);
  // A line on the server's log (its standard error), control bytes shown.
  void tell(const std::string& what) {
    // Takes the lock so that lines from the server's threads and from the verifiers are never
    // interleaved.
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "pelkaronde-hall: %s\n", host::shownText(what).c_str());
  }
  // Times a game from its taking to its verdict when this run has an entry for it; a game taken by
  // another process, or dropped from sentTimes, counts a wait of 0. The lock covers only the map.
  void verified(const Written& v) {
    double waited = 0;
    {
      std::lock_guard lock(mutex);
      const auto it = sentTimes.find(v.id);
      if (it != sentTimes.end()) {
        waited = std::chrono::duration<double>(Clock::now() - it->second).count();
        sentTimes.erase(it);
      }
    }
    // An empty reason means the game is on the board; a refusal is counted by its kind.
    metrics.verified(v.reason.empty() ? "" : refusalKind(v.reason), v.cpuSeconds, waited);
  }
};

void Hall::Inside::take(const httplib::Request& req, httplib::Response& res,
                        const std::string& bytes) {
  // Counted before any check, so turned-away sends are counted too.
  metrics.sent();
  const std::string& address = req.remote_addr;
  int waitSeconds = 0;
  // A sendsPerMinute of 0 turns every send away without asking the limiter, and Retry-After is
  // then 0.
  if (!settings.sendsPerMinute || !rate.allow(address, Clock::now(), waitSeconds)) {
    metrics.turnedAway("rate");
    res.set_header("Retry-After", std::to_string(waitSeconds));
    return answerError(
        res, 429,
        "this address sends too often: send again in " + std::to_string(waitSeconds) + " s");
  }
  // An empty body is checked before the format, so it is answered 400, not 422.
  if (bytes.empty()) {
    metrics.turnedAway("empty");
    return answerError(res, 400, "no recording was sent");
  }
  if (!looksLikeRecording(bytes)) {
    metrics.turnedAway("format");
    return answerError(res, 422,
                       "it is no recording of a game: a recording's text or compact form is "
                       "taken");
  }
  SentGame game;
  // The id is the first 16 hex digits of the bytes' SHA-256, so the same recording sent twice gets
  // the same id.
  game.digest = sha256Hex(bytes);
  game.id = game.digest.substr(0, 16);
  game.bytes = bytes;
  game.sender = address;
  game.name = nameAsTyped(req.has_param("name") ? req.get_param_value("name") : "");
  game.sentAt = unixNow();
  Taking taking;
  try {
    // The store decides whether the game is new, already known, or over this address's queueShare;
    // a store failure is answered 503, to be sent again.
    taking = store.take(game, settings.queueShare);
  } catch (const StoreError& error) {
    metrics.turnedAway("store");
    res.set_header("Retry-After", "5");
    return answerError(res, 503,
                       "the hall cannot take games now (" + host::shownText(error.what()) +
                           "): send it again later");
  }
  // waiting is the number of this address's games still to be verified.
  if (taking.full) {
    metrics.turnedAway("share");
    res.set_header("Retry-After", "10");
    return answerError(res, 429,
                       "this address has " + std::to_string(taking.waiting) +
                           " games waiting to be verified: send again once they are");
  }
  // A known game is answered 200 with its present state; if it cannot be read back, it goes on and
  // is answered 202 as queued.
  if (taking.known) {
    const auto g = store.game(taking.id);
    if (g) return answerJson(res, 200, gameJson(*g));
  }
  // A game is timed only when this run has verifiers of its own.
  if (settings.verifiers > 0) {
    std::lock_guard lock(mutex);
    // Games verified by other processes are never timed here: those sent
    // long ago are let go.
    if (sentTimes.size() >= kMostTimed) {
      // When the map is full, entries older than kTimedFor are dropped; if it is still full, the
      // game goes untimed, so the map never grows past kMostTimed.
      std::erase_if(sentTimes, [](const auto& t) { return Clock::now() - t.second > kTimedFor; });
    }
    if (sentTimes.size() < kMostTimed) sentTimes[taking.id] = Clock::now();
  }
  verifiers.wake();
  // Location and url point to the game's state as JSON; link points to its page.
  res.set_header("Location", "/api/games/" + taking.id);
  answerJson(res, 202,
             Json{{"id", taking.id},
                  {"state", "queued"},
                  {"url", "/api/games/" + taking.id},
                  {"link", "/g/" + taking.id}});
}

void Hall::Inside::routes() {
  auto& s = server;
  s.set_payload_max_length(settings.mostBytes);
  s.set_read_timeout(std::chrono::seconds(settings.requestSeconds));
  s.set_write_timeout(std::chrono::seconds(10));
  s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  s.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
  s.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  s.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
  // The game's page is mounted at /play only when a site is set; /g/ redirects there.
  if (!settings.site.empty()) s.set_mount_point("/play", settings.site.string());

  // Bodies come as sent: a compressed body could inflate past any bound.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Content-Encoding")) {
      answerError(res, 415, "a body is taken as it is, not compressed");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A missing or unreadable Content-Length leaves declared at 0, so the request passes here and
    // the body reader below still bounds it. A declared 5000000 with the default mostBytes of
    // 4194304 is answered 413 before any of the body is read.
    const std::string length = req.get_header_value("Content-Length");
    unsigned long long declared = 0;
    std::from_chars(length.data(), length.data() + length.size(), declared);
    if (declared > settings.mostBytes) {
      metrics.turnedAway("size");
      answerError(
          res, 413,
          "a recording of at most " + std::to_string(settings.mostBytes) + " bytes is taken");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // A store away (a database restarting) or busy: the request is answered
  // as one to make again, never as done.
  s.set_exception_handler([this](const httplib::Request&, httplib::Response& res,
                                 std::exception_ptr error) {
    std::string why = "the hall failed";
    try {
      // Rethrown to tell a store failure from any other failure: both are answered 503 with
      // Retry-After 5, but only store failures are counted in the metrics.
      std::rethrow_exception(error);
    } catch (const StoreError& e) {
      metrics.turnedAway("store");
      why =
          "the hall cannot read its store now (" + host::shownText(e.what()) + "): ask again later";
    } catch (const std::exception& e) {
      why = "the hall failed: " + host::shownText(e.what());
    }
    res.set_header("Retry-After", "5");
    answerError(res, 503, why);
  });
  s.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // Every answer gets nosniff, so a browser keeps to the declared content type.
    res.set_header("X-Content-Type-Options", "nosniff");
    // A page served elsewhere may send games here and read the board.
    if (req.path.starts_with("/api/")) res.set_header("Access-Control-Allow-Origin", "*");
  });
  // The CORS preflight for any /api/ path allows GET and POST with a Content-Type header, cached
  // for 86400 s.
  s.Options(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
    res.status = 204;
  });

  // With a content reader the body arrives in pieces; reading stops at the first piece that would
  // pass mostBytes, so even a body with no declared length stays within the bound.
  s.Post("/api/games", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
    std::string bytes;
    bool over = false;
    reader([&](const char* data, std::size_t size) {
      if (bytes.size() + size > settings.mostBytes) {
        over = true;
        return false;
      }
      bytes.append(data, size);
      return true;
    });
    // A body that is too large is answered here without calling take, so it is not counted as
    // sent.
    if (over) {
      metrics.turnedAway("size");
      return answerError(
          res, 413,
          "a recording of at most " + std::to_string(settings.mostBytes) + " bytes is taken");
    }
    take(req, res, bytes);
  });

  // The pattern admits only 16 lowercase hex digits, the form of an id; matches[1] is the id.
  s.Get(R"(/api/games/([0-9a-f]{16}))",
        [this](const httplib::Request& req, httplib::Response& res) {
          const auto g = store.game(req.matches[1]);
          if (!g) return answerError(res, 404, "no game of that id was sent here");
          answerJson(res, 200, gameJson(*g));
        });

  s.Get("/api/board", [this](const httplib::Request& req, httplib::Response& res) {
    // An absent period means all; an unknown one is answered 400 here, unlike the HTML board,
    // which shows all instead.
    const auto period =
        periodNamed(req.has_param("period") ? req.get_param_value("period") : "all");
    if (!period) return answerError(res, 400, "a period is all, month or week");
    const long long per = numberParam(req, "per", kBoardPageEntries, kMostApiEntries);
    const long long page = numberParam(req, "page", 1, kMostBoardPage);
    // The offset is (page-1)*per: page 3 at 50 a page starts at 100. Page and per are capped, so
    // the offset is at most 99,999,900.
    const BoardPage board =
        store.board(*period, unixNow(), (page - 1) * per, static_cast<int>(per));
    Json entries = Json::array();
    for (const BoardEntry& e : board.entries) {
      entries.push_back(Json{{"rank", e.rank},
                             {"id", e.id},
                             {"name", e.name},
                             {"score", e.score},
                             {"level", e.level},
                             {"date", dayOf(e.sentAt)},
                             {"link", "/g/" + e.id}});
    }
    // pages rounds up: 101 games at 50 a page make 3 pages, and 0 games make 0 pages.
    answerJson(res, 200,
               Json{{"period", periodName(*period)},
                    {"page", page},
                    {"pages", (board.total + per - 1) / per},
                    {"total", board.total},
                    {"entries", entries}});
  });

  s.Get("/api/hall", [](const httplib::Request&, httplib::Response& res) {
    answerJson(res, 200, Json{{"hall", "pelkaronde"}, {"games", "/api/games"}});
  });

  // One handler serves both / and /board.
  const auto board = [this](const httplib::Request& req, httplib::Response& res) {
    const auto period =
        periodNamed(req.has_param("period") ? req.get_param_value("period") : "all");
    const long long page = numberParam(req, "page", 1, kMostBoardPage);
    const BoardPage entries = store.board(period.value_or(Period::all), unixNow(),
                                          (page - 1) * kBoardPageEntries, kBoardPageEntries);
    // The page loads nothing and runs no script; only inline style is allowed.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_content(boardHtml(entries, period.value_or(Period::all), page, kBoardPageEntries),
                    "text/html; charset=utf-8");
  };
  s.Get("/", board);
  s.Get("/board", board);

  // The film of a game: the page opens its link.
  s.Get(R"(/g/([0-9a-f]{16}))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // The recording is looked up first, so an unknown id is answered 404 whether or not a site is
    // served.
    const auto bytes = store.bytes(id);
    if (!bytes) return answerError(res, 404, "no game of that id was sent here");
    if (settings.site.empty()) {
      return answerError(
          res, 404,
          "this hall serves no page to show films: /g/" + id + ".play is the game's recording");
    }
    try {
      // The link carries the recording in compact form, so a text recording is compacted first;
      // one that cannot be compacted is answered 404 with the reason.
      const std::string compact =
          host::sim::isCompactRecording(*bytes) ? *bytes : host::sim::compactRecording(*bytes);
      // With a 303 the browser fetches the game's page under /play/ with a GET.
      res.set_redirect(host::sim::recordingLink(compact, "/play/"), 303);
    } catch (const std::exception& error) {
      answerError(res, 404, "that game has no film: " + host::shownText(error.what()));
    }
  });
  s.Get(R"(/g/([0-9a-f]{16})\.play)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const auto bytes = store.bytes(id);
    if (!bytes) return answerError(res, 404, "no game of that id was sent here");
    try {
      // The download is always the text form: a compact recording is turned back into text, and a
      // text recording is given as it was sent.
      const std::string text =
          host::sim::isCompactRecording(*bytes) ? host::sim::compactRecordingText(*bytes) : *bytes;
      // The id is made of hex digits only, so it goes into the filename as it is.
      res.set_header("Content-Disposition", "attachment; filename=\"pelkaronde-" + id + ".play\"");
      res.set_content(text, "text/plain; charset=utf-8");
    } catch (const std::exception& error) {
      answerError(res, 404, "that game has no recording to give: " + host::shownText(error.what()));
    }
  });

  s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
    // Answers 503 with Retry-After while the store cannot be read.
    const bool ok = store.healthy();
    res.status = ok ? 200 : 503;
    if (!ok) res.set_header("Retry-After", "5");
    res.set_content(ok ? "ok\n" : "the store cannot be read\n", "text/plain");
  });
  s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    // A waiting count of -1 tells the metrics that the store could not be counted; the StoreError
    // is caught here, so /metrics still answers.
    long long waiting = -1;
    try {
      waiting = store.waiting();
    } catch (const StoreError&) {
    }
    res.set_content(metrics.text(waiting, server.connectionsOpen()), "text/plain; version=0.0.4");
  });
}

Hall::Hall(const HallSettings& settings, const std::function<void(const std::string&)>& told) {
  // `said` collects what the store set aside while opening; it is passed to `told` after the store
  // is open, and then the board is loaded and the routes are set, all before any bind.
  std::string said;
  inside_ = std::make_unique<Inside>(settings, said);
  if (!said.empty()) told(said);
  inside_->store.loadBoard();
  inside_->routes();
}

Hall::~Hall() {
  stop();
}

int Hall::bind() {
  auto& s = inside_->server;
  // Port 0 lets the library pick a free port and return it; otherwise the set port is tried and a
  // failure gives -1; either way a negative port throws.
  const int port =
      inside_->settings.port == 0
          ? s.bind_to_any_port(inside_->settings.host)
          : (s.bind_to_port(inside_->settings.host, inside_->settings.port) ? inside_->settings.port
                                                                            : -1);
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + inside_->settings.host + ":" +
                             std::to_string(inside_->settings.port));
  }
  return port;
}

void Hall::serve() {
  {
    std::lock_guard lock(inside_->mutex);
    // Once stop() has been asked for, serving never begins; serving is set under the same lock, so
    // stop sees it and waits for the listening.
    if (inside_->stopping) return;
    inside_->serving = true;
  }
  // The verifiers start before listening, which blocks until the server is stopped.
  inside_->verifiers.start();
  inside_->server.listen_after_bind();
  // Set when listening returns, even when it ends at once, so the wait in stop cannot hang.
  inside_->listened = true;
}

// Also called by the destructor, so it may run more than once and from another thread than serve.
void Hall::stop() {
  bool serving = false;
  {
    std::lock_guard lock(inside_->mutex);
    inside_->stopping = true;
    serving = inside_->serving;
  }
  if (serving) {
    // A stop asked for as the server begins to listen: the listening is
    // ended once it has begun (the library's stop does nothing before).
    while (!inside_->server.is_running() && !inside_->listened) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    inside_->server.stop();
  }
  // The verifiers are stopped whether or not serving began.
  inside_->verifiers.stop();
}

}  // namespace hall
