#include "http/server.hpp"

#include "store/soci.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app.hpp"
#include "domain/accounts.hpp"
#include "http/request.hpp"
#include "security/permissions.hpp"

namespace vessra {
namespace {

const std::string kApiPrefix = "/business-api";
constexpr std::size_t kMaxPayload = 7 * 1024 * 1024;  // a 5 MiB image plus the multipart around it

bool originAllowed(const App& app, const std::string& origin) {
  return !origin.empty() &&
         std::find(app.config.corsOrigins.begin(), app.config.corsOrigins.end(), origin) != app.config.corsOrigins.end();
}

std::string defaultMessage(int status) {
  switch (status) {
    case 400: return "Bad request.";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "The request body is too large.";
    case 414: return "The request address is too long.";
    default: return status >= 500 ? "Server error" : "Request failed";
  }
}

bool isUniqueViolation(const std::string& what) {
  return what.find("UNIQUE constraint") != std::string::npos || what.find("duplicate key") != std::string::npos;
}

}  // namespace

std::string staticMimeType(const std::string& path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : lower(path.substr(dot + 1));
  static const std::map<std::string, std::string> types = {
      {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},        {"map", "application/json"},
      {"svg", "image/svg+xml"},            {"png", "image/png"},
      {"jpg", "image/jpeg"},               {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},                {"webp", "image/webp"},
      {"ico", "image/x-icon"},             {"woff2", "font/woff2"},
      {"woff", "font/woff"},               {"ttf", "font/ttf"},
      {"txt", "text/plain; charset=utf-8"}, {"webmanifest", "application/manifest+json"},
      {"wasm", "application/wasm"}};
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

void dispatch(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res) {
  RequestContext ctx(app, req, res);
  try {
    auto match = app.routes.match(req.method, path);
    if (!match.route) {
      if (match.pathKnown) throw ApiError(405, "Method not allowed");
      throw notFound("Not found");
    }
    const Route& route = *match.route;
    ctx.params = std::move(match.params);
    if (route.access != Access::Public) ctx.userId = accounts::authenticate(app, req.get_header_value("Authorization"));
    if (route.access == Access::Portfolio) {
      auto it = ctx.params.find("portfolio");
      if (it == ctx.params.end()) {
        if (!req.has_param("portfolio_id")) throw invalidField("portfolio_id", "The portfolio id field is required.");
        ctx.params["portfolio"] = req.get_param_value("portfolio_id");
      }
      std::int64_t portfolioId = ctx.idParam("portfolio");
      auto decision = app.store->read(
          [&](soci::session& sql) { return permissions::check(sql, portfolioId, ctx.userId, route.permission); });
      // Not a member: the same answer as for a portfolio that does not exist.
      if (!decision.member) throw notFound("Portfolio not found");
      if (!decision.allowed) throw insufficientPermissions(route.permission);
      ctx.portfolioId = portfolioId;
      ctx.memberRole = decision.role;
    }
    route.handler(ctx);
  } catch (const ApiError& e) {
    ctx.reply(e.status, errorEnvelope(e.what(), e.errors));
  } catch (const soci::soci_error& e) {
    if (isUniqueViolation(e.what())) {
      ctx.reply(409, errorEnvelope("The record already exists."));
    } else {
      std::cerr << "vessra-service: database error on " << req.method << " " << req.path << ": " << e.what() << "\n";
      ctx.reply(500, errorEnvelope("Server error"));
    }
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: error on " << req.method << " " << req.path << ": " << e.what() << "\n";
    ctx.reply(500, errorEnvelope("Server error"));
  }
}

HttpServer::HttpServer(App& app) : app_(app) {
  auto& s = server_;
  s.set_tcp_nodelay(true);  // without it small replies wait for the peer's delayed ACK
  int threads = app.config.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_keep_alive_max_count(10000);
  s.set_payload_max_length(kMaxPayload);
  s.set_read_timeout(30, 0);
  s.set_write_timeout(30, 0);

  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    auto origin = req.get_header_value("Origin");
    if (originAllowed(app_, origin)) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    res.set_header("X-Content-Type-Options", "nosniff");
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(errorEnvelope(defaultMessage(res.status)).dump(), "application/json");
  });
  s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::cerr << "vessra-service: error on " << req.path << ": " << e.what() << "\n";
    } catch (...) {
    }
    res.status = 500;
    res.set_content(errorEnvelope("Server error").dump(), "application/json");
  });

  const std::string api = R"(/business-api(/.*)?)";
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path.substr(kApiPrefix.size());
    dispatch(app_, path.empty() ? "/" : path, req, res);
  };
  s.Get(api, handle);
  s.Post(api, handle);
  s.Put(api, handle);
  s.Patch(api, handle);
  s.Delete(api, handle);
  s.Options(api, [this](const httplib::Request& req, httplib::Response& res) {
    res.status = 204;
    if (originAllowed(app_, req.get_header_value("Origin"))) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
      res.set_header("Access-Control-Max-Age", "600");
    }
  });
  if (app.config.webDir) s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serveWeb(req, res); });
}

void HttpServer::serveWeb(const httplib::Request& req, httplib::Response& res) {
  const auto& root = *app_.config.webDir;
  const std::string& p = req.path;
  bool safe = !p.empty() && p[0] == '/' && p.find('\\') == std::string::npos && p.find('\0') == std::string::npos;
  for (const auto& seg : RouteTable::split(p)) safe = safe && seg != ".." && seg != ".";
  std::filesystem::path file;
  if (safe && p != "/") {
    auto candidate = root / p.substr(1);
    if (std::filesystem::is_regular_file(candidate)) file = candidate;
  }
  if (file.empty()) {
    // Built assets that are missing are real 404s; every other path is a route of the
    // single-page app, answered with the boot page.
    if (!safe || p.rfind("/assets/", 0) == 0) {
      res.status = 404;
      return;
    }
    file = root / "index.html";
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    res.status = 404;
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  bool hashed = p.rfind("/assets/", 0) == 0;
  res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
  res.set_content(ss.str(), staticMimeType(file.string()));
}

int HttpServer::bind(const std::string& host, int port) {
  if (port == 0) return server_.bind_to_any_port(host);
  return server_.bind_to_port(host, port) ? port : -1;
}

bool HttpServer::listen() { return server_.listen_after_bind(); }

}  // namespace vessra
