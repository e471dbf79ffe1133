/*
 * Serves registered handlers from a background thread and records each request they receive, with
 * a mutex guarding the record because the test reads it from another thread.
 */
#include "support/gateway_standin.hpp"

namespace vessra::test {

// Bound at once (the port is known and connections wait in the backlog); served from start().
GatewayStandIn::GatewayStandIn() { port_ = server_.bind_to_any_port("127.0.0.1"); }

void GatewayStandIn::start() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

GatewayStandIn::~GatewayStandIn() {
  server_.stop();
  // A thread never started is not joinable, and joining it would throw.
  if (thread_.joinable()) thread_.join();
}

void GatewayStandIn::keep(const httplib::Request& req) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.push_back({req.method, req.path, req.body, req.headers});
}

void GatewayStandIn::on(const std::string& method, const std::string& path, Handler handler) {
  auto wrapped = [this, handler](const httplib::Request& req, httplib::Response& res) {
    // Recorded first, so the request is kept even if the handler throws.
    keep(req);
    handler(req, res);
  };
  if (method == "GET") server_.Get(path, wrapped);
  else server_.Post(path, wrapped);
}

std::vector<GatewayStandIn::Seen> GatewayStandIn::seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

}  // namespace vessra::test
