// What the service keeps on disk and in its database: owner-only files, a secret that survives
// a crash during the first start, mail that survives a restart and leaves in time, SMTP that
// does not fall back to clear text, and database sessions that recover from a dropped connection.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

#include <soci/postgresql/soci-postgresql.h>

namespace vessra::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts the real service through ServiceProcess, drives it over HTTP, then judges it
// from outside: by file modes and contents, its log, its database and the mail an SMTP listener
// received. SharedData holds a folder and database that outlive one process, so a second start can
// be checked against what the first left behind. Mail tests trigger a password reset, because
// filesIn drops sign-up confirmations and the reset mail is then the one message to count. Effects
// that happen in the background are awaited by polling with waitFor.
class StorageMailTest : public ServiceTest {};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  // A path that cannot be read gives 0, which equals neither 0700 nor 0600, so a missing file
  // fails the mode checks.
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// The files of `dir`, the sign-up confirmation mails left out: these tests follow other mail.
std::vector<fs::path> filesIn(const fs::path& dir, const std::string& extension = "") {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code, a folder that does not exist yet gives an empty list instead of an
  // exception. SmtpCatcher::messages() may be polled before anything has been delivered.
  for (auto& e : fs::directory_iterator(dir, ec)) {
    // The extension is compared with its dot, as in ".eml"; without one, every regular file
    // counts, temporary files included.
    if (!e.is_regular_file() || (!extension.empty() && e.path().extension() != extension)) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!isSignUpConfirmation(text)) out.push_back(e.path());
  }
  return out;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  // One last look after the deadline, so a condition met during the final 100 ms sleep still
  // counts and `done` runs at least once.
  return done();
}

// Binding with port 0, left by the zeroed address, lets the kernel choose; getsockname then tells
// which port it was. The socket is closed again, so nothing listens there: the restart test uses
// that for a refused connection, SmtpCatcher as a port to listen on.
int unusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A completed TCP connect is the whole test; no SMTP is spoken. `host` must be a dotted IPv4
// address, as inet_pton resolves no names.
bool acceptsConnections(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// An address of this machine that is not loopback, or "" without one.
std::string outsideAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
    // getifaddrs may list interfaces without an address, so the null check has to come before the
    // family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    found = ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  }
  ::freeifaddrs(list);
  return found;
}

// Debian's aiosmtpd as a mail catcher: every message it accepts lands in DIR/new/.
class SmtpCatcher {
 public:
  explicit SmtpCatcher(const fs::path& maildir, const std::string& host = "127.0.0.1")
      : maildir_(maildir), host_(host), port_(unusedPort()) {
    // The child becomes the Python server, or exits with 127 if it cannot be run. The parent goes
    // on to poll the port, so a constructed catcher already accepts mail.
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string listen = host + ":" + std::to_string(port_);
      ::execl("/usr/bin/python3", "python3", "-m", "aiosmtpd", "-n", "-l", listen.c_str(), "-c",
              "aiosmtpd.handlers.Mailbox", maildir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (!waitFor([&] { return acceptsConnections(host_, port_); }, 30s))
      throw std::runtime_error("the SMTP catcher (python3-aiosmtpd) did not start");
  }
  // Waiting after the signal reaps the child, so the server has ended when the destructor returns.
  ~SmtpCatcher() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would signal and reap the same process a second time.
  SmtpCatcher(const SmtpCatcher&) = delete;
  SmtpCatcher& operator=(const SmtpCatcher&) = delete;

  std::string url() const { return "smtp://" + host_ + ":" + std::to_string(port_); }
  std::vector<fs::path> messages() const { return filesIn(maildir_ / "new"); }

 private:
  fs::path maildir_;
  std::string host_;
  int port_;
  int pid_ = -1;
};

// A folder of the test's own, so that several runs of the service can share one data folder
// and database (a later --data or --db wins over the ones ServiceProcess passes).
struct SharedData {
  // `data` and `database` are built from `folder`, and members are initialised in declaration
  // order, so it must stay first.
  fs::path folder = makeTempDir("vessra-keep");
  fs::path data = folder / "data";
  std::string database = freshDatabase(folder);
  // Declare a SharedData before the services that use it: locals are destroyed in reverse order,
  // so the folder goes last. The error code keeps a failed removal from throwing out of the
  // destructor.
  ~SharedData() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  ServiceProcess::Options options(std::map<std::string, std::string> env = {}) const {
    return {.env = std::move(env), .args = {"--data", data.string(), "--db", database}};
  }
};

// Returns the first token in the mail, ended by the first character outside the URL-safe set:
// "reset-password?token=ab-9_Z" followed by a line break gives "ab-9_Z". No link gives "", which
// callers must rule out before comparing.
std::string resetTokenIn(const std::string& mail) {
  std::smatch m;
  if (!std::regex_search(mail, m, std::regex(R"(reset-password\?token=([A-Za-z0-9_-]+))"))) return "";
  return m[1];
}

TEST_F(StorageMailTest, DataFolderDatabaseAndSecretsAreOwnerOnly) {
  SharedData shared;
  // Folders left by an earlier version with the usual umask are tightened at start.
  fs::create_directories(shared.data / "uploads" / "avatars");
  // These permissions add up to 0755, set explicitly so that the starting point does not depend on
  // the umask of the test run.
  for (const auto& dir : {shared.data, shared.data / "uploads", shared.data / "uploads" / "avatars"})
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);

  ServiceProcess s(shared.options());
  registerUser(s, "nomsa@example.com");
  ASSERT_EQ(s.post("/auth/forgot-password", {{"email", "nomsa@example.com"}}).status, 200);

  for (const auto& dir : {shared.data, shared.data / "uploads", shared.data / "uploads" / "avatars",
                          shared.data / "secrets", shared.data / "outbox"})
    EXPECT_EQ(modeOf(dir), 0700u) << dir;
  // The reset request above is what puts this one message, and so a file to check, in the outbox.
  auto mails = filesIn(shared.data / "outbox", ".eml");
  ASSERT_EQ(mails.size(), 1u);
  std::vector<fs::path> files = {shared.data / "secrets" / "jwt.key", mails[0]};
  // SQLite's side files exist only in some journal modes and moments, so each is checked only when
  // present; the empty suffix is the database itself.
  if (backend() == "sqlite")
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      if (fs::exists(shared.database + suffix)) files.push_back(shared.database + suffix);
  for (const auto& file : files) EXPECT_EQ(modeOf(file), 0600u) << file;
}

TEST_F(StorageMailTest, AnEmptyOrShortSecretFileIsReplacedAndTheServiceStarts) {
  // The second leftover is 10 bytes long, below the 32 the test expects of a usable secret.
  for (std::string leftOver : {"", "cut-short\n"}) {
    SCOPED_TRACE("secret file: '" + leftOver + "'");
    SharedData shared;
    fs::path key = shared.data / "secrets" / "jwt.key";
    fs::create_directories(key.parent_path());
    std::ofstream(key) << leftOver;

    std::string token;
    {
      ServiceProcess first(shared.options());
      token = accessToken(registerUser(first, "ayanda@example.com"));
      EXPECT_EQ(first.get("/auth/profile", token).status, 200);
    }
    std::string secret = readAll(key);
    EXPECT_GE(secret.size(), 32u);
    EXPECT_EQ(modeOf(key), 0600u);
    // Only the two keys (access tokens, stored credentials): no temporary file is left behind.
    EXPECT_EQ(filesIn(key.parent_path(), ".key").size(), 2u);
    EXPECT_EQ(filesIn(key.parent_path()).size(), 2u) << "no temporary file is left behind";
    // The secret written is the one used: tokens signed before a restart still verify.
    ServiceProcess second(shared.options());
    EXPECT_EQ(second.get("/auth/profile", token).status, 200);
    // An unchanged file shows that a good secret is kept, not generated again at each start.
    EXPECT_EQ(readAll(key), secret);
  }
}

TEST_F(StorageMailTest, QueuedMailIsDeliveredAfterARestartAndNoLogShowsTheLink) {
  SharedData shared;
  std::string token, firstLog;
  {
    // Nothing listens there: the send fails and the message stays queued.
    ServiceProcess first(shared.options({{"VESSRA_SMTP_URL", "smtp://127.0.0.1:" + std::to_string(unusedPort())}}));
    registerUser(first, "lindiwe@example.com");
    ASSERT_EQ(first.post("/auth/forgot-password", {{"email", "lindiwe@example.com"}}).status, 200);
    // The log line proves that a delivery was tried and failed before the first service ends;
    // without the wait, the restart might find a message never attempted.
    ASSERT_TRUE(waitFor([&] { return first.log().find("not sent (attempt 1 of") != std::string::npos; }, 60s))
        << first.log();
    auto mails = filesIn(shared.data / "outbox", ".eml");
    ASSERT_EQ(mails.size(), 1u);
    token = resetTokenIn(readAll(mails[0]));
    ASSERT_FALSE(token.empty());
    // Copied now, because the log is searched for the token after `first` is gone.
    firstLog = first.log();
  }

  SmtpCatcher catcher(shared.folder / "maildir");
  ServiceProcess second(shared.options({{"VESSRA_SMTP_URL", catcher.url()}}));
  ASSERT_TRUE(waitFor([&] { return catcher.messages().size() == 1; }, 60s)) << second.log();
  std::string delivered = readAll(catcher.messages()[0]);
  EXPECT_NE(delivered.find("lindiwe@example.com"), std::string::npos);
  EXPECT_EQ(resetTokenIn(delivered), token);
  // Delivered once, and the link still works.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(catcher.messages().size(), 1u);
  EXPECT_EQ(second.post("/auth/reset-password", {{"token", token}, {"password", "N3w-password!"}}).status, 200);

  EXPECT_EQ(firstLog.find(token), std::string::npos) << firstLog;
  EXPECT_EQ(second.log().find(token), std::string::npos) << second.log();
}

TEST_F(StorageMailTest, SmtpToAnotherMachineRequiresTlsUnlessClearTextIsAllowed) {
  std::string address = outsideAddress();
  if (address.empty()) GTEST_SKIP() << "this machine has no address besides loopback";
  auto folder = makeTempDir("vessra-smtp");
  SmtpCatcher catcher(folder / "maildir", address);  // offers no STARTTLS
  // The order matters, as both runs share one catcher: the refusing run must find it empty, and
  // the allowed run expects exactly one message.
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "clear text allowed" : "TLS required");
    std::map<std::string, std::string> env = {{"VESSRA_SMTP_URL", catcher.url()}};
    if (allowed) env["VESSRA_SMTP_ALLOW_PLAINTEXT"] = "1";
    ServiceProcess s({.env = env, .args = {}});
    registerUser(s, "zanele@example.com");
    ASSERT_EQ(s.post("/auth/forgot-password", {{"email", "zanele@example.com"}}).status, 200);
    if (allowed) {
      EXPECT_TRUE(waitFor([&] { return catcher.messages().size() == 1; }, 60s)) << s.log();
    } else {
      // Waiting for the failed attempt gives the empty mailbox its meaning; checked earlier, it
      // would be empty simply because nothing had been tried.
      EXPECT_TRUE(waitFor([&] { return s.log().find("not sent (attempt 1 of") != std::string::npos; }, 60s)) << s.log();
      EXPECT_TRUE(catcher.messages().empty());
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST_F(StorageMailTest, TheOutboxKeepsMessagesOnlyForTheRetention) {
  ServiceProcess s({.env = {{"VESSRA_OUTBOX_RETENTION", "3"}}, .args = {}});
  registerUser(s, "refilwe@example.com");
  ASSERT_EQ(s.post("/auth/forgot-password", {{"email", "refilwe@example.com"}}).status, 200);
  auto outbox = s.dataDir() / "outbox";
  // Seen present first, so that the empty folder below means removal and not a message never
  // written.
  EXPECT_EQ(filesIn(outbox, ".eml").size(), 1u);
  EXPECT_TRUE(waitFor([&] { return filesIn(outbox).empty(); }, 30s));
  Store store(s.database(), 1);
  // COUNT(*) cannot return -1, so a query that stored nothing would fail the check.
  long long rows = -1;
  store.read([&](soci::session& sql) { sql << "SELECT COUNT(*) FROM mail_outbox", soci::into(rows); });
  EXPECT_EQ(rows, 0);
}

TEST_F(StorageMailTest, PostgresSessionsRecoverWhenTheirConnectionsAreEnded) {
  if (backend() != "postgresql") GTEST_SKIP() << "PostgreSQL only";
  ServiceProcess s;
  std::string token = accessToken(registerUser(s, "bongani@example.com"));
  ASSERT_EQ(s.get("/auth/profile", token).status, 200);

  // A connection of the test's own, outside the service's pool; the queries leave it out by
  // pg_backend_pid().
  soci::session admin(*soci::factory_postgresql(), postgresConnectionString(s.database()));
  // The second round ends the connections opened during recovery, so recovering once is not
  // enough.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int> pids;
    soci::rowset<int> found = (admin.prepare << "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                "AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
    for (int pid : found) pids.push_back(pid);
    // Without a connection to end, the round would prove nothing.
    ASSERT_FALSE(pids.empty());
    std::string list;
    for (int pid : pids) list += (list.empty() ? "" : ",") + std::to_string(pid);
    int ended = 0;
    // COUNT includes false results too, so this shows that every listed process was still there;
    // that they have really ended is settled by the wait below, since termination is asynchronous.
    admin << "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid IN (" + list + ")",
        soci::into(ended);
    ASSERT_EQ(ended, static_cast<int>(pids.size()));
    ASSERT_TRUE(waitFor(
        [&] {
          int left = 0;
          admin << "SELECT COUNT(*) FROM pg_stat_activity WHERE pid IN (" + list + ")", soci::into(left);
          return left == 0;
        },
        30s));
    // Parallel requests, so that many pooled sessions are used: none fails.
    std::vector<std::thread> clients;
    // Each thread writes only its own slot and the vector is not resized, so no lock is needed. A
    // slot left at 0 fails the check for 200.
    std::vector<int> statuses(24, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i)
      clients.emplace_back([&, i] { statuses[i] = s.get("/auth/profile", token).status; });
    // All threads are joined before the statuses are read.
    for (auto& c : clients) c.join();
    for (int status : statuses) EXPECT_EQ(status, 200);
    EXPECT_EQ(s.get("/health").status, 200);
    auto login = s.post("/auth/login", {{"email", "bongani@example.com"}, {"password", "Str0ng-pass!"}});
    EXPECT_EQ(login.status, 200) << login.raw;
  }
}

}  // namespace
}  // namespace vessra::test
