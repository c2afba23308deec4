// An HTTP server whose every connection is bounded: one request a
// connection, the whole request (head and body) read within a time and a
// byte count, and a few connections open at once from each address. A slow
// or endless sender ties up one of the server's threads for that time at
// most, and only its own share of them.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace hall {

struct ConnectionBounds {
  int seconds = 20;           // to send the whole request
  std::size_t mostBytes = 0;  // head and body together
  int perAddress = 8;         // open at once from one address
};

class BoundedServer : public httplib::Server {
 public:
  explicit BoundedServer(const ConnectionBounds& bounds);

  // The connections being read or answered now.
  int connectionsOpen();

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionBounds bounds_;
  std::mutex mutex_;
  std::map<std::string, int> open_;  // connections open, by address
};

}  // namespace hall
