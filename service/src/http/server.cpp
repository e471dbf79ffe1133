#include "http/server.hpp"

#include "store/soci.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "app.hpp"
#include "domain/accounts.hpp"
#include "http/request.hpp"
#include "security/html_sanitizer.hpp"
#include "security/permissions.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

const std::string kApiPrefix = "/business-api";
// Each multipart part costs this much besides its bytes, so a body of many empty parts is
// bounded like any other.
constexpr std::size_t kPartOverhead = 1024;

bool isApiPath(const std::string& path) {
  return path.compare(0, kApiPrefix.size(), kApiPrefix) == 0 &&
         (path.size() == kApiPrefix.size() || path[kApiPrefix.size()] == '/');
}

bool originAllowed(const App& app, const std::string& origin) {
  return !origin.empty() && std::find(app.config.corsOrigins.begin(), app.config.corsOrigins.end(), origin) !=
                                app.config.corsOrigins.end();
}

std::string defaultMessage(int status) {
  switch (status) {
    case 400: return "Bad request.";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return bodyTooLargeMessage();
    case 414: return "The request address is too long.";
    default: return status >= 500 ? "Server error" : "Request failed";
  }
}

// Tells a duplicate by the message text: SQLite writes "UNIQUE constraint failed", PostgreSQL
// "duplicate key value". dispatch turns a match into a 409 instead of a 500.
bool isUniqueViolation(const std::string& what) {
  return what.find("UNIQUE constraint") != std::string::npos || what.find("duplicate key") != std::string::npos;
}

// The name in a Host header, lower case and without its port ("[::1]" keeps its brackets);
// empty when the header is malformed.
std::string hostName(const std::string& header) {
  std::string host = lower(header);
  std::string name;
  std::string rest;
  if (!host.empty() && host[0] == '[') {
    auto close = host.find(']');
    if (close == std::string::npos) return "";
    name = host.substr(0, close + 1);
    rest = host.substr(close + 1);
  } else {
    // "example.com:8080" splits into "example.com" and ":8080". Without a colon, substr(0, npos)
    // takes the whole text. A bare "::1" gives an empty name and the rest "::1", which the check
    // below rejects.
    auto colon = host.find(':');
    name = host.substr(0, colon);
    rest = colon == std::string::npos ? "" : host.substr(colon);
  }
  // What follows the name must be a colon and at most five digits, hence 6 characters; a colon
  // with no digits passes. "[::1]x" fails on its first character after the bracket.
  if (!rest.empty() && (rest[0] != ':' || rest.size() > 6 ||
                        !std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); })))
    return "";
  return name;
}

std::string bracketed(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

enum class BodyRead { Complete, TooLarge, Failed };

// Reads the (decoded) body into `req` as cpp-httplib would, but counts every byte as it
// arrives and stops at the bound, however the body is framed or compressed.
BodyRead readBody(httplib::Request& req, const httplib::ContentReader& reader) {
  std::size_t total = 0;
  bool tooLarge = false;
  // Runs before the bytes are stored, so the chunk that crosses the bound is never kept. Returning
  // false makes the reader stop, and `tooLarge` records why.
  auto take = [&](std::size_t n) {
    total += n;
    tooLarge = total > kMaxBodyBytes;
    return !tooLarge;
  };
  bool ok;
  if (req.is_multipart_form_data()) {
    // The entry that incoming data belongs to: the reader announces a part, then delivers its
    // content in chunks. The map allows equal names, so a repeated field gets its own entry, and
    // inserting does not invalidate the iterator.
    httplib::MultipartFormDataMap::iterator current;
    ok = reader(
        [&](const httplib::MultipartFormData& part) {
          if (!take(kPartOverhead + part.name.size() + part.filename.size() + part.content_type.size())) return false;
          current = req.files.emplace(part.name, part);
          return true;
        },
        [&](const char* data, std::size_t n) {
          if (!take(n)) return false;
          current->second.content.append(data, n);
          return true;
        });
  } else {
    ok = reader([&](const char* data, std::size_t n) {
      if (!take(n)) return false;
      req.body.append(data, n);
      return true;
    });
  }
  // Tested first, because stopping at the bound also makes the reader report failure.
  if (tooLarge) return BodyRead::TooLarge;
  return ok ? BodyRead::Complete : BodyRead::Failed;
}

// The policy the built front end runs under: its own scripts only (no inline script or
// handler), Google's sign-in script and frame, the font host, images from anywhere the rich
// text may name, forms to this service or (payment hand-over) any https address, and no
// framing by any page. Libraries of the front end set inline styles, so styles alone may be
// inline.
std::string contentSecurityPolicy(const Config& config) {
  std::string self = "'self'";
  if (!config.publicUrl.empty()) {
    auto scheme = config.publicUrl.find("://");
    auto slash = scheme == std::string::npos ? std::string::npos : config.publicUrl.find('/', scheme + 3);
    self += " " + config.publicUrl.substr(0, slash);
  }
  return "default-src 'self'; script-src 'self' https://accounts.google.com/gsi/client; "
         "style-src 'self' 'unsafe-inline' https://accounts.google.com/gsi/style; "
         "font-src 'self' data:; img-src 'self' data: blob: http: https:; "
         "connect-src " +
         self +
         " https://accounts.google.com/gsi/; frame-src 'self' blob: https://accounts.google.com/gsi/; "
         "worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action " +
         self +
         " https:; "
         "frame-ancestors 'none'";
}

// Listening sockets may take over a port left in TIME_WAIT, never share one that another
// process listens on (SO_REUSEPORT would split requests between two services).
void listeningSocketOptions(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void refuse(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(errorEnvelope(message).dump(), "application/json");
}

}  // namespace

// Builds the path segment by segment, then lets canonical resolve links and checks that the result
// is still under `root`. Both tests are needed: the text test stops ".." before the disk is
// touched, the second sees where a link leads. A missing file or a directory returns nullopt with
// `plain` still true.
std::optional<std::filesystem::path> webFile(const std::filesystem::path& root, const std::string& path, bool& plain) {
  namespace fs = std::filesystem;
  plain =
      !path.empty() && path[0] == '/' && path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
  fs::path relative;
  std::size_t start = 1;
  while (plain && start < path.size()) {
    auto slash = path.find('/', start);
    std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    bool last = slash == std::string::npos || slash + 1 == path.size();
    // An empty segment ("//etc/passwd") would make the rest an absolute path.
    if ((segment.empty() && !last) || segment == "." || segment == "..") plain = false;
    if (!segment.empty()) relative /= segment;
    start = slash == std::string::npos ? path.size() : slash + 1;
  }
  if (!plain || relative.empty()) return std::nullopt;
  std::error_code ec;
  fs::path file = fs::canonical(root / relative, ec);
  if (ec) return std::nullopt;
  // With root /srv/web, a link to /etc/hosts resolves to "../../etc/hosts" relative to it. The
  // comparison goes by path component, so a sibling such as /srv/web2 is caught too: it gives
  // "../web2".
  auto inside = file.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") {
    plain = false;  // a link out of the folder: refused, not answered with the boot page
    return std::nullopt;
  }
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::string staticMimeType(const std::string& path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : lower(path.substr(dot + 1));
  static const std::map<std::string, std::string> types = {{"html", "text/html; charset=utf-8"},
                                                           {"js", "text/javascript; charset=utf-8"},
                                                           {"mjs", "text/javascript; charset=utf-8"},
                                                           {"css", "text/css; charset=utf-8"},
                                                           {"json", "application/json"},
                                                           {"map", "application/json"},
                                                           {"svg", "image/svg+xml"},
                                                           {"png", "image/png"},
                                                           {"jpg", "image/jpeg"},
                                                           {"jpeg", "image/jpeg"},
                                                           {"gif", "image/gif"},
                                                           {"webp", "image/webp"},
                                                           {"ico", "image/x-icon"},
                                                           {"woff2", "font/woff2"},
                                                           {"woff", "font/woff"},
                                                           {"ttf", "font/ttf"},
                                                           {"txt", "text/plain; charset=utf-8"},
                                                           {"webmanifest", "application/manifest+json"},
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
        if (req.has_param("portfolio_id")) {
          ctx.params["portfolio"] = req.get_param_value("portfolio_id");
        } else if (route.resolvePortfolio) {
          // Only the caller's own portfolios are searched: another business's record is "not found".
          auto found =
              app.store->read([&](soci::session& sql) { return route.resolvePortfolio(sql, ctx.userId, ctx.params); });
          if (found.empty()) throw notFound("Not found");
          if (found.size() > 1)
            throw invalidField("portfolio_id",
                               "The record is in more than one of your businesses: name the portfolio_id.");
          ctx.params["portfolio"] = std::to_string(found.front());
        } else {
          throw invalidField("portfolio_id", "The portfolio id field is required.");
        }
      }
      std::int64_t portfolioId = ctx.idParam("portfolio");
      auto decision = app.store->read(
          [&](soci::session& sql) { return permissions::check(sql, portfolioId, ctx.userId, route.permission); });
      // Not a member: the same answer as for a portfolio that does not exist.
      if (!decision.member) throw notFound("Portfolio not found");
      if (!decision.allowed) throw insufficientPermissions(route.permission);
      if (decision.role == "owner" && app.store->read([&](soci::session& sql) {
            return permissions::ownerLacksRequiredTwoFactor(sql, portfolioId, ctx.userId);
          }))
        throw permissions::twoFactorSetupRequired();
      ctx.portfolioId = portfolioId;
      ctx.memberRole = decision.role;
    }
    ctx.checkText();
    route.handler(ctx);
  } catch (const ApiError& e) {
    ctx.reply(e.status, errorEnvelope(e.what(), e.errors));
  } catch (const soci::soci_error& e) {
    if (isUniqueViolation(e.what())) {
      ctx.reply(409, errorEnvelope("The record already exists."));
    } else {
      std::cerr << "vessra-service: database error on " << req.method << " " << req.path << ": "
                << databaseErrorForLog(e) << "\n";
      ctx.reply(500, errorEnvelope("Server error"));
    }
  } catch (const html::TooComplex& e) {
    ctx.reply(422, errorEnvelope(e.what()));
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: error on " << req.method << " " << req.path << ": " << e.what() << "\n";
    ctx.reply(500, errorEnvelope("Server error"));
  }
}

namespace {

ConnectionLimits connectionLimits(const Config& config) {
  ConnectionLimits limits;
  limits.headSeconds = config.headTimeoutSeconds;
  limits.perAddress = config.connectionsPerAddress;
  limits.requestsPerConnection = config.keepAliveRequests;
  limits.bodyMinBytesPerSecond = config.bodyMinBytesPerSecond;
  limits.bodiesInFlight = config.bodiesInFlight > 0 ? config.bodiesInFlight : std::max(1, config.threads / 4);
  return limits;
}

}  // namespace

HttpServer::HttpServer(App& app) : app_(app), server_(connectionLimits(app.config)) {
  const auto& config = app.config;
  allowedHosts_ = {"localhost", "127.0.0.1", "[::1]"};
  if (config.listenAddress != "0.0.0.0" && config.listenAddress != "::")
    allowedHosts_.push_back(lower(bracketed(config.listenAddress)));
  for (const auto& host : config.allowedHosts) allowedHosts_.push_back(lower(host));
  if (!config.publicUrl.empty()) {
    // The host of the links in e-mails (web mode behind a name).
    auto begin = config.publicUrl.find("://");
    begin = begin == std::string::npos ? 0 : begin + 3;
    auto end = config.publicUrl.find('/', begin);
    auto name = hostName(config.publicUrl.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (!name.empty()) allowedHosts_.push_back(name);
  }
  if (config.webDir) webRoot_ = std::filesystem::canonical(*config.webDir);

  contentSecurityPolicy_ = contentSecurityPolicy(config);

  auto& s = server_;
  s.set_socket_options(listeningSocketOptions);
  s.set_tcp_nodelay(true);  // without it small replies wait for the peer's delayed ACK
  int threads = config.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_payload_max_length(kMaxBodyBytes);
  // Shown in the replies' Keep-Alive header; the connection loop enforces them.
  s.set_keep_alive_max_count(static_cast<std::size_t>(config.keepAliveRequests));
  s.set_keep_alive_timeout(ConnectionLimits{}.idleSeconds);
  s.set_read_timeout(30, 0);
  s.set_write_timeout(30, 0);

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    bool bodyRead = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                    (req.method == "DELETE" && req.has_header("Content-Length"));
    bool hasBody = req.has_header("Transfer-Encoding") || req.get_header_value<std::uint64_t>("Content-Length") > 0;
    if (hasBody && !bodyRead) LimitedServer::closeAfterReply(res);  // nobody reads it
    if (!hostAllowed(req)) {
      LimitedServer::closeAfterReply(res);
      refuse(res, req.has_header("Host") ? 421 : 400, "The Host header does not name this service.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.get_header_value<std::uint64_t>("Content-Length") > kMaxBodyBytes) {
      LimitedServer::closeAfterReply(res);
      refuse(res, 413, bodyTooLargeMessage());
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    auto origin = req.get_header_value("Origin");
    if (originAllowed(app_, origin)) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    // On every reply: the app, the pages opened from links with tokens in their address
    // (reset, invitation, signing, public documents) and the API alike.
    res.set_header("Content-Security-Policy", contentSecurityPolicy_);
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(errorEnvelope(defaultMessage(res.status)).dump(), "application/json");
  });
  s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::cerr << "vessra-service: error on " << req.path << ": " << errorForLog(e) << "\n";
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
  // Requests that may carry a body read it here, counted against the bound, on every path:
  // a path nobody handles must not have its body read unbounded by cpp-httplib either.
  auto withBody = [this, handle](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
    if (!isApiPath(req.path)) {
      LimitedServer::closeAfterReply(res);
      refuse(res, 404, "Not found");
      return;
    }
    // Bodies still arriving hold a worker each: only so many at once, so that slow uploads
    // cannot take every worker from everyone else.
    bool hasBody = req.has_header("Transfer-Encoding") || req.get_header_value<std::uint64_t>("Content-Length") > 0;
    if (hasBody && !server_.admitBody(req.remote_addr)) {
      LimitedServer::closeSoonAfterReply(res);
      res.set_header("Retry-After", "5");
      refuse(res, 503, "The service is receiving too many uploads at once. Please try again in a few seconds.");
      return;
    }
    BodyRead read;
    httplib::Request full = req;
    {
      std::unique_ptr<LimitedServer, std::function<void(LimitedServer*)>> slot(
          hasBody ? &server_ : nullptr, [&](LimitedServer* server) { server->releaseBody(req.remote_addr); });
      read = readBody(full, reader);
    }
    switch (read) {
      case BodyRead::Complete: return handle(full, res);
      case BodyRead::TooLarge: LimitedServer::closeAfterReply(res); return refuse(res, 413, bodyTooLargeMessage());
      case BodyRead::Failed:
        LimitedServer::closeAfterReply(res);
        return refuse(res, res.status >= 400 ? res.status : 400, "The request body could not be read.");
    }
  };
  const std::string anyPath = R"([\s\S]*)";
  s.Get(api, handle);
  s.Post(anyPath, withBody);
  s.Put(anyPath, withBody);
  s.Patch(anyPath, withBody);
  s.Delete(anyPath, withBody);
  s.Options(api, [this](const httplib::Request& req, httplib::Response& res) {
    res.status = 204;
    if (originAllowed(app_, req.get_header_value("Origin"))) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
      res.set_header("Access-Control-Max-Age", "600");
    }
  });
  if (webRoot_) s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serveWeb(req, res); });
}

bool HttpServer::hostAllowed(const httplib::Request& req) const {
  if (!req.has_header("Host")) return false;
  auto name = hostName(req.get_header_value("Host"));
  if (name.empty()) return false;
  // The address this connection arrived on, as a literal: a rebinding page sends its own
  // name, never an address, so this is the machine's own however it is reached.
  if (!req.local_addr.empty() && name == lower(bracketed(req.local_addr))) return true;
  return std::find(allowedHosts_.begin(), allowedHosts_.end(), name) != allowedHosts_.end();
}

void HttpServer::serveWeb(const httplib::Request& req, httplib::Response& res) {
  const std::string& p = req.path;
  bool plain = false;
  auto file = webFile(*webRoot_, p, plain);
  if (!file) {
    // Built assets that are missing are real 404s; every other plain path is a route of
    // the single-page app, answered with the boot page.
    if (!plain || p.rfind("/assets/", 0) == 0) {
      res.status = 404;
      return;
    }
    // "/orders/7" names no file, so it gets index.html and the front end works out the route.
    file = webFile(*webRoot_, "/index.html", plain);
    if (!file) {
      res.status = 404;
      return;
    }
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    res.status = 404;
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // Taken from the request path, so the boot page is never marked as an asset. Assets are cached
  // for 365 * 86400 = 31536000 seconds without asking again, so changed content needs a new name;
  // everything else is revalidated on each use.
  bool hashed = p.rfind("/assets/", 0) == 0;
  res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
  res.set_content(ss.str(), staticMimeType(file->string()));
}

// With port 0 the system picks a free port, and its number is returned.
int HttpServer::bind(const std::string& host, int port) {
  if (port == 0) return server_.bind_to_any_port(host);
  return server_.bind_to_port(host, port) ? port : -1;
}

bool HttpServer::listen() { return server_.listen_after_bind(); }

}  // namespace vessra
