/*
 * Turns an incoming request into checked values and writes the JSON envelope back. RequestContext
 * parses the JSON body once and keeps it; a FieldReader built on that context takes either this
 * object or the multipart parts as its source, and its typed readers build on raw() to fetch a
 * value and record errors by key. A failed reader returns nullopt and lets the handler go on, so
 * check() must run after the last read and before the values are used. Problems with the body as a
 * whole throw at once instead.
 */
#include "http/request.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace vessra {
namespace {

ApiError textNotUtf8(const std::string& field) {
  // No name is given when the key itself is the bad text: quoting its bytes would make the JSON
  // error reply fail to serialize.
  if (field.empty()) return ApiError(422, "The request must be valid UTF-8 text.");
  return invalidField(field, "The " + label(field) + " field must be valid UTF-8 text.");
}

// Follows a JSON text up to the point where parsing failed and tells whether it failed on
// text that is not UTF-8 (raw bytes or an unpaired surrogate escape), and under which
// top-level key ("" when that is not known).
class BadTextFinder : public nlohmann::json_sax<json> {
 public:
  bool badText = false;
  std::string field;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return ++depth_, true; }
  // The depth drops first, so closing a nested object counts as a finished value of the level
  // around it and clears the field there.
  bool end_object() override { return --depth_, value(); }
  bool start_array(std::size_t) override { return ++depth_, true; }
  bool end_array() override { return --depth_, value(); }
  bool key(string_t& k) override {
    // Depth 1 is the top-level object. In {"a":{"b":"<bad>"}} the key b arrives at depth 2 and is
    // ignored, so the failure is reported under a.
    if (depth_ == 1) field = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    // The parser reports bad text and plain syntax errors alike as parse errors, so the message
    // wording is the only way to tell them apart.
    badText = what.find("UTF-8") != std::string::npos || what.find("surrogate") != std::string::npos;
    return false;
  }

 private:
  // A finished value at the top level: the next failure is no longer inside that key's value.
  bool value() {
    if (depth_ == 1) field.clear();
    return true;
  }
  int depth_ = 0;
};

std::optional<std::string> fieldWithBadText(const std::string& text) {
  BadTextFinder finder;
  json::sax_parse(text, &finder);
  if (!finder.badText) return std::nullopt;
  return finder.field;
}

// Whether arrays and objects in `text` nest deeper than `limit` (brackets inside strings
// do not count). Checked before parsing: no body of ours nests more than a few levels, and
// a deep one costs the parser and every walk over the result.
bool nestsDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 32, the 32nd open bracket passes and the 33rd ends the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string clientAddress(const httplib::Request& req, const std::vector<std::string>& trustedProxies) {
  if (std::find(trustedProxies.begin(), trustedProxies.end(), req.remote_addr) == trustedProxies.end())
    return req.remote_addr;
  std::string forwarded = req.get_header_value("X-Forwarded-For");
  // Several headers are one list; the proxy appends its peer to the last.
  for (std::size_t i = 1, n = req.get_header_value_count("X-Forwarded-For"); i < n; ++i)
    forwarded = req.get_header_value("X-Forwarded-For", i);
  // Only the text after the last comma counts: "a, b, c" gives "c".
  auto comma = forwarded.rfind(',');
  std::string hop = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
  auto first = hop.find_first_not_of(" \t");
  auto last = hop.find_last_not_of(" \t");
  hop = first == std::string::npos ? "" : hop.substr(first, last - first + 1);
  // Only the syntax check matters and the parsed bytes are dropped; in6_addr is large enough for
  // either family. A hop that is empty, a host name or an IPv4 address with a port fails both
  // tests, and the peer's address is used.
  in6_addr parsed{};
  if (::inet_pton(AF_INET, hop.c_str(), &parsed) == 1 || ::inet_pton(AF_INET6, hop.c_str(), &parsed) == 1) return hop;
  return req.remote_addr;
}

std::string bodyTooLargeMessage() {
  // Integer division: a bound that is not a whole number of MiB would be shown rounded down.
  return "The request body is too large (at most " + std::to_string(kMaxBodyBytes / (1024 * 1024)) + " MiB).";
}

void RequestContext::checkText() const {
  for (const auto& [name, value] : params)
    if (!validUtf8(value)) throw textNotUtf8(name);
  for (const auto& [key, value] : http.params) {
    if (!validUtf8(key)) throw textNotUtf8("");
    if (!validUtf8(value)) throw textNotUtf8(key);
  }
  for (const auto& [name, part] : http.files) {
    if (!validUtf8(name)) throw textNotUtf8("");
    // A part without a file name is a form field read as text; the content of an uploaded file may
    // be binary and is not checked.
    bool isText = part.filename.empty();
    if (!validUtf8(part.filename) || !validUtf8(part.content_type) || (isText && !validUtf8(part.content)))
      throw textNotUtf8(name);
  }
}

json errorEnvelope(const std::string& message, const json& errors) {
  return {{"success", false}, {"message", message}, {"data", nullptr}, {"errors", errors}};
}

std::int64_t RequestContext::idParam(const std::string& name) const {
  auto it = params.find(name);
  // 18 digits always fit in 64 bits, so stoll cannot throw on what passes here.
  if (it == params.end() || it->second.empty() || it->second.size() > 18 ||
      !std::all_of(it->second.begin(), it->second.end(), [](unsigned char c) { return std::isdigit(c); }))
    throw notFound();
  auto v = std::stoll(it->second);
  if (v <= 0) throw notFound();
  return v;
}

std::string RequestContext::query(const std::string& name) const {
  // An absent parameter and an empty one both give ""; callers that must tell them apart use
  // has_param.
  return http.has_param(name) ? http.get_param_value(name) : std::string();
}

const json& RequestContext::body() {
  // The parsed object stays in the context, so returned references remain valid as long as it
  // does. After a failure nothing is kept, and another call throws again.
  if (body_) return *body_;
  if (http.body.empty()) {
    body_ = json::object();
    return *body_;
  }
  if (nestsDeeperThan(http.body, kMaxJsonNesting))
    throw badRequest("The request body nests deeper than " + std::to_string(kMaxJsonNesting) + " levels.");
  json parsed = json::parse(http.body, nullptr, false);
  if (parsed.is_discarded()) {
    // The second pass over the body runs only once parsing has failed, to choose between a 422 for
    // bad text and a 400 for bad syntax.
    if (auto field = fieldWithBadText(http.body)) throw textNotUtf8(*field);
    throw badRequest("Malformed JSON body.");
  }
  if (!parsed.is_object()) throw badRequest("The request body must be a JSON object.");
  body_ = std::move(parsed);
  return *body_;
}

const httplib::MultipartFormData* RequestContext::file(const std::string& name) const {
  auto it = http.files.find(name);
  // Text parts share this map; without a file name a part is not an upload.
  if (it == http.files.end() || it->second.filename.empty()) return nullptr;
  return &it->second;
}

void RequestContext::ok(json data, json message, int status) {
  reply(status, {{"success", true}, {"message", std::move(message)}, {"data", std::move(data)}, {"errors", nullptr}});
}

void RequestContext::reply(int status, const json& envelope) {
  res.status = status;
  // dump() throws on strings that are not UTF-8, so text placed in the envelope must be valid by
  // now.
  res.set_content(envelope.dump(), "application/json");
}

// ---------------------------------------------------------------------------------------

FieldReader::FieldReader(RequestContext& ctx) : ctx_(ctx) {
  // A null object_ is what tells the other methods to read multipart parts. Since body() throws on
  // a malformed body, building a reader can already end the request.
  if (!ctx.isMultipart()) object_ = &ctx.body();
}

bool FieldReader::has(const std::string& key) const {
  if (object_) return object_->contains(key);
  auto it = ctx_.http.files.find(key);
  return it != ctx_.http.files.end() && it->second.filename.empty();
}

bool FieldReader::isNull(const std::string& key) const {
  // contains() must come first: operator[] on a const object is undefined for a missing key.
  return object_ && object_->contains(key) && (*object_)[key].is_null();
}

// A new key starts as null, which push_back turns into an array.
void FieldReader::fail(const std::string& key, const std::string& message) { errors_[key].push_back(message); }

void FieldReader::check() const {
  if (!errors_.empty()) {
    // The object keeps its keys sorted, so the headline is the first message of the alphabetically
    // first field: if name fails before email, email's message still leads.
    std::string first = errors_.begin().value()[0].get<std::string>();
    throw ApiError(422, first, errors_);
  }
}

// Fetches a string from either source. An absent or null field gives nullopt, with an error only
// when required; a blank one is trimmed to "" first, so it fails a required field too.
std::optional<std::string> FieldReader::raw(const std::string& key, bool required, bool trim) {
  std::optional<std::string> value;
  if (object_) {
    if (object_->contains(key) && !(*object_)[key].is_null()) {
      const auto& v = (*object_)[key];
      if (!v.is_string()) {
        fail(key, "The " + label(key) + " field must be a string.");
        return std::nullopt;
      }
      value = v.get<std::string>();
    }
  } else {
    auto it = ctx_.http.files.find(key);
    if (it != ctx_.http.files.end() && it->second.filename.empty()) value = it->second.content;
  }
  if (value && trim) {
    auto b = value->find_first_not_of(" \t\r\n");
    auto e = value->find_last_not_of(" \t\r\n");
    *value = b == std::string::npos ? "" : value->substr(b, e - b + 1);
  }
  if (required && (!value || value->empty())) {
    fail(key, "The " + label(key) + " field is required.");
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> FieldReader::text(const std::string& key, TextRule rule) {
  auto v = raw(key, rule.required);
  if (!v) return v;
  // Length in characters, not bytes, so that accented names are not cut short.
  std::size_t chars = std::count_if(v->begin(), v->end(), [](unsigned char c) { return (c & 0xC0) != 0x80; });
  if (chars > rule.maxLength) {
    fail(key, "The " + label(key) + " may not be greater than " + std::to_string(rule.maxLength) + " characters.");
    return std::nullopt;
  }
  for (unsigned char c : *v) {
    // Bytes from 0x80 up pass, as they belong to multi-byte characters. Tabs count as control
    // characters here and are allowed only in multiline text.
    if ((c < 0x20 && !(rule.multiline && (c == '\n' || c == '\r' || c == '\t'))) || c == 0x7F) {
      fail(key, "The " + label(key) + " contains characters that are not allowed.");
      return std::nullopt;
    }
  }
  return v;
}

std::optional<std::string> FieldReader::email(const std::string& key, bool required) {
  auto v = text(key, {.required = required, .maxLength = 254});
  // An optional field sent empty comes back as "" rather than nullopt, so the caller can tell
  // clearing a value from not sending it.
  if (!v || v->empty()) return v;
  if (!validEmail(*v)) {
    fail(key, "The " + label(key) + " must be a valid email address.");
    return std::nullopt;
  }
  return lower(*v);
}

std::optional<std::string> FieldReader::oneOf(const std::string& key, std::initializer_list<const char*> allowed,
                                              bool required) {
  // The span points into the list's array, which lives until this call has returned.
  return oneOf(key, std::span<const char* const>(allowed.begin(), allowed.size()), required);
}

std::optional<std::string> FieldReader::oneOf(const std::string& key, std::span<const char* const> allowed,
                                              bool required) {
  auto v = text(key, {.required = required, .maxLength = 64});
  if (!v || v->empty()) return v;
  for (const char* a : allowed)
    if (*v == a) return v;
  fail(key, "The selected " + label(key) + " is invalid.");
  return std::nullopt;
}

std::optional<std::string> FieldReader::date(const std::string& key, bool required) {
  auto v = text(key, {.required = required, .maxLength = 10});
  if (!v || v->empty()) return v;
  const std::string& d = *v;
  // The shape is settled before any conversion, so stoi below sees only digits.
  bool shape = d.size() == 10 && d[4] == '-' && d[7] == '-';
  for (std::size_t i = 0; shape && i < d.size(); ++i)
    if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(d[i]))) shape = false;
  if (shape) {
    int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows 29 days in February and the last term takes that back outside leap years:
    // 2023-02-29 and 1900-02-29 fail, 2000-02-29 passes.
    shape = y >= 1800 && m >= 1 && m <= 12 && day >= 1 && day <= days[m - 1] && !(m == 2 && day == 29 && !leap);
  }
  if (!shape) {
    fail(key, "The " + label(key) + " must be a date (YYYY-MM-DD).");
    return std::nullopt;
  }
  return v;
}

std::optional<std::int64_t> FieldReader::integer(const std::string& key, bool required) {
  if (object_ && object_->contains(key) && (*object_)[key].is_number_integer())
    return (*object_)[key].get<std::int64_t>();
  // A JSON value such as 1.5, true or [] is failed here and replaced by an empty optional, so
  // raw() does not add a second message about strings.
  auto v = object_ && object_->contains(key) && !(*object_)[key].is_string() && !(*object_)[key].is_null()
               ? (fail(key, "The " + label(key) + " must be an integer."), std::optional<std::string>())
               : raw(key, required);
  if (!v || v->empty()) {
    if (required && v) fail(key, "The " + label(key) + " field is required.");
    return std::nullopt;
  }
  try {
    std::size_t used = 0;
    auto n = std::stoll(*v, &used);
    // stoll stops at the first character it cannot use: "12abc" uses 2 of 5 and is refused. Text
    // with no number, or one out of range, throws and ends in the same message.
    if (used == v->size()) return n;
  } catch (...) {
  }
  fail(key, "The " + label(key) + " must be an integer.");
  return std::nullopt;
}

std::optional<bool> FieldReader::boolean(const std::string& key) {
  if (object_ && object_->contains(key)) {
    const auto& v = (*object_)[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer() && (v == 0 || v == 1)) return v == 1;
    if (v.is_null()) return std::nullopt;
  }
  // The "?" matches none of the accepted words, so a JSON value such as 2 or [] gets the
  // true-or-false message instead of raw()'s one about strings. An empty string fails the same
  // way.
  auto t = object_ && object_->contains(key) && !(*object_)[key].is_string() ? std::optional<std::string>("?")
                                                                             : raw(key, false);
  if (!t) return std::nullopt;
  if (*t == "1" || *t == "true") return true;
  if (*t == "0" || *t == "false") return false;
  fail(key, "The " + label(key) + " field must be true or false.");
  return std::nullopt;
}

}  // namespace vessra

namespace vessra {

std::optional<std::string> FieldReader::secret(const std::string& key, bool required, std::size_t maxBytes) {
  // Going straight to raw() also skips text()'s control character check, so a secret is returned
  // exactly as sent.
  auto v = raw(key, required, false);
  if (!v) return v;
  if (v->size() > maxBytes) {
    fail(key, "The " + label(key) + " may not be greater than " + std::to_string(maxBytes) + " characters.");
    return std::nullopt;
  }
  return v;
}

}  // namespace vessra
