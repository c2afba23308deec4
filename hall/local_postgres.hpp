// For the hall's tests: a PostgreSQL server of a test's own, made with
// initdb in a new folder and reached on a Unix socket there, stopped and
// removed at its end. As root, it runs as `nobody` (PostgreSQL refuses to
// run as root). Without PostgreSQL installed it does not start and says
// why: the test skips.
#pragma once

#include <string>

namespace hall {

class LocalPostgres {
 public:
  LocalPostgres();
  ~LocalPostgres();
  LocalPostgres(const LocalPostgres&) = delete;
  LocalPostgres& operator=(const LocalPostgres&) = delete;

  // "" when it runs, else why not.
  const std::string& missing() const { return missing_; }
  // Makes a new database: its URL.
  std::string database(const std::string& name);
  // Stops the server (as an administrator does: fast, connections cut) and
  // starts it again on the same folder. True when done.
  bool stop();
  bool start();

 private:
  bool run(const std::string& command);

  std::string missing_;
  std::string bin_;     // the folder of initdb and pg_ctl
  std::string dir_;     // the server's folder: data, socket and log
  std::string asUser_;  // the command's words that run it as another user
  bool running_ = false;
};

}  // namespace hall
