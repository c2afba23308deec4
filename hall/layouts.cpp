#include "hall/layouts.hpp"

#include <iterator>

namespace hall {
namespace {

// Each layout's statements, for SQLite and, where they differ, PostgreSQL.
struct Layout {
  const char* sqlite;
  const char* postgres;  // nullptr: the same
};

constexpr Layout kLayouts[] = {
    // 1: the games, with the queue of those waiting and the board.
    {R"(
CREATE TABLE IF NOT EXISTS games(
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL UNIQUE,
  bytes BLOB NOT NULL,
  sender TEXT NOT NULL,
  name TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  turn INTEGER NOT NULL,
  state INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  score INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0,
  shown_name TEXT NOT NULL DEFAULT '',
  game TEXT NOT NULL DEFAULT '',
  same_as TEXT NOT NULL DEFAULT '',
  verified_at INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS queue ON games(turn, seq) WHERE state = 0;
CREATE INDEX IF NOT EXISTS waiting ON games(sender, turn) WHERE state < 2;
CREATE INDEX IF NOT EXISTS same_game ON games(game) WHERE state = 2;
)",
     R"(
CREATE TABLE IF NOT EXISTS games(
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL UNIQUE,
  bytes BYTEA NOT NULL,
  sender TEXT NOT NULL,
  name TEXT NOT NULL,
  sent_at BIGINT NOT NULL,
  turn BIGINT NOT NULL,
  state INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  score BIGINT NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0,
  shown_name TEXT NOT NULL DEFAULT '',
  game TEXT NOT NULL DEFAULT '',
  same_as TEXT NOT NULL DEFAULT '',
  verified_at BIGINT NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS queue ON games(turn, seq) WHERE state = 0;
CREATE INDEX IF NOT EXISTS waiting ON games(sender, turn) WHERE state < 2;
CREATE INDEX IF NOT EXISTS same_game ON games(game) WHERE state = 2;
)"},
    // 2: leases, so that verifiers anywhere claim games and a verifier that
    // died leaves its game to another when its lease ends; and the order
    // games came onto the board in, which each server's board follows. A
    // game being verified when the last hall stopped has a lease long over.
    {R"(
ALTER TABLE games ADD COLUMN lease_until BIGINT NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN board_order BIGINT NOT NULL DEFAULT 0;
UPDATE games SET board_order = seq WHERE state = 2;
DROP INDEX IF EXISTS queue;
CREATE INDEX claims ON games(turn, seq) WHERE state < 2;
CREATE INDEX leases ON games(lease_until) WHERE state = 1;
CREATE INDEX board ON games(board_order) WHERE state = 2;
CREATE TABLE hall_clock(board BIGINT NOT NULL);
INSERT INTO hall_clock(board) SELECT coalesce(max(seq), 0) FROM games;
)",
     nullptr},
};

}  // namespace

long long currentLayout() {
  return static_cast<long long>(std::size(kLayouts));
}

void setLayouts(Database& db, const std::string& shown) {
  Transaction t(db);
  db.holdLayouts();
  const long long layout = db.layout();
  if (layout > currentLayout()) {
    throw StoreError(shown + " was made by a newer hall (its layout " + std::to_string(layout) +
                     ", this hall's " + std::to_string(currentLayout()) + ")");
  }
  if (layout == currentLayout()) return;
  for (long long next = layout; next < currentLayout(); ++next) {
    const Layout& l = kLayouts[next];
    db.script(db.postgres() && l.postgres ? l.postgres : l.sqlite);
  }
  db.setLayout(currentLayout());
  t.commit();
}

}  // namespace hall
