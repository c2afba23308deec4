/*
 * Starts a throwaway PostgreSQL server for tests in a fresh folder under /tmp, reachable only
 * through a Unix socket there. When any step fails, missing_ records why. Every command goes
 * through run, which prefixes setpriv when running as root and appends output to the folder's log.
 * The destructor stops the server and removes the folder.
 */
#include "hall/local_postgres.hpp"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace hall {
namespace {

namespace fs = std::filesystem;

// initdb of the newest PostgreSQL installed the Debian way, else on PATH.
std::string binFolder() {
  // Picks the /usr/lib/postgresql subfolder holding bin/initdb whose path compares greatest as a
  // string. Otherwise it returns an empty string when initdb and pg_ctl are on PATH, or "-" when
  // neither way finds them.
  std::error_code ec;
  std::string best;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    if (fs::exists(e.path() / "bin" / "initdb", ec) && e.path().string() > best) {
      best = e.path().string();
    }
  }
  if (!best.empty()) return best + "/bin";
  return std::system("command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1") == 0
             ? std::string()
             : std::string("-");
}

}  // namespace

LocalPostgres::LocalPostgres() {
  const std::string bin = binFolder();
  if (bin == "-") {
    missing_ = "PostgreSQL is not installed (no initdb): install Debian's postgresql";
    return;
  }
  bin_ = bin.empty() ? "" : bin + "/";
  char folder[] = "/tmp/hall-pg-XXXXXX";
  if (!::mkdtemp(folder)) {
    missing_ = "no folder for PostgreSQL";
    return;
  }
  dir_ = folder;
  // As root, the folder is handed to nobody, and every command is wrapped in setpriv with nobody's
  // ids and no groups.
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::chown(folder, nobody->pw_uid, nobody->pw_gid) != 0) {
      missing_ = "PostgreSQL does not run as root, and there is no user nobody to run it as";
      return;
    }
    asUser_ = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
              " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups -- ";
  }
  // Trust authentication for user hall needs no password, and -N skips syncing to disk.
  if (!run(bin_ + "initdb -D " + dir_ + "/data -U hall -A trust -E UTF8 --locale=C -N")) {
    missing_ = "initdb failed: see " + dir_ + "/log";
    return;
  }
  if (!start()) missing_ = "PostgreSQL did not start: see " + dir_ + "/log";
}

LocalPostgres::~LocalPostgres() {
  stop();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool LocalPostgres::run(const std::string& command) {
  return std::system(("cd /tmp && " + asUser_ + command + " >>" + dir_ + "/log 2>&1").c_str()) == 0;
}

bool LocalPostgres::start() {
  // Only its socket in its folder: no port of the machine's.
  running_ =
      run(bin_ + "pg_ctl -D " + dir_ + "/data -w -t 300 -l " + dir_ + "/server.log -o \"-k " +
          dir_ + " -c listen_addresses='' -c fsync=off -c max_connections=200\" start");
  return running_;
}

bool LocalPostgres::stop() {
  if (!running_) return false;
  // running_ stays true when pg_ctl fails, so a later stop tries again.
  running_ = !run(bin_ + "pg_ctl -D " + dir_ + "/data -w -t 300 -m fast stop");
  return !running_;
}

std::string LocalPostgres::database(const std::string& name) {
  const std::string base = "postgresql://hall@/";
  // Connects to the maintenance database postgres through the socket folder. The CREATE result is
  // not checked, so the URL comes back even when the database already exists or no connection was
  // made.
  PGconn* conn = PQconnectdb((base + "postgres?host=" + dir_).c_str());
  if (PQstatus(conn) == CONNECTION_OK) {
    PQclear(PQexec(conn, ("CREATE DATABASE \"" + name + "\"").c_str()));
  }
  PQfinish(conn);
  return base + name + "?host=" + dir_;
}

}  // namespace hall
