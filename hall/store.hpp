// The hall's store, in a SQLite file or a PostgreSQL database: every game
// sent to it, its bytes and what became of it. It is also the queue of
// games waiting to be verified: a game is answered as taken only once it is
// written here, and verifiers anywhere claim the next one here for a while
// (a lease), so a taken game outlives any crash of a server or a verifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hall/board.hpp"
#include "hall/database.hpp"

namespace hall {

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

// How long a claim holds a game unless its verifier renews it: a verifier
// that dies leaves its game to another once it is over.
constexpr int kLeaseSeconds = 30;

class Store {
 public:
  // Opens or makes the store at `where`: a SQLite file, or a PostgreSQL
  // database named by its URL. A file that is no SQLite database is set
  // aside (renamed with `.bad-` and the time) and a new store begun; `told`
  // says so. Throws StoreError when it cannot be opened.
  Store(const std::string& where, std::string& told);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Takes a game sent, unless the same bytes were sent before or its sender
  // already has `share` games waiting. Throws StoreError.
  Taking take(const SentGame& game, int share);

  // The oldest game of the sender whose turn it is, now being verified
  // until `now` + `leaseSeconds`: a game waiting, or one whose lease is
  // over. A game whose lease ran out twice is refused instead of claimed a
  // third time. Nothing when the store cannot be read.
  std::optional<Claim> claim(std::int64_t now, int leaseSeconds);
  std::optional<Claim> claim();  // now, for kLeaseSeconds
  // Holds a claimed game `leaseSeconds` more; false when it has its verdict.
  bool renew(const std::string& id, std::int64_t now, int leaseSeconds);
  // Writes the verdict on a claimed game: the reason it is refused for, ""
  // when it is on the board; nothing when it had its verdict already (from
  // another verifier whose claim it outlived). Throws StoreError.
  std::optional<std::string> judge(const std::string& id, const Judgement& judgement,
                                   std::int64_t now);
  // Hands a claimed game back to the queue, its try not counted.
  void release(const std::string& id);

  std::optional<GameRecord> game(const std::string& id);
  std::optional<std::string> bytes(const std::string& id);
  // The board of a period, best first, `count` entries from `first` (0 on):
  // from memory, brought up to date with the games other servers put on it
  // since. While the store cannot be read, as it was.
  BoardPage board(Period period, std::int64_t now, long long first, int count);
  // Reads the whole board into memory now rather than at the first game or
  // page asked for (a server does at its start; a verifier never needs it).
  void loadBoard();
  long long waiting();
  bool healthy();

 private:
  // Adds the games put on the board since the last it holds.
  void catchUp();

  std::mutex mutex_;
  std::unique_ptr<Database> db_;
  Board board_;
  long long boardSeen_ = 0;  // the board order of the last game it holds
};

}  // namespace hall
