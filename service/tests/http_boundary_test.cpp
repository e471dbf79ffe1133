// Bad input at the boundary: each case gets a clear error and changes nothing.
#include <fstream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Adds nothing to ServiceTest but a name for the group. Each test builds its own ServiceProcess
// and registers the accounts it needs, so none leans on what another left behind.
class BoundaryTest : public ServiceTest {};

// Sends a table of bad requests to one service, then reads back the portfolio, the portfolio list
// and a login to show that the refusals left no trace.
TEST_F(BoundaryTest, BadBodiesAreRefusedAndChangeNothing) {
  ServiceProcess s;
  json reg = registerUser(s, "dineo@example.com", "Dineo Bakery");
  std::string token = accessToken(reg);
  std::string path = "/portfolios/" + reg["portfolio"]["id"].dump();
  // Kept whole and compared as one JSON value at the end, so a change to a field that no case
  // mentions would show as well.
  auto before = s.get(path, token).body["data"]["portfolio"];

  struct Case {
    const char* what;
    std::string method, path, body;
    int status;
    const char* field;  // expected key in errors, or ""
  };
  // 8 MiB is 8,388,608 characters. The {"notes": "..."} wrapper adds 13 more, so the body of the
  // oversized case is just above 8 MiB.
  std::string big(8 * 1024 * 1024, 'a');
  std::vector<Case> cases = {
      {"malformed JSON", "PATCH", path, R"({"name": "x",)", 400, ""},
      {"JSON that is not an object", "PATCH", path, R"(["name"])", 400, ""},
      {"number for a text", "PATCH", path, R"({"name": 42})", 422, "name"},
      {"object for a text", "PATCH", path, R"({"trading_name": {"a": 1}})", 422, "trading_name"},
      {"empty name", "PATCH", path, R"({"name": "  "})", 422, "name"},
      {"unknown company type", "PATCH", path, R"({"company_type": "cartel"})", 422, "company_type"},
      {"impossible date", "PATCH", path, R"({"registration_date": "2023-02-29"})", 422, "registration_date"},
      {"bad e-mail", "PATCH", path, R"({"email": "not an address"})", 422, "email"},
      {"bad currency", "PATCH", path, R"({"currency": "rand"})", 422, "currency"},
      {"control characters", "PATCH", path, "{\"name\": \"a\\u0000b\"}", 422, "name"},
      {"too long", "PATCH", path, "{\"name\": \"" + std::string(256, 'x') + "\"}", 422, "name"},
      {"logo path from the client", "PATCH", path, R"({"logo_url": "https://evil.example/x.png"})", 422, "logo_url"},
      {"oversized body", "PATCH", path, "{\"notes\": \"" + big + "\"}", 413, ""},
      {"missing fields", "POST", "/auth/register", R"({"email": "x@example.com"})", 422, "first_name"},
      {"weak password", "POST", "/auth/register",
       R"({"first_name":"A","last_name":"B","email":"ab@example.com","password":"password"})", 422, "password"},
      {"bad phone", "POST", "/auth/register",
       R"({"first_name":"A","last_name":"B","email":"ab@example.com","password":"Str0ng-pass!","phone":"12ab"})", 422,
       "phone"},
      {"login without password", "POST", "/auth/login", R"({"email": "dineo@example.com"})", 422, "password"},
      {"refresh of wrong type", "POST", "/auth/refresh", R"({"refresh_token": 5})", 422, "refresh_token"},
      {"portfolio without name", "POST", "/portfolios", R"({"industry": "Retail"})", 422, "name"},
  };
  for (const auto& c : cases) {
    auto r = s.send(c.method, c.path, c.body, token);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
    // Ends the test if the body is no object, because the lines below index it by key. A key that
    // is merely absent reads as null and fails its own expectation.
    ASSERT_TRUE(r.body.is_object()) << c.what << ": " << r.raw;
    EXPECT_EQ(r.body["success"], false) << c.what;
    EXPECT_TRUE(r.body["message"].is_string() && !r.body["message"].get<std::string>().empty()) << c.what;
    // An empty string starts with its terminating zero, so the 400 and 413 cases skip the look
    // into errors.
    if (*c.field) {
      EXPECT_TRUE(r.body["errors"][c.field].is_array()) << c.what << ": " << r.raw;
    }
  }
  EXPECT_EQ(s.get(path, token).body["data"]["portfolio"], before);
  // The one portfolio is the one registration made; the refused POST /portfolios must not have
  // added a second.
  EXPECT_EQ(s.get("/portfolios", token).body["data"]["portfolios"].size(), 1u);
  // These are the credentials of the "bad phone" case, whose password was acceptable. A 401 shows
  // that the refusal over the phone number left no account behind.
  EXPECT_EQ(s.post("/auth/login", {{"email", "ab@example.com"}, {"password", "Str0ng-pass!"}}).status, 401);
}

// Writes the same awkward string through registration and through a patch, then reads it back by
// separate GET requests, so the comparison covers what was stored and not just what the patch
// echoed.
TEST_F(BoundaryTest, SqlMetacharactersAreStoredAsText) {
  ServiceProcess s;
  // Holds a closing quote and bracket, a statement separator, both comment styles, a double quote,
  // a backslash and the LIKE wildcards % and _. A slip in quoting or escaping would change the
  // text or fail the request.
  std::string nasty = "Robert'); DROP TABLE users;-- \" \\ % _ ; /* */";
  auto r = s.post("/auth/register", {{"first_name", nasty},
                                     {"last_name", "O'Brien"},
                                     {"email", "bobby@example.com"},
                                     {"password", "Str0ng-pass!"},
                                     {"company_name", nasty}});
  ASSERT_EQ(r.status, 201) << r.raw;
  std::string token = accessToken(r.body["data"]);
  std::string path = "/portfolios/" + r.body["data"]["portfolio"]["id"].dump();
  // Serves as both the request and the expected result: the loop below walks the same object and
  // compares it key by key.
  json fields = {{"description", nasty},
                 {"trading_name", nasty},
                 {"industry", nasty},
                 {"registration_number", nasty},
                 {"tax_number", nasty},
                 {"website_url", "https://example.co.za/?q=1');DROP%20TABLE%20users;--"},
                 {"address_street", nasty},
                 {"address_city", nasty},
                 {"address_province", nasty},
                 {"address_postal_code", "8001'--"},
                 {"notes", nasty},
                 {"color_primary", "#fff' OR 1=1"}};
  auto patched = s.patch(path, fields, token);
  ASSERT_EQ(patched.status, 200) << patched.raw;
  auto got = s.get(path, token).body["data"]["portfolio"];
  for (auto& [k, v] : fields.items()) EXPECT_EQ(got[k], v) << k;
  // The name is not among the patched fields. It comes from company_name at registration, so this
  // checks the other way in.
  EXPECT_EQ(got["name"], nasty);
  auto profile = s.get("/auth/profile", token).body["data"]["user"];
  EXPECT_EQ(profile["first_name"], nasty);
  EXPECT_EQ(profile["last_name"], "O'Brien");
  // A website is a link on documents and pages: http and https only, a bare host made https.
  auto script = s.patch(path, {{"website_url", "javascript:alert(document.cookie)"}}, token);
  EXPECT_EQ(script.status, 422);
  EXPECT_TRUE(script.body["errors"].contains("website_url")) << script.raw;
  ASSERT_EQ(s.patch(path, {{"website_url", "lee.co.za"}}, token).status, 200);
  EXPECT_EQ(s.get(path, token).body["data"]["portfolio"]["website_url"], "https://lee.co.za");
  // Wildcards in an address do not match other accounts.
  EXPECT_EQ(s.post("/auth/login", {{"email", "%@example.com"}, {"password", "Str0ng-pass!"}}).status, 401);
  EXPECT_EQ(s.post("/auth/login", {{"email", "bobby@example.com"}, {"password", "Str0ng-pass!"}}).status, 200);
}

// Every file in the table is sent as logo.png with type image/png, so what sets the cases apart is
// their bytes alone.
TEST_F(BoundaryTest, UploadsAreCheckedByContentSizeAndPixels) {
  ServiceProcess s;
  json reg = registerUser(s, "kagiso@example.com", "Kagiso Prints");
  std::string token = accessToken(reg);
  std::string path = "/portfolios/" + reg["portfolio"]["id"].dump() + "/logo/avatar";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  // 10000 by 10000 is 100 million pixels. The 5 MiB case puts 5,242,880 zero bytes after a PNG, so
  // it begins like a real image and fails on length. The last case is 8 MiB before the multipart
  // framing is added, and meets the payload limit with 413 instead of 422.
  std::vector<Case> cases = {
      {"text named .png", "just some text", 422},
      {"HTML pretending to be an image", "<html><script>alert(1)</script></html>", 422},
      {"too many pixels", pngBytes(10000, 10000), 422},
      {"zero pixels", pngBytes(0, 10), 422},
      {"over 5 MiB", pngBytes() + std::string(5 * 1024 * 1024, '\0'), 422},
      {"over the payload limit", std::string(8 * 1024 * 1024, 'x'), 413},
  };
  for (const auto& c : cases) {
    auto r = s.multipart("POST", path, {{"avatar", c.bytes, "logo.png", "image/png"}}, token);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.substr(0, 300);
    // A reply without a JSON object is judged by its status alone.
    if (r.body.is_object()) {
      EXPECT_EQ(r.body["success"], false) << c.what;
    }
  }
  // The form is valid but has no part called avatar, which counts as a field error.
  EXPECT_EQ(s.multipart("POST", path, {{"other", "x", "", ""}}, token).status, 422);
  // Nothing was stored.
  auto uploads = s.dataDir() / "uploads" / "logos";
  // The existence check has to come first, because is_empty throws on a path that does not exist,
  // and the folder may never have been created.
  EXPECT_TRUE(!std::filesystem::exists(uploads) || std::filesystem::is_empty(uploads));
  EXPECT_TRUE(
      s.get("/portfolios/" + reg["portfolio"]["id"].dump(), token).body["data"]["portfolio"]["logo_url"].is_null());

  // GIF, JPEG and WebP are recognised by their bytes.
  std::string gif = std::string("GIF89a\x10\x00\x10\x00", 10) + std::string(20, '\0');
  // The header is ten bytes: GIF89a, then width 16 and height 16, each as two bytes with the low
  // one first. Its length is given explicitly because the zero bytes would otherwise end the
  // string. Neither x.bin nor the octet-stream type hints at GIF, so the .gif in the URL must come
  // from the bytes.
  auto r = s.multipart("POST", path, {{"avatar", gif, "x.bin", "application/octet-stream"}}, token);
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_NE(r.body["data"]["logo_url"].get<std::string>().find(".gif"), std::string::npos);
}

TEST_F(BoundaryTest, PublicFilesResolveOnlyNamesTheServiceChose) {
  ServiceProcess s;
  json reg = registerUser(s, "tumi@example.com");
  std::string token = accessToken(reg);
  auto up = s.multipart("POST", "/auth/profile/avatar", {{"avatar", pngBytes(), "a.png", "image/png"}}, token);
  ASSERT_EQ(up.status, 200);
  // Cuts the 17 characters of /uploads/avatars/ off the returned URL, leaving the stored file
  // name.
  std::string name = up.body["data"]["avatar_url"].get<std::string>().substr(std::string("/uploads/avatars/").size());
  // Shows that the genuine name is served, so the refusals below are not just a wrong base path.
  EXPECT_EQ(s.rawGet("/business-api/public/uploads/avatars/" + name).status, 200);
  // The probes climb out with plain dots, encoded slashes, encoded dots and encoded backslashes,
  // ask for a folder that is no upload folder, add a suffix after an encoded zero byte, and name a
  // picture that was never stored.
  for (const std::string& probe : std::vector<std::string>{
           "/business-api/public/uploads/avatars/../../secrets/jwt.key",
           "/business-api/public/uploads/avatars/..%2F..%2Fsecrets%2Fjwt.key",
           "/business-api/public/uploads/avatars/%2e%2e/%2e%2e/secrets/jwt.key",
           "/business-api/public/uploads/../secrets/jwt.key",
           "/business-api/public/uploads/secrets/jwt.key",
           "/business-api/public/uploads/avatars/" + name + "/..",
           "/business-api/public/uploads/avatars/..%5c..%5csecrets%5cjwt.key",
           "/business-api/public/uploads/avatars/" + name.substr(0, 32) + ".png%00.txt",
           "/business-api/public/uploads/avatars/x.png",
       }) {
    auto r = s.rawGet(probe);
    // Either refusal counts, since a malformed path may be turned down before a file is looked up.
    EXPECT_TRUE(r.status == 404 || r.status == 400) << probe << " -> " << r.status;
    EXPECT_EQ(r.raw.find("\"success\":true"), std::string::npos) << probe;
  }
}

TEST_F(BoundaryTest, CorsAllowsOnlyTheShellAndTheConfiguredOrigin) {
  ServiceProcess s({.env = {{"VESSRA_WEB_ORIGIN", "https://books.example.test"}}, .args = {}});
  for (auto [origin, allowed] : std::vector<std::pair<std::string, bool>>{{"app://localhost", true},
                                                                          {"https://books.example.test", true},
                                                                          {"https://evil.example", false},
                                                                          {"null", false}}) {
    auto r = s.get("/health", "", {{"Origin", origin}});
    auto pre = s.options("/auth/login", {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
    // The count is tested before find is dereferenced, because an absent header gives the end
    // iterator. For an allowed origin the header must appear once and repeat that origin exactly.
    EXPECT_EQ(r.headers.count("Access-Control-Allow-Origin") == 1 &&
                  r.headers.find("Access-Control-Allow-Origin")->second == origin,
              allowed)
        << origin;
    EXPECT_EQ(pre.headers.count("Access-Control-Allow-Methods") == 1, allowed) << origin;
  }
}

TEST_F(BoundaryTest, WebModeServesTheFrontEndWithTheBootPageFallback) {
  auto web = makeTempDir("vessra-web");
  std::filesystem::create_directories(web / "assets");
  // These streams are temporaries that close at the end of their statement, so the files are
  // complete before the service starts.
  std::ofstream(web / "index.html") << "<!doctype html><title>Vessra</title>";
  std::ofstream(web / "assets" / "index-abc.js") << "console.log(1)";
  std::ofstream(web / "assets" / "font.woff2") << "wOF2";
  // Lies beside the web root, as the target for the /../ request below.
  std::ofstream(web.parent_path() / "vessra-outside.txt") << "secret";
  {
    // The inner block destroys the service and the client before the folder they use is removed.
    ServiceProcess s({.env = {}, .args = {"--web", web.string()}});
    httplib::Client c("127.0.0.1", s.port());
    auto index = c.Get("/");
    // The result is empty when no response arrived, so it is asserted before being dereferenced;
    // the requests below do the same.
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_NE(index->body.find("Vessra"), std::string::npos);
    auto deep = c.Get("/clients/5");
    ASSERT_TRUE(deep);
    // No file matches /clients/5, so the reply is the index page, which lets the front end handle
    // the address itself.
    EXPECT_EQ(deep->body, index->body);
    auto js = c.Get("/assets/index-abc.js");
    ASSERT_TRUE(js);
    // rfind at position 0 tests for a prefix, so a charset after the type is accepted.
    EXPECT_EQ(js->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);
    auto font = c.Get("/assets/font.woff2");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->get_header_value("Content-Type"), "font/woff2");
    auto missing = c.Get("/assets/missing.js");
    ASSERT_TRUE(missing);
    // A missing asset gets 404 and not the index page, which a browser would otherwise try to run
    // as a script.
    EXPECT_EQ(missing->status, 404);
    auto outside = s.rawGet("/../vessra-outside.txt");
    EXPECT_EQ(outside.raw.find("secret"), std::string::npos);
    auto api = c.Get("/business-api/nothing-here");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 404);
    // Paths under /business-api keep the JSON error form and do not fall back to the page.
    EXPECT_EQ(json::parse(api->body)["success"], false);
  }
  std::filesystem::remove_all(web);
  std::filesystem::remove(web.parent_path() / "vessra-outside.txt");
}

}  // namespace
}  // namespace vessra::test
