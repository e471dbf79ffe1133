#pragma once
// The one request/response layer: path parameters, the caller, the parsed body, typed field
// readers that collect per-field errors, and the envelope writers.
#include <httplib.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/api_error.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace vessra {

struct App;
using nlohmann::json;

// The bound of every request body, JSON or multipart, however it is framed or compressed:
// room for a 5 MiB image, also as base64 inside JSON (4/3 of its size), and the fields around it.
constexpr std::size_t kMaxBodyBytes = 7 * 1024 * 1024;
std::string bodyTooLargeMessage();  // names the bound
// Arrays and objects of a JSON body nest at most this deep (400 beyond).
constexpr int kMaxJsonNesting = 32;

class RequestContext {
 public:
  RequestContext(App& app_, const httplib::Request& req, httplib::Response& res_) : app(app_), http(req), res(res_) {}

  App& app;
  const httplib::Request& http;
  httplib::Response& res;
  std::map<std::string, std::string> params;  // from the route pattern
  std::int64_t userId = 0;                    // set for signed-in and portfolio routes
  std::int64_t portfolioId = 0;               // set for portfolio routes
  std::string memberRole;                     // the caller's role in that portfolio

  // A positive integer path parameter; anything else is a 404 (no such record).
  std::int64_t idParam(const std::string& name) const;
  std::string query(const std::string& name) const;

  // The JSON body as an object ({} when empty). 400 when malformed or not an object, 422
  // when its text is not UTF-8.
  const json& body();
  bool isMultipart() const { return http.is_multipart_form_data(); }
  const httplib::MultipartFormData* file(const std::string& name) const;

  // Refuses (422) path parameters, query keys and values, and multipart names, file names
  // and text parts that are not UTF-8; the JSON body is checked when it is parsed.
  void checkText() const;

  // Envelope writers.
  void ok(json data, json message = "OK", int status = 200);
  void reply(int status, const json& envelope);

 private:
  std::optional<json> body_;
};

// Envelope of a refusal.
json errorEnvelope(const std::string& message, const json& errors = nullptr);

struct TextRule {
  bool required = false;
  std::size_t maxLength = 255;
  bool multiline = false;
};

// Reads fields from a JSON object body or from a multipart form's text parts, collecting
// one message list per field; check() throws the 422 when any field failed.
class FieldReader {
 public:
  explicit FieldReader(RequestContext& ctx);

  bool has(const std::string& key) const;
  bool isNull(const std::string& key) const;  // present and JSON null
  // Trimmed text; nullopt when absent (or failed). Empty text is returned as "".
  std::optional<std::string> text(const std::string& key, TextRule rule = {});
  std::optional<std::string> email(const std::string& key, bool required);
  std::optional<std::string> oneOf(const std::string& key, std::initializer_list<const char*> allowed,
                                   bool required = false);
  std::optional<std::string> oneOf(const std::string& key, std::span<const char* const> allowed, bool required = false);
  std::optional<std::string> date(const std::string& key, bool required = false);  // YYYY-MM-DD or ""
  std::optional<std::int64_t> integer(const std::string& key, bool required = false);
  std::optional<bool> boolean(const std::string& key);
  // Passwords and tokens: not trimmed, bounded in bytes.
  std::optional<std::string> secret(const std::string& key, bool required, std::size_t maxBytes = 256);

  void fail(const std::string& key, const std::string& message);
  bool failed() const { return !errors_.empty(); }
  void check() const;

 private:
  std::optional<std::string> raw(const std::string& key, bool required, bool trim = true);
  RequestContext& ctx_;
  const json* object_ = nullptr;
  json errors_ = json::object();
};

// The client's address: the connection's peer, or, when that peer is one of the configured
// trusted proxies, the last hop of its X-Forwarded-For (the address the proxy itself saw).
// Anything else in the header may be made up by the client and is never used.
std::string clientAddress(const httplib::Request& req, const std::vector<std::string>& trustedProxies);

}  // namespace vessra
