/*
 * Turns the command line and the VESSRA_* environment into one Config, or stops with a message and
 * an exit code. parseConfig walks the options first, then derives the data folder and database
 * path, and last reads the environment through env, splitList and parseInt. Numeric fields whose
 * variable is unset keep the initial values from Config. The first bad value ends the parse, and a
 * partly filled Config is not returned. Secrets are only copied here; their length is checked when
 * makeApp loads them.
 */
#include "config.hpp"

#include "domain/money.hpp"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <tuple>

namespace vessra {
namespace {

// An empty variable counts as unset, so `VESSRA_SMTP_URL=` has the same effect as leaving it out,
// and the fallback applies to both.
std::string env(const char* name, const std::string& fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// The first usable source wins: XDG_DATA_HOME, then HOME, then the working directory. In the last
// case the folder depends on where the service was started, so a start from elsewhere finds other
// data. Only the path is built here; makeApp creates the folder.
std::filesystem::path defaultDataDir() {
  if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty()) return std::filesystem::path(xdg) / "vessra";
  if (auto home = env("HOME"); !home.empty()) return std::filesystem::path(home) / ".local/share/vessra";
  return std::filesystem::current_path() / "vessra-data";
}

// Splits at commas and trims spaces and tabs around each item; blank items are dropped, so "a, ,b
// " gives {"a", "b"} and an empty text gives an empty list. Spaces inside an item stay.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    auto b = item.find_first_not_of(" \t");
    auto e = item.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
  }
  return out;
}

// Accepts a whole number within lo..hi, both ends included, and writes `out` only on success, so a
// refused text leaves the caller's value as it was.
bool parseInt(const std::string& text, int lo, int hi, int& out) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used);
    // stol stops at the first character that is no digit, so "80x" yields 80 with used = 2 against
    // a size of 3 and is refused. The range test comes before the cast, so the narrowing to int
    // loses nothing.
    if (used != text.size() || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    // stol throws on text without a number and on values beyond long; both count as a plain
    // refusal.
    return false;
  }
}

}  // namespace

// The defaults named in this text are typed by hand, apart from the initial values in Config and
// the fallbacks in parseConfig, so a default changed there has to be changed here too.
std::string helpText() {
  return R"(vessra-service: Vessra's local business service (REST API under /business-api)

Usage: vessra-service [options]

Options:
  --port N        TCP port (default 8787; 0 picks a free port, printed at start)
  --listen ADDR   address to listen on (default 127.0.0.1, loopback only)
  --db PATH|URL   SQLite database file, or postgresql://user@host:port/dbname
                  (default: DATA/vessra.db)
  --data DIR      data folder for uploads, the mail outbox and secrets
                  (default: $XDG_DATA_HOME/vessra or ~/.local/share/vessra)
  --web DIR       also serve the built front end from DIR at / (web mode)
  --demo          create the demo account and business on first start
  --threads N     HTTP worker threads (default 64)
  --help          show this text

Environment:
  VESSRA_PUBLIC_URL      base of links in e-mails (default http://127.0.0.1:PORT)
  VESSRA_WEB_ORIGIN      one extra origin allowed by CORS (app://localhost always is)
  VESSRA_JWT_SECRET      access-token signing secret (default: generated into DATA/secrets)
  VESSRA_CREDENTIALS_KEY seals stored gateway credentials (default: generated into DATA/secrets)
  VESSRA_ACCESS_TTL      access-token lifetime in seconds (default 900)
  VESSRA_REFRESH_TTL     refresh-token lifetime in seconds (default 2592000, 30 days)
  VESSRA_REFRESH_GRACE   seconds in which a just-rotated refresh token still renews, for
                         parallel renewals of one client (default 10; 0 = strict)
  VESSRA_SIGNIN_WINDOW   window of the sign-in failure limits in seconds (default 900)
  VESSRA_SIGNIN_ACCOUNT_LIMIT   failed sign-ins per account in the window (default 10)
  VESSRA_SIGNIN_ADDRESS_LIMIT   failed sign-ins per client address in the window (default 20)
  VESSRA_RESET_MAIL_COOLDOWN    seconds before another reset mail goes to one account
                         (default 120)
  VESSRA_MAIL_USER_LIMIT, VESSRA_MAIL_USER_WINDOW   e-mails one user may have sent in
                         the window of seconds (default 30 in 600); then 429
  VESSRA_MAIL_BUSINESS_LIMIT, VESSRA_MAIL_BUSINESS_WINDOW   the same per business
                         (default 200 in 3600)
  VESSRA_GOOGLE_CLIENT_ID  accepted audience(s) of Google ID tokens, comma-separated
  VESSRA_GOOGLE_JWKS     URL or file path of Google's signing keys
                         (default https://www.googleapis.com/oauth2/v3/certs)
  VESSRA_DEMO_PASSWORD   password of demo@vessra.local (default: generated, printed once)
  VESSRA_FAST_HASH=1     cheap password hashing, for tests only
  VESSRA_TEST_GATEWAY=1  offer the built-in "test" payment gateway (tests and demo only)
  VESSRA_ALLOWED_HOSTS   extra host names the Host header may carry, comma-separated
                         (loopback names and the --listen address always may)
  VESSRA_HEAD_TIMEOUT    seconds in which a request line and headers must arrive (default 10)
  VESSRA_CONNECTIONS_PER_ADDRESS  concurrent connections from one client address
                         (default 32; keep it below --threads)
  VESSRA_KEEPALIVE_REQUESTS  requests on one connection before it is closed (default 1000)
  VESSRA_BODY_MIN_RATE   bytes per second a request body must average after its first
                         10 seconds, or the connection is closed (default 8192)
  VESSRA_BODIES_IN_FLIGHT  request bodies received at once (default: a quarter of --threads);
                         one client address may have at most 8 of them; more get 503
  VESSRA_TRUSTED_PROXY   address(es) of reverse proxies in front of the service, comma-separated;
                         from these only, the last X-Forwarded-For hop is the client's address
  VESSRA_SMTP_URL        send mail through SMTP, e.g. smtp://host:25 or smtps://host:465
  VESSRA_SMTP_USER, VESSRA_SMTP_PASSWORD   SMTP credentials
  VESSRA_MAIL_FROM       sender address (default "Vessra <no-reply@vessra.local>")
  VESSRA_SMTP_ALLOW_PLAINTEXT=1  allow smtp:// without STARTTLS to another machine
                         (by default TLS is required unless the server is this machine)
  Mail is always written to DATA/outbox/*.eml as well; queued mail is retried after a
  restart and with growing delays after a failure.
  VESSRA_OUTBOX_RETENTION  seconds a sent or written message stays in the outbox
                         (default 86400); a reset link goes as soon as it expires
  VESSRA_DB_STATEMENT_TIMEOUT  PostgreSQL: seconds before a statement is cancelled
                         (default 30; 0 = no limit)
  VESSRA_AFFILIATE_COMMISSION   commission on referred accounts' charges, in percent
                         (default 20; up to two decimals)
  VESSRA_AFFILIATE_LINK_BASE    share address of referral codes, "{code}" or ending in
                         "aff=" (default {VESSRA_PUBLIC_URL}/signup?aff=)
  VESSRA_MARKETING_ASSET_HOST   host of /assets/marketing/ pictures (default VESSRA_PUBLIC_URL)
  VESSRA_PUBLIC_LINK_DAYS       days an invoice's or quote's public link stays valid after it
                         was made or last sent (default 60)
  VESSRA_PAYFAST_NOTIFY_SOURCES address ranges PayFast's payment notices may come from,
                         comma-separated CIDR (default: PayFast's published ranges)
  VESSRA_PAYFAST_VALIDATE_URL   where PayFast notices are confirmed (default PayFast's own,
                         live or sandbox by the gateway's test mode)
  VESSRA_YOCO_API_BASE   Yoco's checkout API (default https://payments.yoco.com)
  VESSRA_IKHOKHA_API_BASE  iKhokha's API (default https://api.ikhokha.com)
)";
}

// Leaves exitCode 0 for success and for --help, so the caller has to tell the two apart by the
// returned optional; a refused setting gives 2.
std::optional<Config> parseConfig(int argc, char** argv, int& exitCode) {
  Config c;
  exitCode = 0;
  auto fail = [&](const std::string& msg) -> std::optional<Config> {
    std::cerr << "vessra-service: " << msg << "\n(see --help)\n";
    exitCode = 2;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves i onto it, so the loop's ++i goes on
    // behind it: for `--port 9000 --demo`, i goes from 1 to 2 here and the loop continues at 3.
    // False when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // Arguments are handled from left to right, so help is printed only if no earlier argument was
    // refused; nothing after it is looked at, nor is the environment.
    if (a == "--help" || a == "-h") {
      std::cout << helpText();
      return std::nullopt;
    } else if (a == "--demo") {
      c.demo = true;
    } else if (a == "--port") {
      if (!value(v) || !parseInt(v, 0, 65535, c.port)) return fail("--port needs a number 0-65535");
    } else if (a == "--threads") {
      if (!value(v) || !parseInt(v, 4, 1024, c.threads)) return fail("--threads needs a number 4-1024");
    } else if (a == "--listen") {
      if (!value(c.listenAddress)) return fail("--listen needs an address");
    } else if (a == "--db") {
      if (!value(c.database)) return fail("--db needs a path or URL");
    } else if (a == "--data") {
      if (!value(v)) return fail("--data needs a folder");
      c.dataDir = v;
    } else if (a == "--web") {
      if (!value(v)) return fail("--web needs a folder");
      c.webDir = std::filesystem::path(v);
    } else {
      return fail("unknown option " + a);
    }
  }
  // These defaults wait until the loop is over because the database path is built from the data
  // folder: `--data /srv/v` alone gives /srv/v/vessra.db, wherever the option stood. A --db value
  // is kept as given and is not placed under the data folder.
  if (c.dataDir.empty()) c.dataDir = defaultDataDir();
  if (c.database.empty()) c.database = (c.dataDir / "vessra.db").string();
  if (c.webDir && !std::filesystem::is_directory(*c.webDir))
    return fail("--web folder does not exist: " + c.webDir->string());

  // Trailing slashes go so that a path beginning with a slash can be appended without doubling it.
  // An empty result is kept, and App::publicUrl then falls back to the loopback address with the
  // bound port.
  c.publicUrl = env("VESSRA_PUBLIC_URL");
  while (!c.publicUrl.empty() && c.publicUrl.back() == '/') c.publicUrl.pop_back();
  c.corsOrigins = {"app://localhost"};
  if (auto o = env("VESSRA_WEB_ORIGIN"); !o.empty()) c.corsOrigins.push_back(o);
  // Empty means no setting, and loadSecret then reads or creates the key file. A value under 32
  // characters passes here and is refused there.
  c.jwtSecret = env("VESSRA_JWT_SECRET");
  c.credentialsKey = env("VESSRA_CREDENTIALS_KEY");
  c.googleClientIds = splitList(env("VESSRA_GOOGLE_CLIENT_ID"));
  c.googleJwks = env("VESSRA_GOOGLE_JWKS", "https://www.googleapis.com/oauth2/v3/certs");
  // Only the exact text "1" turns these switches on; "true" or "yes" leaves them off.
  c.fastHash = env("VESSRA_FAST_HASH") == "1";
  c.testGateway = env("VESSRA_TEST_GATEWAY") == "1";
  // From here on most numbers follow one pattern: an unset variable skips parseInt and leaves the
  // default, and a set one must parse within the range or the start is refused. The order around
  // && matters, since parseInt refuses an empty text.
  if (auto t = env("VESSRA_ACCESS_TTL"); !t.empty() && !parseInt(t, 10, 86400, c.accessTtlSeconds))
    return fail("VESSRA_ACCESS_TTL must be 10-86400 seconds");
  if (auto t = env("VESSRA_REFRESH_TTL"); !t.empty() && !parseInt(t, 60, 365 * 86400, c.refreshTtlSeconds))
    return fail("VESSRA_REFRESH_TTL must be 60-31536000 seconds");
  if (auto t = env("VESSRA_REFRESH_GRACE"); !t.empty() && !parseInt(t, 0, 120, c.refreshGraceSeconds))
    return fail("VESSRA_REFRESH_GRACE must be 0-120 seconds");
  c.allowedHosts = splitList(env("VESSRA_ALLOWED_HOSTS"));
  c.trustedProxies = splitList(env("VESSRA_TRUSTED_PROXY"));
  if (auto t = env("VESSRA_BODY_MIN_RATE"); !t.empty() && !parseInt(t, 1, 1 << 30, c.bodyMinBytesPerSecond))
    return fail("VESSRA_BODY_MIN_RATE needs a number of bytes per second");
  // The range starts at 1, so the default 0, which stands for a quarter of the threads, is reached
  // by leaving the variable unset; a 0 given explicitly is refused.
  if (auto t = env("VESSRA_BODIES_IN_FLIGHT"); !t.empty() && !parseInt(t, 1, 4096, c.bodiesInFlight))
    return fail("VESSRA_BODIES_IN_FLIGHT needs a number 1-4096");
  if (auto t = env("VESSRA_HEAD_TIMEOUT"); !t.empty() && !parseInt(t, 1, 300, c.headTimeoutSeconds))
    return fail("VESSRA_HEAD_TIMEOUT must be 1-300 seconds");
  if (auto t = env("VESSRA_CONNECTIONS_PER_ADDRESS"); !t.empty() && !parseInt(t, 1, 4096, c.connectionsPerAddress))
    return fail("VESSRA_CONNECTIONS_PER_ADDRESS must be 1-4096");
  if (auto t = env("VESSRA_KEEPALIVE_REQUESTS"); !t.empty() && !parseInt(t, 1, 1000000, c.keepAliveRequests))
    return fail("VESSRA_KEEPALIVE_REQUESTS must be 1-1000000");
  if (auto t = env("VESSRA_SIGNIN_WINDOW"); !t.empty() && !parseInt(t, 1, 86400, c.signInWindowSeconds))
    return fail("VESSRA_SIGNIN_WINDOW must be 1-86400 seconds");
  if (auto t = env("VESSRA_SIGNIN_ACCOUNT_LIMIT"); !t.empty() && !parseInt(t, 1, 100000, c.signInFailuresPerAccount))
    return fail("VESSRA_SIGNIN_ACCOUNT_LIMIT must be 1-100000");
  if (auto t = env("VESSRA_SIGNIN_ADDRESS_LIMIT"); !t.empty() && !parseInt(t, 1, 100000, c.signInFailuresPerAddress))
    return fail("VESSRA_SIGNIN_ADDRESS_LIMIT must be 1-100000");
  if (auto t = env("VESSRA_RESET_MAIL_COOLDOWN"); !t.empty() && !parseInt(t, 0, 86400, c.resetMailCooldownSeconds))
    return fail("VESSRA_RESET_MAIL_COOLDOWN must be 0-86400 seconds");
  // Runs the same two checks for the user and the business limits. The tuples hold pointers, so
  // writing through limit and window changes c.mailLimits although the tuples themselves are
  // copies.
  for (auto [name, limit, window] : {std::tuple{"USER", &c.mailLimits.perUser, &c.mailLimits.userWindow},
                                     std::tuple{"BUSINESS", &c.mailLimits.perBusiness, &c.mailLimits.businessWindow}}) {
    int value = 0;
    std::string prefix = std::string("VESSRA_MAIL_") + name;
    if (auto t = env((prefix + "_LIMIT").c_str()); !t.empty()) {
      if (!parseInt(t, 1, 1000000, value)) return fail(prefix + "_LIMIT must be 1-1000000");
      *limit = static_cast<std::size_t>(value);
    }
    if (auto t = env((prefix + "_WINDOW").c_str()); !t.empty()) {
      if (!parseInt(t, 1, 7 * 86400, value)) return fail(prefix + "_WINDOW must be 1-604800 seconds");
      *window = std::chrono::seconds(value);
    }
  }
  c.demoPassword = env("VESSRA_DEMO_PASSWORD");
  c.smtpUrl = env("VESSRA_SMTP_URL");
  c.smtpUser = env("VESSRA_SMTP_USER");
  c.smtpPassword = env("VESSRA_SMTP_PASSWORD");
  c.mailFrom = env("VESSRA_MAIL_FROM", "Vessra <no-reply@vessra.local>");
  c.smtpAllowPlaintext = env("VESSRA_SMTP_ALLOW_PLAINTEXT") == "1";
  if (auto t = env("VESSRA_OUTBOX_RETENTION"); !t.empty() && !parseInt(t, 1, 365 * 86400, c.outboxRetentionSeconds))
    return fail("VESSRA_OUTBOX_RETENTION must be 1-31536000 seconds");
  if (auto t = env("VESSRA_DB_STATEMENT_TIMEOUT"); !t.empty() && !parseInt(t, 0, 86400, c.statementTimeoutSeconds))
    return fail("VESSRA_DB_STATEMENT_TIMEOUT must be 0-86400 seconds");
  if (auto t = env("VESSRA_AFFILIATE_COMMISSION"); !t.empty()) {
    // The commission is kept in hundredths of a percent: 20 percent is 2000, and the upper bound
    // 10000 is 100 percent. The result of parseScaled is tested for being empty first because the
    // comparisons read its value.
    auto bp = money::parseScaled(t, 2);
    if (!bp || *bp < 0 || *bp > 10000) return fail("VESSRA_AFFILIATE_COMMISSION must be a percent 0-100");
    c.affiliateCommissionBasisPoints = *bp;
  }
  // An empty value stays empty; the default address is not filled in here, so code that uses the
  // field has to handle it.
  c.affiliateLinkBase = env("VESSRA_AFFILIATE_LINK_BASE");
  c.marketingAssetBase = env("VESSRA_MARKETING_ASSET_HOST");
  while (!c.marketingAssetBase.empty() && c.marketingAssetBase.back() == '/') c.marketingAssetBase.pop_back();
  if (auto t = env("VESSRA_PUBLIC_LINK_DAYS"); !t.empty() && !parseInt(t, 1, 3650, c.publicLinkDays))
    return fail("VESSRA_PUBLIC_LINK_DAYS must be 1-3650 days");
  c.payfastNotifySources = splitList(env("VESSRA_PAYFAST_NOTIFY_SOURCES"));
  c.payfastValidateUrl = env("VESSRA_PAYFAST_VALIDATE_URL");
  c.yocoApiBase = env("VESSRA_YOCO_API_BASE");
  while (!c.yocoApiBase.empty() && c.yocoApiBase.back() == '/') c.yocoApiBase.pop_back();
  c.ikhokhaApiBase = env("VESSRA_IKHOKHA_API_BASE");
  while (!c.ikhokhaApiBase.empty() && c.ikhokhaApiBase.back() == '/') c.ikhokhaApiBase.pop_back();
  return c;
}

}  // namespace vessra
