#include "app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "routes/routes.hpp"
#include "security/crypto.hpp"

namespace vessra {

std::string App::publicUrl() const {
  if (!config.publicUrl.empty()) return config.publicUrl;
  return "http://127.0.0.1:" + std::to_string(boundPort);
}

std::string loadJwtSecret(const Config& config) {
  if (!config.jwtSecret.empty()) {
    if (config.jwtSecret.size() < 32) throw std::runtime_error("VESSRA_JWT_SECRET must be at least 32 characters");
    return config.jwtSecret;
  }
  auto dir = config.dataDir / "secrets";
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  auto path = dir / "jwt.key";
  if (!std::filesystem::exists(path)) {
    std::string secret = crypto::randomHex(48);
    // O_EXCL: two services starting on one folder cannot both write a key.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
      ::close(fd);
      if (!ok) throw std::runtime_error("could not write " + path.string());
      return secret;
    }
  }
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string secret = ss.str();
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
  if (secret.size() < 32) throw std::runtime_error("the secret in " + path.string() + " is too short");
  return secret;
}

std::unique_ptr<App> makeApp(const Config& config) {
  crypto::init();
  auto app = std::make_unique<App>();
  app->config = config;
  std::filesystem::create_directories(config.dataDir);
  app->jwtSecret = loadJwtSecret(config);
  // SQLite connections are in-process and cheap: one per HTTP thread, so no request waits
  // for a session. A PostgreSQL server is shared and its connections are not: there,
  // requests wait for one of 16 rather than open connections without bound.
  app->store = std::make_unique<Store>(config.database,
                                       isPostgresUrl(config.database) ? 16 : static_cast<std::size_t>(config.threads));
  app->store->migrate();
  app->mailer = std::make_unique<Mailer>(*app->store, config);
  app->google = std::make_unique<GoogleVerifier>(config.googleClientIds, config.googleJwks);
  app->signInThrottle = std::make_unique<SignInThrottle>(
      std::chrono::seconds(config.signInWindowSeconds), static_cast<std::size_t>(config.signInFailuresPerAccount),
      static_cast<std::size_t>(config.signInFailuresPerAddress));
  registerAllRoutes(app->routes);
  return app;
}

}  // namespace vessra
