#pragma once
// The HTTP front: cpp-httplib with a few coarse regex routes that hand every API request to
// our route table (dispatch), CORS for the allowed origins, uploads served by the public
// route, and in web mode the built front end with the boot-page fallback.
#include <httplib.h>

#include <string>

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
  App& app_;
  httplib::Server server_;
};

// Runs one API request through the route table: match, authenticate, check the portfolio
// permission, call the handler, and turn every failure into an envelope.
void dispatch(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res);

// MIME type by file extension for the web mode's static files.
std::string staticMimeType(const std::string& path);

}  // namespace vessra
