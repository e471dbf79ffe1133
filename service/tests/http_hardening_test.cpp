// The HTTP layer against hostile clients: paths out of the web folder, foreign Host names,
// unbounded bodies, slow clients, malformed UTF-8, and the logo size promised to base64.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// A client socket of our own, from `source` (any 127/8 address is this machine).
int connectFrom(int port, const std::string& source = "127.0.0.1") {
  // The caller owns the returned descriptor and has to close it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  // Binding before connecting fixes the address the server sees as the peer. The port is left at
  // zero, so the system picks a free one.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) throw std::runtime_error("bind " + source);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("connect");
  return fd;
}

// Loops because send() may take just part of the data. MSG_NOSIGNAL turns writing to a closed
// connection into an error return; otherwise SIGPIPE would end the whole test program.
void sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may stop reading once it has refused
    sent += static_cast<std::size_t>(n);
  }
}

// Everything the server sends until it closes (or stays silent for `quietMs`).
std::string readAll(int fd, int quietMs = 20000) {
  std::string out;
  char buf[16384];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each wait, not to the whole reply: every piece received starts it
    // again. Zero means silence and a negative value an error, and both end the reading.
    if (::poll(&p, 1, quietMs) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative value a reset. What had arrived by then is still
    // returned, so an early refusal can be read.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// In "HTTP/1.1 200" the code starts at offset 9 and has three digits, so anything of 12 characters
// or fewer leaves the status at its default. The body is what follows the first blank line, with
// no decoding of chunks.
Reply parse(const std::string& raw) {
  Reply r;
  if (raw.size() > 12) r.status = std::stoi(raw.substr(9, 3));
  auto split = raw.find("\r\n\r\n");
  r.raw = split == std::string::npos ? "" : raw.substr(split + 4);
  // With exceptions turned off, bad JSON comes back as a discarded value. It is replaced by null,
  // so a test's is_object() check fails with a message and nothing throws.
  r.body = json::parse(r.raw, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  return r;
}

// One request written as given; `body` is sent from another thread so a server that
// replies early (and stops reading) cannot block us.
Reply exchange(int port, const std::string& head, const std::string& body = "") {
  int fd = connectFrom(port);
  sendAll(fd, head);
  std::thread sender([&] { sendAll(fd, body); });
  std::string raw = readAll(fd);
  ::shutdown(fd, SHUT_RDWR);
  // The shutdown before this makes a send() stuck on a full buffer fail, so the join cannot wait
  // forever. Closing has to come after the join, or the thread might write to a descriptor number
  // already given to something else.
  sender.join();
  ::close(fd);
  return parse(raw);
}

// Reads the VmRSS line of Linux's /proc, which is in KiB. stoul skips the blanks before the number
// and stops at the unit after it. The result is 0 if the process is gone.
std::size_t residentKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  return 0;
}

// Turns three bytes into four characters and pads the rest. A lone 'M' (0x4D) gives v = 0x4D0000,
// whose upper two groups of six bits are 19 and 16, so the result is "TQ==".
std::string base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size, since size() - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The casts keep bytes above 0x7F from being widened as negative numbers, which would fill the
    // upper bits.
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// One chunk of a chunked body.
std::string chunk(const std::string& data) {
  char size[32];
  // The length is in hexadecimal: 65536 bytes are announced as 10000. Empty data would yield "0"
  // and a blank line, which is the end mark of a chunked body, so a chunk in the middle must not
  // be empty.
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// Feeds one block of 1 MiB through the compressor again and again, so the expanded data is never
// held in memory. The size is rounded up to whole MiB.
std::string gzipOfZeros(std::size_t expanded) {
  httplib::detail::gzip_compressor gz;
  std::string out, zeros(1 << 20, '\0');
  auto collect = [&](const char* data, std::size_t n) {
    out.append(data, n);
    return true;
  };
  // The third argument marks the final block, which lets the compressor finish the stream. For 512
  // MiB that is the round starting at 511 MiB.
  for (std::size_t done = 0; done < expanded; done += zeros.size())
    gz.compress(zeros.data(), zeros.size(), done + zeros.size() >= expanded, collect);
  return out;
}

class HardeningTest : public ServiceTest {};

TEST_F(HardeningTest, WebModeServesOnlyFilesUnderTheWebFolder) {
  auto web = makeTempDir("vessra-web");
  std::filesystem::create_directories(web / "assets");
  std::ofstream(web / "index.html") << "<html>boot</html>";
  std::ofstream(web / "assets" / "app.js") << "console.log(1)";
  auto outside = makeTempDir("vessra-outside");
  std::ofstream(outside / "secret.txt") << "top secret";
  // This link and the next lie inside the web folder by name but lead out of it, so comparing the
  // text of paths would not be enough to refuse them.
  std::filesystem::create_symlink(outside / "secret.txt", web / "leak.txt");
  std::filesystem::create_directory_symlink(outside, web / "assets" / "out");
  ServiceProcess s({.env = {}, .args = {"--web", web.string()}});
  std::string key = (s.dataDir() / "secrets" / "jwt.key").string();

  struct Case {
    std::string path;
    int status;
    std::string body;  // expected body, or "" for a refusal
  };
  // An address that matches no file, such as /clients/42, gets index.html so that the app can open
  // its own pages. Paths that lead outside must get 404 and not that page. The same escapes appear
  // plain and percent-encoded, since a check made before decoding would miss the second kind.
  std::vector<Case> cases = {
      {"/assets/app.js", 200, "console.log(1)"},
      {"/clients/42", 200, "<html>boot</html>"},
      {"//etc/passwd", 404, ""},
      {"//proc/self/environ", 404, ""},
      {"/" + key, 404, ""},
      {"/%2Fetc%2Fpasswd", 404, ""},
      {"/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404, ""},
      {"/assets/../../../../etc/passwd", 404, ""},
      {"/assets/%2e%2e/%2e%2e/etc/passwd", 404, ""},
      {"/leak.txt", 404, ""},
      {"/assets/out/secret.txt", 404, ""},
  };
  for (const auto& c : cases) {
    auto r = s.rawGet(c.path);
    EXPECT_EQ(r.status, c.status) << c.path << ": " << r.raw;
    if (!c.body.empty()) {
      EXPECT_EQ(r.raw, c.body) << c.path;
    }
    // Looked for in each reply whatever its status: "root:" would come from the password file and
    // "VESSRA_" from the process environment.
    EXPECT_EQ(r.raw.find("root:"), std::string::npos) << c.path;
    EXPECT_EQ(r.raw.find("top secret"), std::string::npos) << c.path;
    EXPECT_EQ(r.raw.find("VESSRA_"), std::string::npos) << c.path;
  }
  // Every reply, the app's pages opened from links with tokens above all, may not be framed,
  // runs no inline script and sends no referrer.
  httplib::Client client("127.0.0.1", s.port());
  // Four kinds of answer: an app page, a file, a refusal and the API, because headers set in one
  // handler might be missing from the others.
  for (const std::string path : {"/reset-password?token=abc", "/assets/app.js", "/leak.txt", "/business-api/health"}) {
    auto got = client.Get(path.c_str());
    ASSERT_TRUE(got) << path;
    const httplib::Response& r = *got;
    // A missing header reads as an empty string, so the checks below report it by path.
    auto header = [&](const char* name) { return r.headers.count(name) ? r.headers.find(name)->second : ""; };
    std::string csp = header("Content-Security-Policy");
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << path << ": " << csp;
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos) << path;
    // Looks at script-src alone; the policy may still allow inline styles.
    EXPECT_EQ(csp.find("script-src 'self' 'unsafe-inline'"), std::string::npos) << path;
    EXPECT_EQ(header("X-Frame-Options"), "DENY") << path;
    EXPECT_EQ(header("Referrer-Policy"), "no-referrer") << path;
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the two folders can go in
  // either order.
  std::filesystem::remove_all(web);
  std::filesystem::remove_all(outside);
}

TEST_F(HardeningTest, ASecondServiceOnATakenPortRefusesToStart) {
  ServiceProcess first;
  try {
    // The constructor is expected to throw, with the service's own message in the exception.
    // Getting past this line means that two services share the port.
    ServiceProcess second({.env = {}, .args = {"--port", std::to_string(first.port())}});
    FAIL() << "a second service listens on port " << first.port();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the port is already in use"), std::string::npos) << e.what();
  }
  // The failed start must not have disturbed the service that holds the port.
  EXPECT_EQ(first.get("/health").status, 200);
}

TEST_F(HardeningTest, NestedBodiesOfASignedInUserCannotStopTheService) {
  ServiceProcess s;
  auto reg = registerUser(s, "lerato@example.com", "Lerato Books");
  std::string token = accessToken(reg);
  std::string templates = "/portfolios/" + reg["portfolio"]["id"].dump() + "/policies/templates";
  auto policy = [&](const std::string& html) {
    return s.post(templates, {{"title", "Rules"}, {"policy_type", "handbook"}, {"body_html", html}}, token);
  };
  // Tags are opened and not closed, so the depth equals the count. At five bytes for each "<div>",
  // 6800 levels make 34,000 bytes and 120,000 levels make 600,000, both well below the limit on
  // body size.
  auto open = [](const std::string& tag, std::size_t depth) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += "<" + tag + ">";
    return out;
  };
  // The shapes that crashed the service (34 KB) and drove it past 20 GB (600 KB).
  for (std::size_t depth : {6800, 120000}) {
    auto r = policy(open("div", depth));
    EXPECT_EQ(r.status, 422) << depth << ": " << r.raw.substr(0, 300);
    // The message is checked along with the status, as 422 could also come from another rule.
    EXPECT_NE(r.body.value("message", "").find("nested too deeply"), std::string::npos) << r.raw.substr(0, 300);
  }
  // Ordinary nesting must still pass, so the limit has to lie somewhere from 90 levels up to below
  // 6800.
  EXPECT_EQ(policy(open("div", 90) + "deep enough").status, 201);
  // JSON nesting is bounded before the parser sees it.
  auto deepJson = s.send("POST", "/auth/login", "{\"email\":" + std::string(200000, '[') + "}");
  EXPECT_EQ(deepJson.status, 400) << deepJson.raw;
  EXPECT_EQ(s.get("/health").status, 200);
  // 1024 * 1024 KiB is 1 GiB.
  EXPECT_LT(residentKiB(s.pid()), 1024u * 1024u) << "resident memory after the nested bodies";
}

TEST_F(HardeningTest, HostHeaderMustNameThisMachine) {
  ServiceProcess s;
  std::string port = std::to_string(s.port());
  struct Case {
    // Holds the whole header line with its line end, so an empty string leaves the header out
    // altogether.
    std::string hostLine;
    int status;
  };
  // A port is optional and case does not count. A name that merely begins with an accepted one,
  // such as localhost.evil.example, has to be refused, and so does an accepted address placed
  // before an @. A foreign name gets 421, a missing header 400.
  std::vector<Case> cases = {
      {"Host: 127.0.0.1:" + port + "\r\n", 200},
      {"Host: localhost:" + port + "\r\n", 200},
      {"Host: LOCALHOST\r\n", 200},
      {"Host: [::1]:" + port + "\r\n", 200},
      {"Host: evil.example\r\n", 421},
      {"Host: evil.example:" + port + "\r\n", 421},
      {"Host: localhost.evil.example:" + port + "\r\n", 421},
      {"Host: 127.0.0.1.nip.example\r\n", 421},
      {"Host: 127.0.0.1:80@evil.example\r\n", 421},
      {"", 400},
  };
  for (const auto& c : cases) {
    auto r = exchange(s.port(), "GET /business-api/health HTTP/1.1\r\n" + c.hostLine +
                                    "Origin: app://localhost\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(r.status, c.status) << c.hostLine << r.raw;
    // Refusals also have to be JSON objects with a success field, as clients read the same shape
    // for every status.
    ASSERT_TRUE(r.body.is_object()) << c.hostLine << r.raw;
    EXPECT_EQ(r.body["success"], c.status == 200) << c.hostLine;
  }

  // Shared on the network: the machine's names come from the setting, its addresses as they are.
  ServiceProcess shared(
      {.env = {{"VESSRA_ALLOWED_HOSTS", "office-pc.lan, Office-PC"}}, .args = {"--listen", "0.0.0.0"}});
  std::string sharedPort = std::to_string(shared.port());
  // The setting says "Office-PC" after a comma and a blank, while the request says "office-pc", so
  // blanks are trimmed and case is ignored. Listening on all interfaces must not open the door to
  // foreign names.
  for (auto [host, status] : std::vector<std::pair<std::string, int>>{{"office-pc.lan:" + sharedPort, 200},
                                                                      {"office-pc", 200},
                                                                      {"127.0.0.1:" + sharedPort, 200},
                                                                      {"attacker.example", 421}}) {
    auto r =
        exchange(shared.port(), "GET /business-api/health HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(r.status, status) << host << r.raw;
  }
}

TEST_F(HardeningTest, EveryBodyIsBoundedHoweverFramedOrEncoded) {
  ServiceProcess s;
  auto reg = registerUser(s, "lerato@example.com", "Lerato Crafts");
  std::string token = accessToken(reg);
  std::string auth = "Authorization: Bearer " + token + "\r\n";
  // Ends without the blank line on purpose: each case adds its own framing headers and then closes
  // the head.
  std::string login = "POST /business-api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";

  std::string chunked;
  // 128 chunks of 65,536 bytes are 8,388,608 bytes, one MiB above the limit, and no Content-Length
  // announces them.
  for (int i = 0; i < 128; ++i) chunked += chunk(std::string(0x10000, 'a'));  // 8 MiB
  chunked += "0\r\n\r\n";
  std::string bomb = gzipOfZeros(std::size_t(512) << 20);
  // The compressed form has to stay well under 7 MiB; otherwise its plain size could cause the 413
  // and the expanded size would go untested.
  ASSERT_LT(bomb.size(), 4u << 20);
  std::string bombLength = "Content-Length: " + std::to_string(bomb.size()) + "\r\n";
  std::string bombChunked = chunk(bomb) + "0\r\n\r\n";

  struct Case {
    const char* what;
    std::string head, body;
    int status;
  };
  // The size is exceeded in different ways: counted while chunks arrive, counted after unpacking,
  // or declared up front. An address without a route answers 404 even with the oversized body
  // behind it.
  std::vector<Case> cases = {
      {"8 MiB chunked", login + "Transfer-Encoding: chunked\r\n\r\n", chunked, 413},
      {"gzip bomb", login + "Content-Encoding: gzip\r\n" + bombLength + "\r\n", bomb, 413},
      {"gzip bomb, chunked", login + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n", bombChunked, 413},
      {"declared 8 MiB", login + "Content-Length: 8388608\r\n\r\n", std::string(8 << 20, ' '), 413},
      {"multipart, chunked",
       "POST /business-api/portfolios HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
           "Content-Type: multipart/form-data; boundary=XyZ\r\nTransfer-Encoding: chunked\r\n\r\n",
       chunk("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n") + chunked, 413},
      {"chunked to no route", "POST /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       chunked, 404},
  };
  // Measured after registration, so the memory for ordinary work is already part of the baseline.
  std::size_t before = residentKiB(s.pid());
  for (const auto& c : cases) {
    auto r = exchange(s.port(), c.head, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
    ASSERT_TRUE(r.body.is_object()) << c.what << ": " << r.raw;
    if (c.status == 413) {
      EXPECT_EQ(r.body["message"], "The request body is too large (at most 7 MiB).") << c.what;
    }
  }
  std::size_t after = residentKiB(s.pid());
  // Bodies are dropped at 7 MiB; the bomb alone would be 512 MiB. Generous for ASan.
  EXPECT_LT(after, before + 160 * 1024) << before << " KiB before, " << after << " KiB after";
  // The service must still answer an ordinary signed-in request after all of these bodies.
  EXPECT_EQ(s.get("/portfolios", token).status, 200);
}

TEST_F(HardeningTest, Base64LogoOfFiveMiBFitsInJson) {
  ServiceProcess s;
  auto reg = registerUser(s, "sipho@example.com", "Sipho Prints");
  std::string token = accessToken(reg);
  std::string path = "/portfolios/" + reg["portfolio"]["id"].dump() + "/logo";
  std::string image = pngBytes(400, 300);
  // Zero bytes after the picture bring the file to exactly 5,242,880 bytes. In base64 that is
  // 1,747,627 groups of four, or 6,990,508 characters, which leaves room for the JSON around it
  // below 7 MiB (7,340,032).
  image.resize(5 * 1024 * 1024, '\0');

  auto fits = s.post(path, {{"logo_base64", "data:image/png;base64," + base64(image)}}, token);
  EXPECT_EQ(fits.status, 200) << fits.raw.substr(0, 300);
  EXPECT_EQ(fits.body["data"]["logo_url"].get<std::string>().rfind("/uploads/logos/", 0), 0u);

  image.push_back('\0');  // one byte over the image limit: the image rule answers, not the body bound
  // The extra byte fills the last group, so the text is still 6,990,508 characters long and the
  // body limit cannot be what refuses it. The data: prefix is left out this time, so both forms
  // are exercised.
  auto over = s.post(path, {{"logo_base64", base64(image)}}, token);
  EXPECT_EQ(over.status, 422) << over.raw.substr(0, 300);
  EXPECT_TRUE(over.body["errors"]["logo"].is_array()) << over.raw.substr(0, 300);
}

TEST_F(HardeningTest, SlowClientsCannotHoldTheWorkers) {
  // A slowloris of 64 sockets from another address, against a small pool.
  ServiceProcess s(
      {.env = {{"VESSRA_CONNECTIONS_PER_ADDRESS", "8"}, {"VESSRA_HEAD_TIMEOUT", "60"}}, .args = {"--threads", "16"}});
  // The header line is left unfinished, so the server keeps waiting for the rest. The head timeout
  // of 60 seconds stops these sockets from expiring by themselves while the health checks run.
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) {
    int fd = connectFrom(s.port(), "127.0.0.2");
    sendAll(fd, "GET /business-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    slow.push_back(fd);
  }
  httplib::Client client("127.0.0.1", s.port());
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  for (int i = 0; i < 3; ++i) {
    auto health = client.Get("/business-api/health");
    ASSERT_TRUE(health) << "no answer while the slow sockets are open";
    EXPECT_EQ(health->status, 200);
  }
  // The eight admitted sockets stay silent and cost 300 ms each here; the other 56 must already
  // have been told 503.
  int refused = 0;
  for (int fd : slow)
    if (readAll(fd, 300).find("HTTP/1.1 503") == 0) ++refused;
  EXPECT_EQ(refused, 64 - 8);
  for (int fd : slow) ::close(fd);

  // The head has one deadline, however steadily its bytes trickle in; keep-alive has a cap.
  ServiceProcess strict({.env = {{"VESSRA_HEAD_TIMEOUT", "2"}, {"VESSRA_KEEPALIVE_REQUESTS", "3"}}, .args = {}});
  int trickle = connectFrom(strict.port());
  std::string head = "GET /business-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 'x');
  bool closedByServer = false;
  // A byte arrives every 200 ms, so a timeout that starts again with each read would not fire. The
  // deadline of two seconds for the whole head should end this after about ten bytes.
  for (std::size_t i = 0; i < head.size() && !closedByServer; ++i) {  // 200 ms a byte: 40 s in all
    if (::send(trickle, &head[i], 1, MSG_NOSIGNAL) != 1) closedByServer = true;
    pollfd p{trickle, POLLIN, 0};
    // poll() sets the pace and watches for the answer at once. A close also makes the socket
    // readable, so it counts too.
    if (::poll(&p, 1, 200) > 0) closedByServer = true;  // a refusal or the end of the connection
  }
  EXPECT_TRUE(closedByServer) << "a trickling head kept its connection";
  ::close(trickle);

  int kept = connectFrom(strict.port());
  std::string get = "GET /business-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // Four requests go out together on one connection that may serve three, so the fourth must stay
  // unanswered.
  sendAll(kept, get + get + get + get);
  std::string replies = readAll(kept, 10000);
  ::close(kept);
  std::size_t count = 0;
  for (auto at = replies.find("HTTP/1.1 200"); at != std::string::npos; at = replies.find("HTTP/1.1 200", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << replies;
  // The client has to be told that the connection ends, so it knows to send further requests on a
  // new one.
  EXPECT_NE(replies.find("Connection: close"), std::string::npos);
}

TEST_F(HardeningTest, TricklingBodiesCannotHoldTheWorkers) {
  // 64 uploads trickling a byte at a time from two addresses, against 16 workers: only four
  // bodies are received at once, and those end when they fall behind the minimum rate.
  ServiceProcess s({.env = {}, .args = {"--threads", "16"}});
  struct Upload {
    int fd;
    std::string reply;
    bool closed = false;
  };
  std::vector<Upload> uploads;
  // Odd and even uploads use different addresses, 32 each, so a limit for each address would not
  // be enough by itself. Each one declares 100,000 bytes and sends a single one.
  for (int i = 0; i < 64; ++i) {
    int fd = connectFrom(s.port(), i % 2 ? "127.0.0.2" : "127.0.0.3");
    sendAll(fd,
            "POST /business-api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 100000\r\n\r\n{");
    uploads.push_back({fd, ""});
  }
  httplib::Client client("127.0.0.1", s.port());
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::steady_clock::now() - started; };
  for (int i = 0; i < 3; ++i) {
    auto health = client.Get("/business-api/health");
    ASSERT_TRUE(health) << "no answer while the uploads trickle";
    EXPECT_EQ(health->status, 200);
  }
  std::size_t open = uploads.size();
  // The loop ends once the server has closed every upload, or after 25 seconds, so a server that
  // holds on to them fails the test and does not hang it.
  while (open > 0 && elapsed() < std::chrono::seconds(25)) {
    for (auto& u : uploads) {
      if (u.closed) continue;
      char buf[4096];
      ssize_t n;
      while ((n = ::recv(u.fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) u.reply.append(buf, static_cast<std::size_t>(n));
      // Zero means the server closed. EAGAIN or EWOULDBLOCK merely says that nothing has arrived
      // yet, so that upload stays open and gets its next byte.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        u.closed = true;
        --open;
        continue;
      }
      ::send(u.fd, " ", 1, MSG_NOSIGNAL);
    }
    // About four bytes a second for each upload; at that rate 100,000 bytes would take nearly
    // seven hours.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(open, 0u) << "uploads still held after "
                      << std::chrono::duration_cast<std::chrono::seconds>(elapsed()).count() << " s";
  int busy = 0;
  for (auto& u : uploads) {
    // The comparison adds 1 for each reply that begins with a 503 status line.
    busy += u.reply.rfind("HTTP/1.1 503", 0) == 0;
    ::close(u.fd);
  }
  // With at most four bodies admitted at a time, at least 60 uploads should have been turned away
  // at once.
  EXPECT_GE(busy, 64 - 4);
  EXPECT_EQ(s.get("/health").status, 200);
}

TEST_F(HardeningTest, MalformedUtf8IsRefusedEverywhereAndNothingBreaks) {
  ServiceProcess s;
  auto reg = registerUser(s, "naledi@example.com", "Naledi Foods");
  std::string token = accessToken(reg);
  std::string id = reg["portfolio"]["id"].dump();
  // Kept for the comparison at the end, which shows whether a refused change was partly stored.
  auto before = s.get("/portfolios/" + id, token).body["data"]["portfolio"];

  struct Bad {
    const char* what;
    std::string bytes, encoded;  // raw, and percent-encoded for addresses
  };
  std::vector<Bad> bads = {
      {"overlong", "\xC0\xAF", "%C0%AF"},         {"overlong of three bytes", "\xE0\x80\xAF", "%E0%80%AF"},
      {"surrogate", "\xED\xA0\x80", "%ED%A0%80"}, {"above U+10FFFF", "\xF4\x90\x80\x80", "%F4%90%80%80"},
      {"truncated", "\xE2\x82", "%E2%82"},        {"invalid byte", "\xFF", "%FF"},
  };
  // Without a file name the part is a plain text field; with one it is an upload. Both paths are
  // needed, as the file name itself may carry the bad bytes.
  auto multipartBody = [](const std::string& name, const std::string& filename, const std::string& value) {
    std::string b = "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!filename.empty()) b += "; filename=\"" + filename + "\"";
    return b + "\r\n\r\n" + value + "\r\n--XyZ--\r\n";
  };
  // The body length is counted in bytes and the text is sent as it stands, so malformed bytes
  // reach the server unchanged.
  auto request = [&](const std::string& method, const std::string& target, const std::string& type,
                     const std::string& body) {
    return exchange(s.port(),
                    method + " /business-api" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + "Authorization: Bearer " +
                        token + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n",
                    body);
  };
  for (const auto& bad : bads) {
    struct Case {
      const char* where;
      Reply reply;
      const char* field;
    };
    std::string text = "Naledi " + bad.bytes + " Foods";
    // The requests are sent while this list is built. `field` is the key under which the error
    // must appear: for a nested value that is the outermost name, "meta", and for the path it is
    // "file".
    std::vector<Case> cases = {
        {"JSON", request("PATCH", "/portfolios/" + id, "application/json", "{\"name\": \"" + text + "\"}"), "name"},
        {"JSON, nested",
         request("POST", "/auth/register", "application/json",
                 R"({"first_name": "A", "last_name": "B", "email": "x@example.com", "password": "Str0ng-pass!", )"
                 R"("meta": {"x": [")" +
                     text + "\"]}}"),
         "meta"},
        {"multipart text",
         request("POST", "/portfolios", "multipart/form-data; boundary=XyZ", multipartBody("name", "", text)), "name"},
        {"multipart file name",
         request("POST", "/portfolios/" + id + "/logo", "multipart/form-data; boundary=XyZ",
                 multipartBody("logo", "logo" + bad.bytes + ".png", pngBytes())),
         "logo"},
        {"query", request("GET", "/portfolios?search=a" + bad.encoded, "text/plain", ""), "search"},
        {"path", request("GET", "/public/uploads/logos/" + bad.encoded + ".png", "text/plain", ""), "file"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.reply.status, 422) << bad.what << " in " << c.where << ": " << c.reply.raw;
      EXPECT_TRUE(c.reply.body["errors"][c.field].is_array()) << bad.what << " in " << c.where << ": " << c.reply.raw;
    }
  }
  // The request itself is plain ASCII here. The lone surrogate appears when the JSON escape is
  // decoded, so checking the raw bytes would not find it.
  auto escaped = request("PATCH", "/portfolios/" + id, "application/json", R"({"name": "a\ud800b"})");
  EXPECT_EQ(escaped.status, 422) << escaped.raw;
  EXPECT_TRUE(escaped.body["errors"]["name"].is_array()) << escaped.raw;

  // Nothing was stored: signing in and the list still answer.
  auto login = s.post("/auth/login", {{"email", "naledi@example.com"}, {"password", "Str0ng-pass!"}});
  EXPECT_EQ(login.status, 200) << login.raw;
  auto list = s.get("/portfolios", token);
  EXPECT_EQ(list.status, 200) << list.raw;
  // One portfolio, the one from registration: none of the refused multipart requests created
  // another.
  EXPECT_EQ(list.body["data"]["portfolios"].size(), 1u);
  EXPECT_EQ(s.get("/portfolios/" + id, token).body["data"]["portfolio"], before);
}

}  // namespace
}  // namespace vessra::test
