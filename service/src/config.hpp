#pragma once
// Command line and environment settings of the service, resolved once at start.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/mail_limit_settings.hpp"

namespace vessra {

struct Config {
  int port = 8787;
  std::string listenAddress = "127.0.0.1";
  std::string database;           // file path, or a postgresql:// URL
  std::filesystem::path dataDir;  // uploads, outbox, secrets
  std::optional<std::filesystem::path> webDir;
  bool demo = false;

  std::string publicUrl;  // base of links in e-mails
  std::vector<std::string> corsOrigins;
  std::string jwtSecret;  // empty: generated into the data folder
  // Seals stored gateway credentials; empty: generated into the data folder.
  std::string credentialsKey;
  std::vector<std::string> googleClientIds;
  std::string googleJwks;
  bool fastHash = false;
  // Offers the built-in "test" payment gateway, which completes payments on this machine.
  bool testGateway = false;
  int accessTtlSeconds = 900;
  int refreshTtlSeconds = 30 * 24 * 3600;
  // A refresh token presented again this soon after its rotation is taken as a parallel
  // renewal of the same client (the front end renews per request), not as theft.
  int refreshGraceSeconds = 10;
  // Failed sign-ins (wrong password, invalid reset link, taken address at registration)
  // allowed per account and per client address within the window; then 429.
  int signInWindowSeconds = 15 * 60;
  int signInFailuresPerAccount = 10;
  int signInFailuresPerAddress = 20;
  // Addresses of reverse proxies in front of the service (VESSRA_TRUSTED_PROXY): from these
  // only, the last X-Forwarded-For hop is taken as the client's address.
  std::vector<std::string> trustedProxies;
  // A reset link asked for again this soon is not sent again; the earlier one stays valid.
  int resetMailCooldownSeconds = 120;
  // Mail sent on a member's behalf, per user and per business in sliding windows; then 429.
  MailLimitSettings mailLimits;
  std::string demoPassword;
  std::string smtpUrl, smtpUser, smtpPassword, mailFrom;
  // Clear-text SMTP to another machine (credentials and links readable on the way).
  bool smtpAllowPlaintext = false;
  // How long a delivered (or failed) message stays in the outbox. A message carrying a link
  // goes when the link expires, whichever comes first.
  int outboxRetentionSeconds = 24 * 3600;
  // PostgreSQL: a statement running longer is cancelled (0: no limit).
  int statementTimeoutSeconds = 30;
  int threads = 64;
  // Names besides loopback and the listen address that the Host header may carry (a page
  // of another site reaching the service through DNS rebinding carries its own name).
  std::vector<std::string> allowedHosts;
  // Slow and greedy clients: the request head's deadline, connections per client address,
  // keep-alive requests per connection.
  int headTimeoutSeconds = 10;
  int connectionsPerAddress = 32;
  int keepAliveRequests = 1000;
  // Slow bodies: after its first seconds a body must average this rate; bodies received at
  // once (0: a quarter of the threads).
  int bodyMinBytesPerSecond = 8192;
  int bodiesInFlight = 0;
  // Referral programme: commission on a referred account's charges (basis points, 20 %),
  // the share address of a code (empty: {publicUrl}/signup?aff=) and the host of the
  // marketing pictures (empty: publicUrl).
  long long affiliateCommissionBasisPoints = 2000;
  std::string affiliateLinkBase;
  std::string marketingAssetBase;
  // Online payments: the address ranges PayFast's notices may come from (empty: PayFast's
  // published ones) and where they are confirmed (empty: PayFast's own, live or sandbox).
  std::vector<std::string> payfastNotifySources;
  std::string payfastValidateUrl;
  // Yoco's checkout API and iKhokha's API (empty: their public addresses).
  std::string yocoApiBase, ikhokhaApiBase;
  // Days an invoice's or quote's public link stays valid after it was made or last sent.
  int publicLinkDays = 60;
};

// Parses argv and the environment. Returns nullopt after printing help or an error;
// `exitCode` then says how to leave.
std::optional<Config> parseConfig(int argc, char** argv, int& exitCode);
std::string helpText();

}  // namespace vessra
