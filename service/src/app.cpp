#include "app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "domain/public_links.hpp"
#include "families.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"

namespace vessra {

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMinSecretLength = 32;

// The file's secret without its line end; empty when the file is missing or unreadable.
std::string readSecretFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string secret = ss.str();
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
  return secret;
}

void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes a fresh secret beside `path` and moves it into place in one step, so a crash leaves
// either no file or a whole one. A missing file is only ever filled by link(), which refuses
// to replace a key another service placed meanwhile; an unusable one is replaced by rename().
void placeNewSecret(const fs::path& path, bool replace) {
  std::string secret = crypto::randomHex(48);
  fs::path temp = path;
  temp += ".tmp-" + crypto::randomHex(8);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) throw std::runtime_error("could not create " + temp.string());
  bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && ::fsync(fd) == 0;
  ::close(fd);
  int placed = ok ? (replace ? ::rename(temp.c_str(), path.c_str()) : ::link(temp.c_str(), path.c_str())) : -1;
  int placeError = errno;
  ::unlink(temp.c_str());
  if (!ok) throw std::runtime_error("could not write " + temp.string());
  if (placed != 0 && !(placeError == EEXIST && !replace))
    throw std::runtime_error("could not place " + path.string() + ": " + std::strerror(placeError));
  syncFolder(path.parent_path());
}

// Owner-only folders and files: the database, secrets and outbox must not be readable by
// other accounts. New ones get that from the umask set in main; these may predate it.
void restrictPermissions(const Config& config) {
  const auto folderMode = fs::perms::owner_all;
  const auto fileMode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(config.dataDir, folderMode, fs::perm_options::replace);
  // Only our own subfolders are walked: the data folder may hold other things too.
  for (const char* folder : {"uploads", "outbox", "secrets"}) {
    fs::path root = config.dataDir / folder;
    if (!fs::is_directory(root) || fs::is_symlink(root)) continue;
    fs::permissions(root, folderMode, fs::perm_options::replace);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink()) continue;
      if (it->is_directory()) fs::permissions(it->path(), folderMode, fs::perm_options::replace);
      else if (it->is_regular_file()) fs::permissions(it->path(), fileMode, fs::perm_options::replace);
    }
  }
  if (!isPostgresUrl(config.database)) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      fs::path file = config.database + suffix;
      if (fs::is_regular_file(file)) fs::permissions(file, fileMode, fs::perm_options::replace);
    }
  }
}

}  // namespace

namespace {

// A secret from its setting, else from secrets/<file> in the data folder, made there on first
// start. Several services sharing one PostgreSQL database must share the setting.
std::string loadSecret(const Config& config, const std::string& configured, const char* setting, const char* file) {
  if (!configured.empty()) {
    if (configured.size() < kMinSecretLength)
      throw std::runtime_error(std::string(setting) + " must be at least 32 characters");
    return configured;
  }
  auto dir = config.dataDir / "secrets";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  auto path = dir / file;
  std::string secret = readSecretFile(path);
  if (secret.size() >= kMinSecretLength) return secret;
  // Missing, or left empty or cut short by a crash during an earlier first start.
  bool replace = fs::exists(path);
  if (replace) std::cerr << "vessra-service: replacing the unusable secret in " << path.string() << "\n";
  placeNewSecret(path, replace);
  secret = readSecretFile(path);
  if (secret.size() < kMinSecretLength) throw std::runtime_error("the secret in " + path.string() + " is too short");
  return secret;
}

}  // namespace

std::string loadJwtSecret(const Config& config) {
  return loadSecret(config, config.jwtSecret, "VESSRA_JWT_SECRET", "jwt.key");
}

std::unique_ptr<App> makeApp(const Config& config) {
  crypto::init();
  auto app = std::make_unique<App>();
  app->config = config;
  std::filesystem::create_directories(config.dataDir);
  restrictPermissions(config);
  app->jwtSecret = loadJwtSecret(config);
  public_links::setLifetimeDays(config.publicLinkDays);
  crypto::setSealingKey(loadSecret(config, config.credentialsKey, "VESSRA_CREDENTIALS_KEY", "credentials.key"));
  // SQLite connections are in-process and cheap: one per HTTP thread, so no request waits
  // for a session. A PostgreSQL server is shared and its connections are not: there,
  // requests wait for one of 16 rather than open connections without bound.
  app->store = std::make_unique<Store>(config.database,
                                       isPostgresUrl(config.database) ? 16 : static_cast<std::size_t>(config.threads),
                                       config.statementTimeoutSeconds);
  app->store->migrate(migrations());
  portfolios::setStatsContributors(portfolioStatsContributors());
  app->mailer = std::make_unique<Mailer>(*app->store, config);
  app->google = std::make_unique<GoogleVerifier>(config.googleClientIds, config.googleJwks);
  app->signInThrottle = std::make_unique<SignInThrottle>(std::chrono::seconds(config.signInWindowSeconds),
                                                         static_cast<std::size_t>(config.signInFailuresPerAccount),
                                                         static_cast<std::size_t>(config.signInFailuresPerAddress));
  registerAllRoutes(app->routes);
  return app;
}

}  // namespace vessra
