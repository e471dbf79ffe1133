/*
 * Starts the service as a child process on its own folder and database, learns its port from its
 * log, and turns HTTP answers into Reply values. Construction picks the database, forks and waits
 * for the listening line, so requests can follow at once; destruction stops the child before
 * deleting its folder. PostgreSQL runs share one cluster, started on first use, in which each
 * service gets its own database. Most requests go through httplib, while the raw ones use a plain
 * socket to control the exact bytes and the source address.
 */
#include "support/service_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "store/soci.hpp"  // first: it configures SOCI before any SOCI header

#include <soci/postgresql/soci-postgresql.h>

extern char** environ;

namespace vessra::test {
namespace fs = std::filesystem;

std::filesystem::path makeTempDir(const std::string& prefix) {
  // mkdtemp replaces the X characters in place and creates the folder, so the template must be a
  // writable string, and it holds the final path afterwards.
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// socket is closed before returning so that the server can bind the port itself.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Tries the newest version first and accepts a folder only when both tools are there; an empty
// result means none was found.
std::string pgBinDir() {
  for (const char* v : {"17", "16", "15", "14", "13"}) {
    fs::path p = fs::path("/usr/lib/postgresql") / v / "bin";
    if (fs::exists(p / "initdb") && fs::exists(p / "pg_ctl")) return p.string();
  }
  return "";
}

// One private throwaway cluster per test run, stopped at exit.
class PostgresCluster {
 public:
  // The local static starts the cluster on the first call and destroys it at exit. Callers check
  // backend() first, so an SQLite run never starts one.
  static PostgresCluster& instance() {
    static PostgresCluster cluster;
    return cluster;
  }
  const std::string& problem() const { return problem_; }
  std::string createDatabase() {
    // The lock keeps the counter and the database creation together, so concurrent callers get
    // distinct names: vessra_t1, vessra_t2 and so on.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string name = "vessra_t" + std::to_string(++counter_);
    soci::session admin(*soci::factory_postgresql(),
                        "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=postgres");
    admin << "CREATE DATABASE " + name;
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  // The server has to stop before its files go. Immediate mode skips the orderly shutdown, which
  // is acceptable because the data is deleted next. After a failed start only the folder, if one
  // was made, is removed.
  ~PostgresCluster() {
    if (started_)
      run(asPostgres(bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -m immediate -w stop") + " >/dev/null 2>&1");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

 private:
  // Failures are stored in problem_ rather than thrown, so that postgresUnavailable() can hand the
  // reason to the tests. started_ is set only after pg_ctl has waited for a successful start.
  PostgresCluster() {
    bin_ = pgBinDir();
    if (bin_.empty()) {
      problem_ = "PostgreSQL binaries not found under /usr/lib/postgresql/*/bin";
      return;
    }
    dir_ = makeTempDir("vessra-pg");
    // initdb refuses root: run it as the postgres user, who must be able to reach the folder.
    if (::geteuid() == 0) {
      struct passwd* pw = ::getpwnam("postgres");
      if (!pw) {
        problem_ = "running as root but there is no postgres user";
        return;
      }
      if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        problem_ = "cannot hand the cluster folder to postgres";
        return;
      }
      fs::permissions(dir_, fs::perms::owner_all);
    }
    port_ = freePort();
    std::string log = (dir_ / "pg.log").string();
    if (run(asPostgres(bin_ + "/initdb -D " + (dir_ / "data").string() + " -U postgres -A trust --no-sync") + " >" +
            log + " 2>&1") != 0) {
      problem_ = "initdb failed: " + readFile(log);
      return;
    }
    // The Unix socket goes into the private folder instead of a system directory. Turning off
    // fsync and the related settings gives up crash durability for speed, which costs nothing in a
    // throwaway cluster.
    std::string opts = "-p " + std::to_string(port_) + " -k " + dir_.string() +
                       " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // The command is itself wrapped in double quotes by asPostgres, so the quotes around opts are
    // escaped: the outer shell passes them on, and the inner one sees a single -o argument.
    if (run(asPostgres(bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -l " + (dir_ / "server.log").string() +
                       " -o \\\"" + opts + "\\\" -w start")) != 0) {
      problem_ = "pg_ctl start failed: " + readFile(dir_ / "server.log");
      return;
    }
    started_ = true;
  }
  std::string asPostgres(const std::string& command) const {
    if (::geteuid() != 0) return "sh -c \"" + command + "\"";
    return "su postgres -s /bin/sh -c \"" + command + "\"";
  }

  std::string bin_, problem_;
  fs::path dir_;
  int port_ = 0;
  bool started_ = false;
  std::mutex mutex_;
  int counter_ = 0;
};

}  // namespace

// Any value other than "postgresql", including an unset variable, selects SQLite.
std::string backend() {
  const char* b = std::getenv("VESSRA_TEST_BACKEND");
  return b && std::string(b) == "postgresql" ? "postgresql" : "sqlite";
}

std::string postgresUnavailable() {
  if (backend() != "postgresql") return "";
  return PostgresCluster::instance().problem();
}

std::string freshDatabase(const fs::path& folder) {
  if (backend() == "postgresql") return PostgresCluster::instance().createDatabase();
  return (folder / "vessra.db").string();
}

ServiceProcess::ServiceProcess(Options options) {
  folder_ = makeTempDir("vessra-svc");
  dataDir_ = folder_ / "data";
  database_ = freshDatabase(folder_);
  fs::path logPath = folder_ / "service.log";

  // Port 0 lets the service choose its own port, so services running side by side do not collide;
  // the number is read from the log later.
  std::vector<std::string> args = {VESSRA_SERVICE_EXE, "--port", "0", "--db", database_, "--data", dataDir_.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    // Inherited VESSRA_ variables are dropped so that the caller's settings do not leak into the
    // service. The test's own options are applied last and can override even VESSRA_FAST_HASH.
    if (eq != std::string::npos && kv.rfind("VESSRA_", 0) != 0) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env["VESSRA_FAST_HASH"] = "1";
  for (auto& [k, v] : options.env) env[k] = v;

  std::vector<std::string> envStrings;
  for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  // These arrays point into args and envStrings, which must stay unchanged until execve. They are
  // built before the fork because the child of a threaded process should not allocate memory.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    // From here the child only redirects its output to the log and replaces itself. If execve
    // fails, _exit skips static destructors; a normal exit would run the one of PostgresCluster
    // and stop the server the parent is using.
    int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // A constructor that throws gets no destructor call, so the child and the folder are cleaned up
  // here.
  try {
    waitUntilListening(logPath);
  } catch (...) {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
    throw;
  }
}

void ServiceProcess::waitUntilListening(const fs::path& logPath) {
  // The service prints its address once it listens; a loaded machine may take a while.
  static const std::regex listening(R"(listening on http://[0-9.]+:(\d+))");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch m;
    std::string text = readFile(logPath);
    if (std::regex_search(text, m, listening)) {
      port_ = std::stoi(m[1]);
      return;
    }
    int status = 0;
    // WNOHANG checks for an early exit without blocking. A child collected here is gone, so pid_
    // becomes -1 and the constructor's cleanup does not signal a number that may be reused.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("vessra-service exited at start:\n" + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("vessra-service did not start:\n" + readFile(logPath));
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Allows 200 waits of 50 ms, about 10 seconds, for an orderly stop before SIGKILL.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string ServiceProcess::log() const { return readFile(folder_ / "service.log"); }

// A request that got no response keeps status 0 and a null body. Parsing runs without exceptions,
// and text that is not JSON also gives a null body, with the text still in raw.
static Reply toReply(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.raw = r->body;
  out.headers = r->headers;
  out.contentType = r->get_header_value("Content-Type");
  out.body = json::parse(r->body, nullptr, false);
  if (out.body.is_discarded()) out.body = nullptr;
  return out;
}

static httplib::Headers authHeaders(const std::string& token) {
  httplib::Headers h = {{"Accept", "application/json"}};
  // An empty token leaves the header out, which makes the request anonymous.
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return h;
}

static httplib::Client clientFor(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60, 0);
  c.set_write_timeout(60, 0);
  return c;
}

Reply ServiceProcess::get(const std::string& path, const std::string& token, const httplib::Headers& extra) {
  auto c = clientFor(port_);
  auto h = authHeaders(token);
  // Headers is a multimap, so an extra header is added beside one of the same name and does not
  // replace it.
  for (auto& kv : extra) h.insert(kv);
  return toReply(c.Get(("/business-api" + path).c_str(), h));
}

Reply ServiceProcess::send(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& token, const std::string& contentType) {
  auto c = clientFor(port_);
  auto h = authHeaders(token);
  std::string p = "/business-api" + path;
  if (method == "POST") return toReply(c.Post(p.c_str(), h, body, contentType.c_str()));
  if (method == "PUT") return toReply(c.Put(p.c_str(), h, body, contentType.c_str()));
  if (method == "PATCH") return toReply(c.Patch(p.c_str(), h, body, contentType.c_str()));
  if (method == "DELETE")
    return toReply(body.empty() ? c.Delete(p.c_str(), h) : c.Delete(p.c_str(), h, body, contentType.c_str()));
  if (method == "GET") return toReply(c.Get(p.c_str(), h));
  throw std::invalid_argument("method " + method);
}

// Any method other than PATCH or PUT is sent as POST.
Reply ServiceProcess::multipart(const std::string& method, const std::string& path,
                                const httplib::MultipartFormDataItems& items, const std::string& token) {
  auto c = clientFor(port_);
  auto h = authHeaders(token);
  std::string p = "/business-api" + path;
  if (method == "PATCH") {
    // httplib's client has no multipart PATCH: build the body the same way.
    std::string boundary = "----vessraTestBoundary7MA4YWxkTrZu0gW";
    std::string body;
    for (const auto& item : items) {
      // Each part is a boundary line, its headers, a blank line and the content. A file name or
      // content type appears only when set, so plain fields carry just their name.
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name + "\"";
      if (!item.filename.empty()) body += "; filename=\"" + item.filename + "\"";
      body += "\r\n";
      if (!item.content_type.empty()) body += "Content-Type: " + item.content_type + "\r\n";
      body += "\r\n" + item.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return toReply(c.Patch(p.c_str(), h, body, ("multipart/form-data; boundary=" + boundary).c_str()));
  }
  if (method == "PUT") return toReply(c.Put(p.c_str(), h, items));
  return toReply(c.Post(p.c_str(), h, items));
}

Reply ServiceProcess::rawGet(const std::string& rawPath) {
  // Connection: close matters because rawExchange reads until the server closes the connection.
  return rawExchange("GET " + rawPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

Reply ServiceProcess::rawExchange(const std::string& request, const std::string& sourceIp) const {
  Reply out;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{}, to{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, sourceIp.c_str(), &from.sin_addr);
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port_));
  // The source port stays 0, so the kernel picks one while the address is fixed to sourceIp. When
  // bind or connect fails, the reply keeps status 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return out;
  }
  (void)!::write(fd, request.data(), request.size());
  std::string resp;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) resp.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  auto split = resp.find("\r\n\r\n");
  // In "HTTP/1.1 200" the code sits at offset 9 and is three characters long, hence the minimum of
  // 12 bytes.
  if (resp.size() < 12 || split == std::string::npos) return out;
  out.status = std::stoi(resp.substr(9, 3));
  std::istringstream head(resp.substr(0, split));
  std::string line;
  std::getline(head, line);  // the status line
  while (std::getline(head, line)) {
    // getline splits at the line feed only, so the carriage return is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    out.headers.emplace(line.substr(0, colon), value);
  }
  out.raw = resp.substr(split + 4);
  out.body = json::parse(out.raw, nullptr, false);
  if (out.body.is_discarded()) out.body = nullptr;
  return out;
}

Reply ServiceProcess::options(const std::string& path, const httplib::Headers& headers) {
  auto c = clientFor(port_);
  return toReply(c.Options(("/business-api" + path).c_str(), headers));
}

// Throws unless the service answers 201 with success true, so a failed setup stops the test with
// the response text. An empty company is left out of the request.
json registerUser(ServiceProcess& s, const std::string& email, const std::string& company) {
  json body = {{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"email", email}, {"password", "Str0ng-pass!"}};
  if (!company.empty()) body["company_name"] = company;
  auto r = s.post("/auth/register", body);
  if (r.status != 201 || !r.body.is_object() || r.body["success"] != true)
    throw std::runtime_error("register failed: " + std::to_string(r.status) + " " + r.raw);
  return r.body["data"];
}

std::string accessToken(const json& data) { return data["tokens"]["access_token"].get<std::string>(); }

std::string pngBytes(std::uint32_t width, std::uint32_t height) {
  // The explicit lengths are needed because the literals contain zero bytes, at which a plain
  // conversion would stop.
  std::string b = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
  for (auto v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
  b += std::string("\x08\x06\0\0\0", 5);
  b += std::string(4, '\0');  // CRC; not checked
  b += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return b;
}

}  // namespace vessra::test
