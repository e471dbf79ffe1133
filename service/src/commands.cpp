/*
 * Picks an operator command by the program's first argument and hands it the rest of the command
 * line. One static table holds the name, summary and function of each command, so adding an entry
 * there is enough for the lookup to find it.
 */
#include "commands.hpp"

#include <cstring>

#include "ops/affiliate_commands.hpp"
#include "ops/backup.hpp"

namespace vessra {

const std::vector<OperatorCommand>& operatorCommands() {
  // Each feature appends its own entry; the functions live in the feature's files.
  static const std::vector<OperatorCommand> list = {
      {"charge", "record a charge against an account (credits its referrer's commission)", runChargeCommand},
      {"payouts", "list affiliate payout requests, or mark one paid or rejected", runPayoutsCommand},
      {"backup", "backup --to FILE [--passphrase-file P]: write a backup of the database, uploads and key",
       backup::backupCommand},
      {"restore", "restore --from FILE [--passphrase-file P]: replace the data with a backup (service stopped)",
       backup::restoreCommand},
  };
  return list;
}

std::optional<int> runOperatorCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  // With `vessra-service backup --to f`, argc 4 becomes 3 and argv[0] becomes "backup".
  for (const auto& command : operatorCommands())
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
  return std::nullopt;
}

}  // namespace vessra
