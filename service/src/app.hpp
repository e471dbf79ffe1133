#pragma once
// Everything a handler may reach: settings, the store, mail, keys and the route table.
#include <memory>
#include <string>

#include "config.hpp"
#include "domain/accounts.hpp"
#include "http/route_table.hpp"
#include "mail/mailer.hpp"
#include "security/google_id_token.hpp"
#include "security/throttle.hpp"
#include "store/store.hpp"

namespace vessra {

struct App {
  Config config;
  std::unique_ptr<Store> store;
  std::unique_ptr<Mailer> mailer;
  std::unique_ptr<GoogleVerifier> google;
  std::unique_ptr<SignInThrottle> signInThrottle;
  std::string jwtSecret;
  RouteTable routes;

  // Base of links in e-mails: VESSRA_PUBLIC_URL, else this service's own address.
  std::string publicUrl() const {
    return config.publicUrl.empty() ? "http://127.0.0.1:" + std::to_string(boundPort) : config.publicUrl;
  }
  int boundPort = 0;

  // The parts the account functions take.
  operator accounts::Services() const { return {store.get(), config, jwtSecret}; }
};

// Builds the app: data folder, secret, store (migrated), mail, Google verifier and routes.
std::unique_ptr<App> makeApp(const Config& config);

// Loads VESSRA_JWT_SECRET, or the secret kept in DATA/secrets/jwt.key (created 0600 on first start).
std::string loadJwtSecret(const Config& config);

}  // namespace vessra
