#!/usr/bin/env python3
"""The hall of fame's benchmark (not a test), run by bench/hall.sh.

  hall_load.py verify HALL RECORDING RUNS
      The processor time of one game's verification as the server has it
      done: `pelkaronde-hall judge` on the recording, RUNS times; prints the
      median and the least, in ms.
  hall_load.py sends URL RATE SECONDS RECORDING...
      Sends RATE games a second for SECONDS over loopback, each a real
      recording made distinct by a comment line at its end (so the hall
      verifies each in full; a game sent before in other bytes is refused
      as the same game after its replay), and asks each one's state every
      20 ms until its verdict; prints the time from sending to the verdict
      (p50, p99, the most) and the verdicts.
  hall_load.py seed STORE ENTRIES [RECORDING]
      Writes ENTRIES games on the board into a new store: a SQLite file, or
      a PostgreSQL database's URL (written by psql, in the database). Each
      row holds RECORDING's bytes when it is named, else none.
  hall_load.py board URL REQUESTS
      Asks for REQUESTS pages of the board, at random through the whole of
      it, as a page and as JSON, one connection each; prints p50 and p99 in ms.
  hall_load.py fill URL COUNT RECORDING...
      Sends COUNT distinct games at once (eight at a time), for verifiers
      to verify later; fails unless each is taken.
  hall_load.py drain URL...
      Waits until no game waits to be verified (the halls' queue length is
      0); prints the seconds it took.
  hall_load.py steady URL RATE SECONDS IDS RECORDING...
      Sends RATE distinct games a second for SECONDS, and writes the id of
      each one taken to the file IDS; prints how many were taken and how
      many turned away with 503 (the store away).
  hall_load.py lost URL IDS
      Of the games in the file IDS, how many have no verdict (lost).
  hall_load.py lookups URL REQUESTS
      Asks for REQUESTS pages of the board as JSON (50 entries, at random
      through the whole of it), then for REQUESTS games, at random among
      those pages' games, one connection each; prints p50 and p99 in ms of
      each, one line each: "board P50 P99", "game P50 P99".
  hall_load.py flood URLS SECONDS CONNECTIONS RECORDING...
      Sends distinct games as fast as they are taken for SECONDS, over
      CONNECTIONS connections at once, to the comma-separated URLS in turn,
      each game from a loopback address of its own (127.1.0.0 on) as many
      players each sending a game; prints the games taken a second, the
      share of the machine's processor time left idle meanwhile (%) and
      the other answers.
"""
import concurrent.futures
import http.client
import json
import os
import random
import resource
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def request(url, method, path, body=None, source=None):
    parts = urllib.parse.urlsplit(url)
    conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=60,
                                      source_address=(source, 0) if source else None)
    try:
        conn.request(method, path, body=body,
                     headers={"Content-Type": "application/octet-stream"} if body else {})
        response = conn.getresponse()
        return response.status, response.read()
    finally:
        conn.close()


def verify(hall, recording, runs):
    data = open(recording, "rb").read()
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        out = subprocess.run([hall, "judge", "--cpu-seconds", "60", "--memory-bytes",
                              str(1 << 30), "--most-bytes", str(len(data))],
                             input=data, capture_output=True, check=True).stdout
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
    verdict = json.loads(out)
    print(f"  {os.path.basename(recording)}: score {verdict['score']} level {verdict['level']}"
          f" ({'taken' if verdict['taken'] else 'refused: ' + verdict['refusal']});"
          f" processor time per verification, median {statistics.median(times):.1f} ms,"
          f" least {min(times):.1f} ms, of {runs}")


def sends(url, rate, seconds, recordings):
    games = [open(r, "rb").read() for r in recordings]
    total = int(rate * seconds)
    waits, verdicts, failures = [], {}, []
    lock = threading.Lock()

    def one(n):
        game = games[n % len(games)]
        # A comment line: the same game in other bytes. The compact form
        # takes no comment, so those go as text (the hall reads both).
        body = game + f"# bench {os.getpid()} {n}\n".encode()
        sent = time.monotonic()
        status, answer = request(url, "POST", "/api/games", body)
        if status not in (200, 202):
            with lock:
                failures.append(f"{status} {answer[:200]!r}")
            return
        gid = json.loads(answer)["id"]
        while True:
            status, answer = request(url, "GET", f"/api/games/{gid}")
            state = json.loads(answer)
            if state["state"] in ("board", "refused"):
                break
            time.sleep(0.02)
        with lock:
            waits.append(time.monotonic() - sent)
            kind = "on the board" if state["state"] == "board" else \
                "refused: " + state.get("reason", "")[:40]
            verdicts[kind] = verdicts.get(kind, 0) + 1

    begun = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=64) as pool:
        futures = []
        for n in range(total):
            due = begun + n / rate
            time.sleep(max(0.0, due - time.monotonic()))
            futures.append(pool.submit(one, n))
        for f in futures:
            f.result()
    took = time.monotonic() - begun
    print(f"  sent {total} games in {took:.1f} s ({total / took:.1f} a second)")
    if waits:
        print(f"  sending to verdict: p50 {percentile(waits, 50) * 1000:.0f} ms,"
              f" p99 {percentile(waits, 99) * 1000:.0f} ms, most {max(waits) * 1000:.0f} ms")
    for kind, n in sorted(verdicts.items()):
        print(f"    {n} {kind}")
    for f in failures[:5]:
        print(f"    not taken: {f}")
    if failures:
        print(f"  {len(failures)} sends not taken")


def seed(store, entries, recording=None):
    if store.startswith("postgresql:"):
        return seed_postgres(store, entries, open(recording, "rb").read() if recording else b"")
    db = sqlite3.connect(store)
    db.execute("PRAGMA journal_mode=WAL")
    # The hall makes its tables; these rows are as it writes games on the board.
    rows = []
    now = int(time.time())
    for n in range(entries):
        digest = f"{n:064x}"
        rows.append((digest[-16:], digest, b"", "192.0.2.1", "SED", now - n * 60, n, 2,
                     1, random.randrange(100, 20000), random.randrange(1, 30),
                     "".join(random.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(3)),
                     f"g{n}", now - n * 60, n + 1))
    # board_order: the order games came onto the board, which the hall reads
    # its board in; hall_clock holds the last.
    db.executemany("INSERT INTO games(id, digest, bytes, sender, name, sent_at, turn, state,"
                   " attempts, score, level, shown_name, game, verified_at, board_order)"
                   " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
    db.execute("UPDATE hall_clock SET board = ?", (entries,))
    db.commit()
    db.close()


def seed_postgres(url, entries, recording):
    # The rows as the hall writes a game verified and put on the board: its id
    # the first 16 hex digits of its digest, the game's own digest, a lease
    # once taken; sent a minute apart, the last now, in the order they came
    # onto the board. The hall made the tables; hall_clock holds the last
    # board_order.
    now = int(time.time())
    letter = "chr(65 + floor(random() * 26)::int)"
    sql = f"""
BEGIN;
INSERT INTO games(id, digest, bytes, sender, name, sent_at, turn, state, attempts, score,
                  level, shown_name, game, verified_at, lease_until, board_order)
SELECT left(d, 16), d, decode('{recording.hex()}', 'hex'), '192.0.2.' || (n % 250 + 1), '',
       {now} - ({entries} - n) * 60, n, 2, 1, 100 + floor(random() * 19900)::bigint,
       1 + floor(random() * 29)::int, {letter} || {letter} || {letter},
       encode(sha256(('game ' || n)::bytea), 'hex'), {now} - ({entries} - n) * 60 + 1,
       {now} - ({entries} - n) * 60 + 30, n
  FROM generate_series(1, {entries}) AS n,
       LATERAL (SELECT encode(sha256(n::text::bytea), 'hex') AS d) AS h;
UPDATE hall_clock SET board = {entries};
COMMIT;
VACUUM ANALYZE games;
"""
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", url], input=sql.encode(),
                   check=True, stdout=subprocess.DEVNULL)


def board(url, requests):
    status, answer = request(url, "GET", "/api/board?per=50")
    pages = json.loads(answer)["pages"]
    times = {"page": [], "json": []}
    for n in range(requests):
        page = random.randrange(1, pages + 1)
        period = random.choice(["all", "all", "month", "week"])
        kind = "page" if n % 2 == 0 else "json"
        path = (f"/board?period={period}&page={page}" if kind == "page"
                else f"/api/board?period={period}&page={page}&per=50")
        begun = time.perf_counter()
        status, _ = request(url, "GET", path)
        times[kind].append(time.perf_counter() - begun)
        assert status == 200, status
    for kind, values in times.items():
        print(f"  board {kind} of {pages * 50} entries, {len(values)} asked:"
              f" p50 {percentile(values, 50) * 1000:.2f} ms,"
              f" p99 {percentile(values, 99) * 1000:.2f} ms")


def distinct(games, n):
    # A comment line: the same game in other bytes (text forms only).
    return games[n % len(games)] + f"# bench {os.getpid()} {n}\n".encode()


def fill(url, count, recordings):
    games = [open(r, "rb").read() for r in recordings]

    def one(n):
        status, answer = request(url, "POST", "/api/games", distinct(games, n))
        assert status == 202, (status, answer[:200])

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        list(pool.map(one, range(count)))


def queue_length(url):
    status, answer = request(url, "GET", "/metrics")
    for line in answer.decode().splitlines():
        if line.startswith("pelkaronde_hall_queue_length "):
            return int(line.split()[1])
    return -1


def drain(urls):
    begun = time.monotonic()
    while True:
        try:
            if all(queue_length(u) == 0 for u in urls):
                break
        except OSError:
            pass
        time.sleep(0.05)
    print(f"{time.monotonic() - begun:.2f}")


def steady(url, rate, seconds, ids, recordings):
    games = [open(r, "rb").read() for r in recordings]
    taken, away, other = [], 0, 0
    begun = time.monotonic()
    n = 0
    while time.monotonic() - begun < seconds:
        time.sleep(max(0.0, begun + n / rate - time.monotonic()))
        try:
            status, answer = request(url, "POST", "/api/games", distinct(games, n))
        except OSError:
            status = 0
        if status == 202:
            taken.append(json.loads(answer)["id"])
        elif status == 503:
            away += 1
        else:
            other += 1
        n += 1
    with open(ids, "w") as out:
        out.write("\n".join(taken) + "\n")
    print(f"  {len(taken)} games taken, {away} turned away with 503 while the store was away,"
          f" {other} other answers")


def lost(url, ids):
    missing = 0
    for gid in open(ids).read().split():
        status, answer = request(url, "GET", f"/api/games/{gid}")
        if status != 200 or json.loads(answer)["state"] not in ("board", "refused"):
            missing += 1
    print(missing)


def lookups(url, requests):
    status, answer = request(url, "GET", "/api/board?per=50")
    pages = json.loads(answer)["pages"]
    times = {"board": [], "game": []}
    ids = []
    for _ in range(requests):
        begun = time.perf_counter()
        page = random.randrange(1, pages + 1)
        status, answer = request(url, "GET", f"/api/board?per=50&page={page}")
        times["board"].append(time.perf_counter() - begun)
        assert status == 200, status
        ids += [e["id"] for e in json.loads(answer)["entries"]]
    for _ in range(requests):
        begun = time.perf_counter()
        status, _ = request(url, "GET", f"/api/games/{random.choice(ids)}")
        times["game"].append(time.perf_counter() - begun)
        assert status == 200, status
    for kind, values in times.items():
        print(f"{kind} {percentile(values, 50) * 1000:.2f} {percentile(values, 99) * 1000:.2f}")


def processor_times():
    # The machine's processor time so far, and of it the idle (waiting on
    # nothing or on the disk), from the first line of /proc/stat.
    fields = [int(f) for f in open("/proc/stat").readline().split()[1:]]
    return sum(fields), fields[3] + fields[4]


def flood(urls, seconds, connections, recordings):
    games = [open(r, "rb").read() for r in recordings]
    numbers = iter(range(1 << 62))
    lock = threading.Lock()
    answers = {}
    total, idle = processor_times()
    begun = time.monotonic()

    def one():
        while time.monotonic() - begun < seconds:
            with lock:
                n = next(numbers)
            # The hall counts each address's games waiting and takes them one
            # at a time: one address sending them all would measure that.
            source = f"127.1.{(n >> 8) & 255}.{n & 255}"
            try:
                status, _ = request(urls[n % len(urls)], "POST", "/api/games", distinct(games, n),
                                    source)
            except OSError:
                status = 0
            with lock:
                answers[status] = answers.get(status, 0) + 1

    with concurrent.futures.ThreadPoolExecutor(max_workers=connections) as pool:
        for f in [pool.submit(one) for _ in range(connections)]:
            f.result()
    took = time.monotonic() - begun
    total_after, idle_after = processor_times()
    idle_share = 100 * (idle_after - idle) / (total_after - total)
    other = ", ".join(f"{n} answered {s}" for s, n in sorted(answers.items()) if s != 202)
    print(f"{answers.get(202, 0) / took:.1f} {idle_share:.0f} {other or 'none other'}")


def main():
    what = sys.argv[1]
    if what == "verify":
        verify(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif what == "sends":
        sends(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5:])
    elif what == "seed":
        seed(sys.argv[2], int(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else None)
    elif what == "board":
        board(sys.argv[2], int(sys.argv[3]))
    elif what == "fill":
        fill(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif what == "drain":
        drain(sys.argv[2:])
    elif what == "steady":
        steady(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5], sys.argv[6:])
    elif what == "lost":
        lost(sys.argv[2], sys.argv[3])
    elif what == "lookups":
        lookups(sys.argv[2], int(sys.argv[3]))
    elif what == "flood":
        flood(sys.argv[2].split(","), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])


if __name__ == "__main__":
    main()
