// The hall's store, in one SQLite file: every game sent to it, its bytes and
// what became of it. It is also the queue of games waiting to be verified: a
// game is answered as taken only once it is written here, and verifiers
// claim the next one here, so a taken game outlives any crash of the server.
// The file is in WAL mode and each change is synced before it is answered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace hall {

// The store could not be read or written (a locked or full file): the
// request is answered as not taken, to be sent again.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stored as its number: the order is the store's.
enum class GameState { queued, verifying, board, refused };
const char* stateName(GameState state);

// A game as it was sent: `id` names it (from `digest`, the SHA-256 of its
// bytes), `sender` is the address it came from and `name` the name sent
// with it, already as the game takes initials.
struct SentGame {
  std::string id;
  std::string digest;
  std::string bytes;
  std::string sender;
  std::string name;
  std::int64_t sentAt = 0;  // seconds since 1970, UTC
};

struct Taking {
  std::string id;
  bool known = false;  // the same bytes were sent before: that game
  bool full = false;   // not taken: the sender has its share of the queue waiting
  int waiting = 0;     // the sender's games waiting, this one too when taken
};

// A game as the store holds it, with its rank on the board of all time.
struct GameRecord {
  std::string id;
  GameState state = GameState::queued;
  std::string reason;  // why it was refused
  long long score = 0;
  int level = 0;
  std::string name;  // on the board: its initials, else the name sent
  std::int64_t sentAt = 0;
  std::string sameAs;  // the game on the board that this one replays as
  long long rank = 0;  // on the board
};

enum class Period { all, month, week };
const char* periodName(Period period);
std::optional<Period> periodNamed(const std::string& name);
// The first second of the period that holds `now` (UTC; a week begins on
// Monday), 0 for all time.
std::int64_t periodStart(Period period, std::int64_t now);

struct BoardEntry {
  long long rank = 0;
  std::string id;
  std::string name;
  long long score = 0;
  int level = 0;
  std::int64_t sentAt = 0;
};

struct BoardPage {
  std::vector<BoardEntry> entries;
  long long total = 0;  // entries of the period
};

// A game claimed for verifying.
struct Claim {
  std::string id;
  std::string bytes;
  std::string name;
  std::string sender;
};

// What the verifier made of a claimed game.
struct Judgement {
  bool taken = false;
  std::string refusal;
  long long score = 0;
  int level = 0;
  std::string initials;  // "" when the game asked for none
  std::string game;      // the digest of the game it holds, whatever its form
};

class Board;

class Store {
 public:
  // Opens or makes the store at `file`. A file that is no SQLite database is
  // set aside (renamed with `.bad-` and the time) and a new store begun;
  // `told` says so. Games being verified when the server last stopped are
  // queued again, once: a game cut short twice is refused. Throws
  // StoreError when the file cannot be opened.
  Store(const std::filesystem::path& file, std::string& told);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Takes a game sent, unless the same bytes were sent before or its sender
  // already has `share` games waiting. Throws StoreError.
  Taking take(const SentGame& game, int share);

  // The oldest game of the sender whose turn it is, now being verified.
  std::optional<Claim> claim();
  // Writes the verdict on a claimed game: the reason it is refused for, ""
  // when it is on the board. Throws StoreError.
  std::string judge(const std::string& id, const Judgement& judgement, std::int64_t now);
  // Hands a claimed game back to the queue, its try not counted.
  void release(const std::string& id);

  std::optional<GameRecord> game(const std::string& id);
  std::optional<std::string> bytes(const std::string& id);
  // The board of a period, best first, `count` entries from `first` (0 on),
  // from memory: never waits for the file.
  BoardPage board(Period period, std::int64_t now, long long first, int count);
  long long waiting();
  bool healthy();

 private:
  void open(const std::filesystem::path& file, std::string& told);

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unique_ptr<Board> board_;
  long long turn_ = 0;  // the turn of the game claimed last
};

}  // namespace hall
