#pragma once
// A payment gateway's server, played on 127.0.0.1 in the test process: the service's
// confirmations and status requests reach it instead of the real gateway. Each request is
// kept, and answered by the handler the test gives for its path.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vessra::test {

class GatewayStandIn {
 public:
  struct Seen {
    std::string method, path, body;
    httplib::Headers headers;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  GatewayStandIn();
  ~GatewayStandIn();
  GatewayStandIn(const GatewayStandIn&) = delete;
  GatewayStandIn& operator=(const GatewayStandIn&) = delete;

  // Answers `method` requests for `path` (a regular expression, as cpp-httplib takes it).
  // Every handler is given before start().
  void on(const std::string& method, const std::string& path, Handler handler);
  void start();
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Seen> seen() const;

 private:
  void keep(const httplib::Request& req);
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace vessra::test
