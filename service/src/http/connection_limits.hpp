#pragma once
// The per-connection loop of the HTTP server, kept here rather than in cpp-httplib so that
// slow or greedy clients cannot hold every worker: a deadline for the whole request head
// (not only for each read), a bound on its size, a cap on concurrent connections from one
// client address, a cap on keep-alive requests per connection, a minimum average rate for
// request bodies, and a cap on bodies being received at once (overall and per address).
#include <httplib.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace vessra {

struct ConnectionLimits {
  int headSeconds = 10;              // request line and headers must arrive within this
  int perAddress = 32;               // concurrent connections from one client address
  int requestsPerConnection = 1000;  // keep-alive requests, then the connection is closed
  int idleSeconds = 5;               // wait for the next request on a kept-alive connection
  int readSeconds = 30;              // each read of a body
  int writeSeconds = 30;             // each write of a reply
  int bodyGraceSeconds = 10;         // a body may take this long before its rate counts
  int bodyMinBytesPerSecond = 8192;  // then it must average this rate, or the connection ends
  int bodiesInFlight = 16;           // bodies received at once, from everyone
  int bodiesPerAddress = 8;          // ... and from one client address (a browser opens at most 6)
};

class LimitedServer : public httplib::Server {
 public:
  explicit LimitedServer(ConnectionLimits limits) : limits_(limits) {}

  // Ends the current connection once its reply is written; for replies sent while (part of)
  // the request body is still unread, which would otherwise be taken for the next request.
  static void closeAfterReply(httplib::Response& res);
  // The same for a refusal under load: the worker swallows the client's bytes only briefly.
  static void closeSoonAfterReply(httplib::Response& res);

  // A slot for receiving one request body from `address`; false when all are taken (the
  // caller refuses the request). Every admitted body is released with releaseBody().
  bool admitBody(const std::string& address);
  void releaseBody(const std::string& address);

 private:
  bool process_and_close_socket(socket_t sock) override;
  void serve(socket_t sock);
  bool admit(const std::string& address);
  void release(const std::string& address);
  bool waitForRequest(socket_t sock, int timeoutMs) const;

  ConnectionLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> open_;    // connections per client address
  std::unordered_map<std::string, int> bodies_;  // bodies being received per client address
  int bodiesInFlight_ = 0;
};

}  // namespace vessra
