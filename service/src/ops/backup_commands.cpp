// The operator's backup and restore commands.
#include <iostream>
#include <string>
#include <vector>

#include "config.hpp"
#include "ops/backup.hpp"

namespace vessra::backup {
namespace {

// Takes `--NAME FILE` out of the arguments; the rest (--data, --db) are read as the service
// reads them, so both commands find the installation the service would use.
std::optional<Config> readArguments(int argc, char** argv, const std::string& name, std::string& file, int& exitCode) {
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == name && i + 1 < argc) file = argv[++i];
    else rest.push_back(argv[i]);
  }
  if (file.empty()) {
    std::cerr << "vessra-service " << argv[0] << ": " << name << " FILE is required\n";
    exitCode = 2;
    return std::nullopt;
  }
  return parseConfig(static_cast<int>(rest.size()), rest.data(), exitCode);
}

}  // namespace

int backupCommand(int argc, char** argv) {
  std::string file;
  int exitCode = 0;
  auto config = readArguments(argc, argv, "--to", file, exitCode);
  if (!config) return exitCode;
  try {
    makeBackup(*config, file);
  } catch (const std::exception& e) {
    std::cerr << "vessra-service backup: failed: " << e.what() << std::endl;
    return 1;
  }
  std::cout << "backup written to " << file << std::endl;
  return 0;
}

int restoreCommand(int argc, char** argv) {
  std::string file;
  int exitCode = 0;
  auto config = readArguments(argc, argv, "--from", file, exitCode);
  if (!config) return exitCode;
  try {
    DataFolderLock lock(config->dataDir, DataFolderLock::Mode::Exclusive);
    auto aside = restoreBackup(*config, file);
    std::cout << "restored " << file << " into " << config->dataDir.string() << "; the data it replaced is kept in "
              << aside.string() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "vessra-service restore: refused, nothing was changed: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace vessra::backup
