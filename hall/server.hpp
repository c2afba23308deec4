// The hall of fame's server: it takes games over HTTP, has each verified in
// a process of its own (by its own verifiers, or by `verify` processes on
// the same store), and serves the board, the films and the game's page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "hall/judge_process.hpp"

namespace hall {

struct HallSettings {
  std::string store;              // the SQLite file or PostgreSQL URL
  std::filesystem::path site;     // the game's page, served at /play/ ("" for none)
  std::filesystem::path program;  // this program, run as `judge`
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  JudgeLimits limits;
  int verifiers = 2;                // games verified at once (0: by others)
  int leaseSeconds = 30;            // a claim's length, renewed as it runs
  std::size_t mostBytes = 4 << 20;  // the largest recording taken
  int sendsPerMinute = 30;          // each address's rate ...
  int sendsAtOnce = 10;             // ... and burst
  int queueShare = 20;              // each address's games waiting at most
  int connectionsPerAddress = 8;    // open at once
  int requestSeconds = 20;          // to send a whole request
};

class Hall {
 public:
  // Opens the store (telling on `told` what it had to set aside). Throws
  // StoreError.
  Hall(const HallSettings& settings, const std::function<void(const std::string&)>& told);
  ~Hall();
  Hall(const Hall&) = delete;
  Hall& operator=(const Hall&) = delete;

  // Binds the listening address: the port bound, or throws
  // std::runtime_error.
  int bind();
  // Serves until stop(); verifiers run meanwhile.
  void serve();
  void stop();

 private:
  struct Inside;
  std::unique_ptr<Inside> inside_;
};

}  // namespace hall
