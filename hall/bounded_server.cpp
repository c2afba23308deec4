#include "hall/bounded_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace hall {
namespace {

using Clock = std::chrono::steady_clock;

std::string addressOf(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
  }
  return text;
}

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

// The socket of one connection, read until its deadline and its byte count.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(socket_t sock, Clock::time_point deadline, std::size_t mostBytes)
      : sock_(sock), deadline_(deadline), left_(mostBytes) {}

  bool is_readable() const override { return wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }

  ssize_t read(char* ptr, std::size_t size) override {
    if (left_ == 0 || !wait(POLLIN)) return -1;
    if (size > left_) size = left_;
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) left_ -= static_cast<std::size_t>(n);
    return n;
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (!waitFor(POLLOUT, Clock::now() + std::chrono::seconds(10))) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      ip = addressOf(a);
      port = portOf(a);
    }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      ip = addressOf(a);
      port = portOf(a);
    }
  }
  socket_t socket() const override { return sock_; }

 private:
  bool wait(short events) const { return waitFor(events, deadline_); }
  bool waitFor(short events, Clock::time_point until) const {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{sock_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      return ready > 0;
    }
  }

  socket_t sock_;
  Clock::time_point deadline_;
  std::size_t left_;
};

}  // namespace

BoundedServer::BoundedServer(const ConnectionBounds& bounds) : bounds_(bounds) {
  // Threads enough for every address's share of a few addresses, so that
  // one address's connections never hold all of them.
  const std::size_t threads = std::max(32, 4 * bounds.perAddress);
  new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
}

int BoundedServer::connectionsOpen() {
  std::lock_guard lock(mutex_);
  int open = 0;
  for (const auto& [address, n] : open_) open += n;
  return open;
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  BoundedStream stream(sock, Clock::now() + std::chrono::seconds(bounds_.seconds),
                       bounds_.mostBytes);
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);
  bool admitted;
  {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    admitted = open < bounds_.perAddress;
    if (admitted) ++open;
  }
  bool ok = false;
  if (admitted) {
    bool closed = false;
    ok = process_request(stream, true, closed, nullptr);
    std::lock_guard lock(mutex_);
    if (--open_[address] == 0) open_.erase(address);
  } else {
    const std::string why = "too many connections open from this address\n";
    const std::string answer =
        "HTTP/1.1 429 Too Many Requests\r\nContent-Type: text/plain\r\nConnection: close\r\n"
        "Content-Length: " +
        std::to_string(why.size()) + "\r\n\r\n" + why;
    stream.write(answer.data(), answer.size());
  }
  // A lingering close: what the sender still sends (a body refused before
  // it was read, which may be larger than any request taken) is read and
  // dropped for a moment, so that the answer reaches it rather than a
  // reset.
  ::shutdown(sock, SHUT_WR);
  const auto until = Clock::now() + std::chrono::seconds(2);
  char drop[16384];
  for (std::size_t left = 4 * bounds_.mostBytes; left > 0;) {
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{sock, POLLIN, 0};
    if (wait <= 0 || ::poll(&p, 1, static_cast<int>(wait)) <= 0) break;
    const ssize_t n = ::recv(sock, drop, std::min(sizeof drop, left), 0);
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  ::close(sock);
  return ok;
}

}  // namespace hall
