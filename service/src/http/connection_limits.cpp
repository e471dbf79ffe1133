#include "http/connection_limits.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vessra {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr int kStopCheckMs = 100;  // how often an idle connection looks whether the server stops

// Set while a connection is served on this worker thread; closeAfterReply() raises it.
thread_local bool* closeRequested = nullptr;
// How long the closing connection swallows what the client still sends.
thread_local int lingerMs = 2000;

bool waitFor(int fd, short events, int timeoutMs) {
  if (timeoutMs <= 0) return false;
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  return r > 0;
}

void describe(const sockaddr_storage& addr, std::string& ip, int& port) {
  char buf[INET6_ADDRSTRLEN] = {};
  port = 0;
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) ::inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], buf, sizeof buf);
    else ::inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
    port = ntohs(a->sin6_port);
  }
  ip = buf;
}

void endpoint(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (r != 0) addr.ss_family = AF_UNSPEC;
  describe(addr, ip, port);
}

// A buffered socket stream whose reads of a request head share one deadline and one size
// bound; body reads wait at most the read timeout each.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, const ConnectionLimits& limits) : fd_(fd), limits_(limits) {
    endpoint(fd, true, remoteIp_, remotePort_);
    endpoint(fd, false, localIp_, localPort_);
  }

  void startHead(Clock::time_point deadline) {
    headDeadline_ = deadline;
    inHead_ = true;
    headBytes_ = 0;
  }
  // The body (if any) follows: it has its grace period, then must keep up the minimum rate.
  void endHead() {
    inHead_ = false;
    bodyStart_ = Clock::now();
    bodyBytes_ = 0;
  }
  bool buffered() const { return off_ < size_; }

  bool is_readable() const override { return buffered() || waitFor(fd_, POLLIN, readWaitMs()); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, limits_.writeSeconds * 1000); }

  ssize_t read(char* ptr, size_t size) override {
    if (!buffered()) {
      if (!waitFor(fd_, POLLIN, readWaitMs())) return -1;
      ssize_t n;
      do n = ::recv(fd_, buf_.data(), buf_.size(), 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      off_ = 0;
      size_ = static_cast<std::size_t>(n);
    }
    std::size_t n = std::min(size, size_ - off_);
    if (inHead_) {
      headBytes_ += n;
      if (headBytes_ > kMaxHeadBytes) return -1;
    } else {
      bodyBytes_ += n;
    }
    std::memcpy(ptr, buf_.data() + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    std::size_t sent = 0;
    while (sent < size) {
      // The socket's send timeout (set when serving starts) bounds each wait here.
      ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      sent += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return fd_; }

 private:
  int readWaitMs() const {
    int wait = limits_.readSeconds * 1000;
    // A body's deadline moves on with every byte that arrives, at the minimum rate: a body
    // trickling in slower than that ends when it falls behind, however steady it is.
    auto deadline = inHead_ ? headDeadline_
                            : bodyStart_ + std::chrono::seconds(limits_.bodyGraceSeconds) +
                                  std::chrono::milliseconds(static_cast<long long>(
                                      bodyBytes_ * 1000 / static_cast<std::size_t>(limits_.bodyMinBytesPerSecond)));
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::min<long long>(wait, left));
  }

  int fd_;
  const ConnectionLimits& limits_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0, localPort_ = 0;
  std::array<char, 16 * 1024> buf_{};
  std::size_t off_ = 0, size_ = 0;
  bool inHead_ = false;
  Clock::time_point headDeadline_;
  std::size_t headBytes_ = 0;
  Clock::time_point bodyStart_;
  std::size_t bodyBytes_ = 0;
};

// Lets the client read a reply sent before its body was read: stop sending, then swallow
// what is still arriving for a moment, so closing does not reset the connection under it.
void lingeringClose(int fd, int forMs) {
  ::shutdown(fd, SHUT_WR);
  std::array<char, 16 * 1024> sink{};
  auto until = Clock::now() + std::chrono::milliseconds(forMs);
  std::size_t drained = 0;
  while (drained < 64 * 1024 * 1024) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (!waitFor(fd, POLLIN, static_cast<int>(left))) break;
    ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
}

const std::string& tooManyConnectionsReply() {
  static const std::string reply = [] {
    std::string body =
        R"({"success":false,"message":"Too many connections from this address.","data":null,"errors":null})";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 5\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  return reply;
}

}  // namespace

void LimitedServer::closeAfterReply(httplib::Response& res) {
  res.set_header("Connection", "close");
  if (closeRequested) *closeRequested = true;
}

void LimitedServer::closeSoonAfterReply(httplib::Response& res) {
  closeAfterReply(res);
  lingerMs = 100;
}

bool LimitedServer::admit(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  int& count = open_[address];
  if (count >= limits_.perAddress) return false;
  ++count;
  return true;
}

void LimitedServer::release(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = open_.find(address);
  if (it != open_.end() && --it->second <= 0) open_.erase(it);
}

bool LimitedServer::admitBody(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  int& count = bodies_[address];
  if (bodiesInFlight_ >= limits_.bodiesInFlight || count >= limits_.bodiesPerAddress) {
    if (count == 0) bodies_.erase(address);
    return false;
  }
  ++count;
  ++bodiesInFlight_;
  return true;
}

void LimitedServer::releaseBody(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  --bodiesInFlight_;
  auto it = bodies_.find(address);
  if (it != bodies_.end() && --it->second <= 0) bodies_.erase(it);
}

bool LimitedServer::waitForRequest(socket_t sock, int timeoutMs) const {
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (svr_sock_ != INVALID_SOCKET) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{sock, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kStopCheckMs)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

bool LimitedServer::process_and_close_socket(socket_t sock) {
  std::string address;
  int port = 0;
  endpoint(sock, true, address, port);
  if (admit(address)) {
    serve(sock);
    release(address);
  } else {
    const auto& reply = tooManyConnectionsReply();
    ::send(sock, reply.data(), reply.size(), MSG_NOSIGNAL);
    // Swallow what has arrived so closing sends the reply rather than a reset, but never
    // wait for more: this address already holds its share of the workers.
    std::array<char, 4096> sink{};
    while (::recv(sock, sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

void LimitedServer::serve(socket_t sock) {
  timeval sendTimeout{limits_.writeSeconds, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

  ConnectionStream strm(sock, limits_);
  bool closeNow = false;
  closeRequested = &closeNow;
  lingerMs = 2000;
  // The first request's head is due within the head deadline of the connection's opening;
  // later ones within the deadline of their first byte, after an idle wait.
  auto headDeadline = Clock::now() + std::chrono::seconds(limits_.headSeconds);
  for (int served = 0; served < limits_.requestsPerConnection; ++served) {
    if (served > 0) {
      if (!strm.buffered() && !waitForRequest(sock, limits_.idleSeconds * 1000)) break;
      headDeadline = Clock::now() + std::chrono::seconds(limits_.headSeconds);
    } else if (!waitForRequest(sock, limits_.headSeconds * 1000)) {
      break;
    }
    strm.startHead(headDeadline);
    bool headRead = false, clientCloses = false;
    bool last = served + 1 == limits_.requestsPerConnection;
    bool ok = process_request(strm, last, clientCloses, [&](httplib::Request&) {
      strm.endHead();
      headRead = true;
    });
    // A head that did not arrive whole in time (or at all) ends the connection.
    if (!ok || !headRead || clientCloses || closeNow) break;
  }
  closeRequested = nullptr;
  if (closeNow) lingeringClose(sock, lingerMs);
}

}  // namespace vessra
