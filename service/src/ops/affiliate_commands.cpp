/*
 * Two operator commands that work directly on the service's database: one records a charge for an
 * account and reports any commission credited for it, the other lists payouts or settles one as
 * paid or rejected. Both first separate their own options from the service's and check them, so a
 * usage error ends the command before the database is opened. The remaining arguments then select
 * the database, and the work runs in a read or write callback of the store. The exit code is 2 for
 * wrong usage, 1 when no store is opened or the work throws, and 0 otherwise.
 */
#include "ops/affiliate_commands.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.hpp"
#include "core/api_error.hpp"
#include "domain/affiliates.hpp"
#include "domain/money.hpp"
#include "families.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// The command's own options, and the rest (--db, --data) for the service's option parser.
struct CommandLine {
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)
  std::vector<std::string> serviceArgs;
};

// Names must match exactly, so "--amount=5" is passed on to the service's parser. The argument
// after a value option is its value whatever it looks like: "--amount -5" reaches the amount check
// as "-5". A missing value sets error and returns a partly filled line, so callers test error
// first.
CommandLine split(int argc, char** argv, const std::vector<std::string>& withValue,
                  const std::vector<std::string>& flags, std::string& error) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool takesValue = std::find(withValue.begin(), withValue.end(), a) != withValue.end();
    bool isFlag = std::find(flags.begin(), flags.end(), a) != flags.end();
    if (takesValue) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return line;
      }
      line.options.emplace_back(a, argv[++i]);
    } else if (isFlag) {
      line.options.emplace_back(a, "");
    } else {
      line.serviceArgs.push_back(a);
    }
  }
  return line;
}

// The first occurrence wins: "--pay 3 --pay 4" yields 3. A flag that was given yields an empty
// string, so test it with has_value().
std::optional<std::string> option(const CommandLine& line, const std::string& name) {
  for (const auto& [key, value] : line.options)
    if (key == name) return value;
  return std::nullopt;
}

// The service's database, as `vessra-service` with the same --db/--data would open it.
std::unique_ptr<Store> openStore(const std::vector<std::string>& serviceArgs, Config& config) {
  // The parser expects the layout of main's argv, with the program name first.
  std::vector<std::string> args = {"vessra-service"};
  args.insert(args.end(), serviceArgs.begin(), serviceArgs.end());
  std::vector<char*> argv;
  argv.reserve(args.size());
  // These pointers lead into the strings of args, which must stay unchanged until parseConfig
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  int exitCode = 0;
  auto parsed = parseConfig(static_cast<int>(argv.size()), argv.data(), exitCode);
  if (!parsed) return nullptr;
  config = *parsed;
  // A mistyped file path ends here, before a store is opened or migrated for it. A PostgreSQL URL
  // has no file to look for.
  if (!isPostgresUrl(config.database) && !std::filesystem::exists(config.database)) {
    std::cerr << "no database at " << config.database << " (start the service once, or name it with --db)\n";
    return nullptr;
  }
  auto store = std::make_unique<Store>(config.database, 1, config.statementTimeoutSeconds);
  // Runs for each command, so even a plain --list can bring an older schema up to date.
  store->migrate(migrations());
  return store;
}

std::string amountText(std::int64_t cents) { return money::centsText(cents) + " " + affiliates::kCurrency; }

// Returns the exit code, so that callers can report and leave in one statement.
int usage(const std::string& command, const std::string& error) {
  std::cerr << "vessra-service " << command << ": " << error << "\n";
  if (command == "charge")
    std::cerr
        << "usage: vessra-service charge --account EMAIL --amount 199.00 --description TEXT [--db ...] [--data ...]\n";
  else
    std::cerr << "usage: vessra-service payouts --list [--status pending|paid|rejected] | --pay ID | --reject ID "
                 "[--db ...] [--data ...]\n";
  return 2;
}

// The column order must match the header line printed by runPayoutsCommand. A dash keeps an empty
// destination or an unset processing time visible as a column.
void printPayout(const affiliates::Payout& p) {
  std::cout << p.id << "\t" << p.status << "\t" << amountText(p.amountCents) << "\t" << p.method << "\t"
            << (p.destination.empty() ? "-" : p.destination) << "\t" << p.userEmail << "\t" << p.requestedAt << "\t"
            << p.processedAt.value_or("-") << "\n";
}

// At most 18 digits always fit into 64 bits, so stoll cannot throw for range. Signs, spaces and
// "0" are refused, while "007" gives 7.
std::optional<std::int64_t> payoutId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t id = std::stoll(text);
  return id > 0 ? std::optional(id) : std::nullopt;
}

}  // namespace

int runChargeCommand(int argc, char** argv) {
  std::string error;
  auto line = split(argc, argv, {"--account", "--amount", "--description"}, {}, error);
  if (!error.empty()) return usage("charge", error);
  auto account = option(line, "--account");
  auto amount = option(line, "--amount");
  if (!account || account->empty()) return usage("charge", "--account is required");
  if (!amount) return usage("charge", "--amount is required");
  // Amounts are kept as whole cents, so "199.00" becomes 19900.
  auto cents = money::parseScaled(*amount, 2);
  if (!cents || *cents <= 0) return usage("charge", "--amount must be above zero with at most two decimals");
  Config config;
  auto store = openStore(line.serviceArgs, config);
  if (!store) return 1;
  try {
    auto result = store->write([&](soci::session& sql) {
      return affiliates::recordCharge(sql, *account, *cents, option(line, "--description").value_or(""),
                                      config.affiliateCommissionBasisPoints);
    });
    std::cout << "charge " << result.chargeId << ": " << amountText(*cents) << " recorded for " << *account << "\n";
    // The commission line appears only when recordCharge reports a commission.
    if (result.commissionCents)
      std::cout << "commission " << amountText(*result.commissionCents) << " credited to " << result.referrerEmail
                << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vessra-service charge: " << e.what() << "\n";
    return 1;
  }
}

int runPayoutsCommand(int argc, char** argv) {
  std::string error;
  auto line = split(argc, argv, {"--pay", "--reject", "--status"}, {"--list"}, error);
  if (!error.empty()) return usage("payouts", error);
  auto pay = option(line, "--pay");
  auto reject = option(line, "--reject");
  bool list = option(line, "--list").has_value();
  // Counts the chosen actions: none gives 0 and "--list --pay 3" gives 2, and both are refused.
  if (int(list) + int(pay.has_value()) + int(reject.has_value()) != 1)
    return usage("payouts", "name exactly one of --list, --pay ID, --reject ID");
  std::optional<std::int64_t> id;
  if (!list) {
    id = payoutId(pay ? *pay : *reject);
    if (!id) return usage("payouts", "the payout id must be a positive whole number");
  }
  std::string status = option(line, "--status").value_or("");
  if (!status.empty() && status != "pending" && status != "paid" && status != "rejected")
    return usage("payouts", "--status is pending, paid or rejected");
  Config config;
  auto store = openStore(line.serviceArgs, config);
  if (!store) return 1;
  try {
    if (list) {
      auto all = store->read([&](soci::session& sql) { return affiliates::allPayouts(sql, status); });
      std::cout << "id\tstatus\tamount\tmethod\tdestination\taccount\trequested\tprocessed\n";
      for (const auto& p : all) printPayout(p);
      return 0;
    }
    // The id is set here, because every path without --list has passed the payoutId check.
    auto payout =
        store->write([&](soci::session& sql) { return affiliates::settlePayout(sql, *id, pay ? "paid" : "rejected"); });
    printPayout(payout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vessra-service payouts: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vessra
