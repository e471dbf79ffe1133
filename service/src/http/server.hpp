#pragma once
// The HTTP front: cpp-httplib with a few coarse regex routes that hand every API request to
// our route table (dispatch), CORS for the allowed origins, uploads served by the public
// route, and in web mode the built front end with the boot-page fallback. Before any of
// that: the Host header must name this machine, and every body is read within one bound.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "http/connection_limits.hpp"

namespace vessra {

struct App;

class HttpServer {
 public:
  explicit HttpServer(App& app);
  // Binds; returns the bound port (useful with port 0), or -1.
  int bind(const std::string& host, int port);
  bool listen();  // blocks until stop()
  void stop() { server_.stop(); }

 private:
  void serveWeb(const httplib::Request& req, httplib::Response& res);
  bool hostAllowed(const httplib::Request& req) const;
  App& app_;
  LimitedServer server_;
  std::vector<std::string> allowedHosts_;         // lower case, without port; IPv6 in brackets
  std::optional<std::filesystem::path> webRoot_;  // canonical
  std::string contentSecurityPolicy_;
};

// Runs one API request through the route table: match, authenticate, check the portfolio
// permission, call the handler, and turn every failure into an envelope.
void dispatch(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res);

// The file a web-mode request path names under `root` (canonical), or nullopt when the path
// is not a plain relative one ("//x", "..", ".", backslashes) or leads outside the folder,
// links included. `plain` tells which: only plain paths fall back to the boot page.
std::optional<std::filesystem::path> webFile(const std::filesystem::path& root, const std::string& path, bool& plain);

// MIME type by file extension for the web mode's static files.
std::string staticMimeType(const std::string& path);

}  // namespace vessra
