// The operator's backup and restore commands.
#include <iostream>
#include <string>
#include <vector>

#include "config.hpp"
#include "ops/backup.hpp"
#include "ops/backup_sealing.hpp"

namespace vessra::backup {
namespace {

struct Arguments {
  Config config;
  std::string file;
  // When empty, a backup is written unencrypted, and a restore accepts only a plain archive. A
  // passphrase given for a plain archive is not used.
  std::optional<std::string> passphrase;
};

// Takes `--NAME FILE` and `--passphrase-file P` out of the arguments; the rest (--data, --db) are
// read as the service reads them, so both commands find the installation the service would use.
// Without --passphrase-file, VESSRA_BACKUP_PASSPHRASE is the passphrase when it is set.
std::optional<Arguments> readArguments(int argc, char** argv, const std::string& name, int& exitCode) {
  // The command name stays first because parseConfig receives this as an ordinary argument vector.
  std::vector<char*> rest = {argv[0]};
  std::string file, passphraseFile;
  for (int i = 1; i < argc; ++i) {
    // An option standing last, without a value, falls through to rest and is left to parseConfig.
    // When an option is repeated, the last value wins.
    if (argv[i] == name && i + 1 < argc) file = argv[++i];
    else if (std::string(argv[i]) == "--passphrase-file" && i + 1 < argc) passphraseFile = argv[++i];
    else rest.push_back(argv[i]);
  }
  if (file.empty()) {
    std::cerr << "vessra-service " << argv[0] << ": " << name << " FILE is required\n";
    exitCode = 2;
    return std::nullopt;
  }
  // Read first so that a passphrase file, when given, replaces it. A file that cannot be used ends
  // the command instead of falling back to the environment.
  std::optional<std::string> passphrase = passphraseFromEnvironment();
  if (!passphraseFile.empty()) {
    try {
      passphrase = readPassphraseFile(passphraseFile);
    } catch (const std::exception& e) {
      std::cerr << "vessra-service " << argv[0] << ": " << e.what() << "\n";
      exitCode = 2;
      return std::nullopt;
    }
  }
  // parseConfig may set exitCode when it returns nothing, and the command then returns that value
  // unchanged.
  auto config = parseConfig(static_cast<int>(rest.size()), rest.data(), exitCode);
  if (!config) return std::nullopt;
  return Arguments{*config, file, passphrase};
}

}  // namespace

// Exit codes are 0 for success, 1 when the backup itself fails and 2 for the argument errors found
// in readArguments. No folder lock is taken, so this can run beside a live service.
int backupCommand(int argc, char** argv) {
  int exitCode = 0;
  auto args = readArguments(argc, argv, "--to", exitCode);
  if (!args) return exitCode;
  try {
    makeBackup(args->config, args->file, args->passphrase);
  } catch (const std::exception& e) {
    std::cerr << "vessra-service backup: failed: " << e.what() << std::endl;
    return 1;
  }
  std::cout << (args->passphrase ? "encrypted backup written to " : "backup written to ") << args->file << std::endl;
  return 0;
}

int restoreCommand(int argc, char** argv) {
  int exitCode = 0;
  auto args = readArguments(argc, argv, "--from", exitCode);
  if (!args) return exitCode;
  try {
    // Taken before the archive is looked at and held until the result is printed. If a service
    // holds the folder, the constructor throws and restoreBackup is never reached.
    DataFolderLock lock(args->config.dataDir, DataFolderLock::Mode::Exclusive);
    auto aside = restoreBackup(args->config, args->file, args->passphrase);
    std::cout << "restored " << args->file << " into " << args->config.dataDir.string()
              << "; the data it replaced is kept in " << aside.string() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "vessra-service restore: refused, nothing was changed: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace vessra::backup
