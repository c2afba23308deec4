#include "hall/store.hpp"

#include <chrono>
#include <utility>

#include "hall/layouts.hpp"

namespace hall {
namespace {

// A state is stored as its enum's number.
long long stateCode(GameState s) {
  return static_cast<long long>(s);
}

constexpr const char* kCutShortTwice =
    "its verification was cut short twice (the hall stopped while verifying it)";

std::int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

const char* stateName(GameState state) {
  switch (state) {
    case GameState::queued:
      return "queued";
    case GameState::verifying:
      return "verifying";
    case GameState::board:
      return "board";
    case GameState::refused:
      return "refused";
  }
  return "queued";
}

Store::Store(const std::string& where, std::string& told) : db_(openDatabase(where, told)) {
  setLayouts(*db_, shownWhere(where));
}

void Store::loadBoard() {
  std::lock_guard lock(mutex_);
  catchUp();
}

Store::~Store() = default;

void Store::catchUp() {
  const Rows rows = db_->query(
      "SELECT id, shown_name, score, level, sent_at, seq, board_order FROM games "
      "WHERE state = 2 AND board_order > ?1 ORDER BY board_order",
      {boardSeen_});
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    board_.add(BoardEntry{0, rows.text(r, 0), rows.text(r, 1), rows.integer(r, 2),
                          static_cast<int>(rows.integer(r, 3)), rows.integer(r, 4)},
               rows.integer(r, 5));
    boardSeen_ = rows.integer(r, 6);
  }
}

Taking Store::take(const SentGame& game, int share) {
  std::lock_guard lock(mutex_);
  Taking taking;
  Transaction t(*db_);
  // One sender's games are taken one at a time, whichever server takes
  // them: its share and its turns count every one before.
  db_->hold(game.sender);
  const Rows known = db_->query("SELECT id FROM games WHERE digest = ?1", {game.digest});
  if (!known.empty()) {
    taking.id = known.text(0, 0);
    taking.known = true;
    return taking;
  }
  const Rows mine = db_->query(
      "SELECT count(*), coalesce(max(turn), -1) FROM games WHERE sender = ?1 AND state < 2",
      {game.sender});
  taking.waiting = static_cast<int>(mine.integer(0, 0));
  if (taking.waiting >= share) {
    taking.full = true;
    return taking;
  }
  // The turn being verified now: a sender's first game waits for no other
  // sender's next.
  const long long now =
      db_->query("SELECT coalesce(min(turn), 0) FROM games WHERE state < 2").integer(0, 0);
  const long long turn = std::max(now, mine.integer(0, 1) + 1);
  const Rows inserted = db_->query(
      "INSERT INTO games(id, digest, bytes, sender, name, sent_at, turn, state) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0) ON CONFLICT(digest) DO NOTHING RETURNING id",
      {game.id, game.digest, Blob{game.bytes}, game.sender, game.name,
       static_cast<long long>(game.sentAt), turn});
  if (inserted.empty()) {
    // The same bytes, from another sender, taken by another server meanwhile.
    t.commit();
    const Rows other = db_->query("SELECT id FROM games WHERE digest = ?1", {game.digest});
    if (other.empty()) throw StoreError("the game was neither taken nor found");
    taking.id = other.text(0, 0);
    taking.known = true;
    return taking;
  }
  t.commit();
  taking.id = game.id;
  ++taking.waiting;
  return taking;
}

std::optional<Claim> Store::claim() {
  return claim(secondsNow(), kLeaseSeconds);
}

std::optional<Claim> Store::claim(std::int64_t now, int leaseSeconds) {
  std::lock_guard lock(mutex_);
  try {
    Transaction t(*db_);
    // A game whose lease ran out twice is not claimed a third time.
    db_->query(std::string("UPDATE games SET state = 3, reason = ?1, verified_at = ?2 "
                           "WHERE state = 1 AND lease_until < ?2 AND attempts >= 2"),
               {std::string(kCutShortTwice), static_cast<long long>(now)});
    const Rows next = db_->query(std::string("SELECT seq, id, bytes, name, sender FROM games "
                                             "WHERE state < 2 AND (state = 0 OR lease_until < ?1) "
                                             "ORDER BY turn, seq LIMIT 1") +
                                     db_->claimLock(),
                                 {static_cast<long long>(now)});
    if (next.empty()) {
      t.commit();
      return std::nullopt;
    }
    db_->query(
        "UPDATE games SET state = 1, attempts = attempts + 1, lease_until = ?1 WHERE seq = ?2",
        {static_cast<long long>(now + leaseSeconds), next.integer(0, 0)});
    t.commit();
    return Claim{next.text(0, 1), next.text(0, 2), next.text(0, 3), next.text(0, 4)};
  } catch (const StoreError&) {
    return std::nullopt;  // the store is busy or away: the verifier asks again
  }
}

bool Store::renew(const std::string& id, std::int64_t now, int leaseSeconds) {
  std::lock_guard lock(mutex_);
  return !db_->query("UPDATE games SET lease_until = ?1 WHERE id = ?2 AND state = 1 RETURNING id",
                     {static_cast<long long>(now + leaseSeconds), id})
              .empty();
}

std::optional<std::string> Store::judge(const std::string& id, const Judgement& j,
                                        std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  // Verdicts are written one at a time, whoever writes them: the same game
  // verified at once by two verifiers is put on the board once, and the
  // board's order is the order its games came in.
  const long long order =
      db_->query("UPDATE hall_clock SET board = board + 1 RETURNING board").integer(0, 0);
  const Rows state = db_->query("SELECT state FROM games WHERE id = ?1", {id});
  if (state.empty() || state.integer(0, 0) != stateCode(GameState::verifying)) {
    return std::nullopt;
  }
  std::string sameAs;
  if (j.taken && !j.game.empty()) {
    const Rows same = db_->query(
        "SELECT id FROM games WHERE state = 2 AND game = ?1 AND id <> ?2 LIMIT 1", {j.game, id});
    if (!same.empty()) sameAs = same.text(0, 0);
  }
  const bool onBoard = j.taken && sameAs.empty();
  const std::string reason =
      j.taken ? (sameAs.empty() ? std::string() : "it is the same game as " + sameAs) : j.refusal;
  db_->query(
      "UPDATE games SET state = ?1, reason = ?2, score = ?3, level = ?4, "
      "shown_name = CASE WHEN ?5 = '' THEN name ELSE ?5 END, game = ?6, same_as = ?7, "
      "verified_at = ?8, board_order = ?9 WHERE id = ?10 AND state = 1",
      {stateCode(onBoard ? GameState::board : GameState::refused), reason, j.score,
       static_cast<long long>(j.level), j.initials, j.game, sameAs, static_cast<long long>(now),
       onBoard ? order : 0LL, id});
  t.commit();
  // The board takes it in at the next page or rank asked for, as it takes
  // in the games of other verifiers.
  return reason;
}

void Store::release(const std::string& id) {
  std::lock_guard lock(mutex_);
  db_->query(
      "UPDATE games SET state = 0, attempts = attempts - 1, lease_until = 0 "
      "WHERE id = ?1 AND state = 1",
      {id});
}

std::optional<GameRecord> Store::game(const std::string& id) {
  std::lock_guard lock(mutex_);
  const Rows row = db_->query(
      "SELECT id, state, reason, score, level, shown_name, name, sent_at, same_as, seq, "
      "board_order FROM games WHERE id = ?1",
      {id});
  if (row.empty()) return std::nullopt;
  GameRecord g;
  g.id = row.text(0, 0);
  g.state = static_cast<GameState>(row.integer(0, 1));
  g.reason = row.text(0, 2);
  g.score = row.integer(0, 3);
  g.level = static_cast<int>(row.integer(0, 4));
  g.name = g.state == GameState::board ? row.text(0, 5) : row.text(0, 6);
  g.sentAt = row.integer(0, 7);
  g.sameAs = row.text(0, 8);
  if (g.state == GameState::board) {
    // Its rank among every game on the board as the database has it now.
    catchUp();
    g.rank = board_.rankOf(g.score, g.level, row.integer(0, 9));
  }
  return g;
}

std::optional<std::string> Store::bytes(const std::string& id) {
  std::lock_guard lock(mutex_);
  const Rows row = db_->query("SELECT bytes FROM games WHERE id = ?1", {id});
  if (row.empty()) return std::nullopt;
  return row.text(0, 0);
}

BoardPage Store::board(Period period, std::int64_t now, long long first, int count) {
  {
    std::lock_guard lock(mutex_);
    try {
      catchUp();
    } catch (const StoreError&) {
      // Away: the board as it was.
    }
  }
  return board_.page(period, now, first, count);
}

long long Store::waiting() {
  std::lock_guard lock(mutex_);
  return db_->query("SELECT count(*) FROM games WHERE state < 2").integer(0, 0);
}

bool Store::healthy() {
  try {
    std::lock_guard lock(mutex_);
    return !db_->query("SELECT 1").empty();
  } catch (const StoreError&) {
    return false;
  }
}

}  // namespace hall
