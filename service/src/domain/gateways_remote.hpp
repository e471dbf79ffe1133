#pragma once
// Requests this service makes to a payment gateway (confirming a notification, asking a
// payment's status). A thin adapter over libcurl: bounded time, bounded reply, no redirects.
#include <string>
#include <utility>
#include <vector>

namespace vessra::gateways::remote {

struct Reply {
  long status = 0;  // 0: no answer (unreachable, timed out)
  std::string body;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// POST (or GET when `method` says so) `body` to `url`. Never throws: a failure is status 0.
Reply send(const std::string& method, const std::string& url, const std::string& body, const Headers& headers);

}  // namespace vessra::gateways::remote
