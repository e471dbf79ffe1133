#pragma once
// Backups of one installation: the SQLite database (copied online, while the service runs),
// the uploaded files and the credentials key, as one archive (ops/backup_archive.hpp), sealed
// under a passphrase when one is given (ops/backup_sealing.hpp).
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vessra {
struct Config;
class RouteTable;
}  // namespace vessra

namespace vessra::backup {

// Writes a backup of the installation `config` names to `target`, encrypted when a passphrase
// is given. SQLite only: a PostgreSQL database is backed up with pg_dump (the error says so).
void makeBackup(const Config& config, const std::filesystem::path& target,
                const std::optional<std::string>& passphrase = std::nullopt);

// Replaces the installation's database, uploads and credentials key with the archive's, after
// checking all of it; the replaced ones are moved into DATA/before-restore-<time>, whose path
// is returned. Throws, changing nothing, when the archive is damaged, foreign or newer, or is
// encrypted and the passphrase is missing or wrong.
std::filesystem::path restoreBackup(const Config& config, const std::filesystem::path& archive,
                                    const std::optional<std::string>& passphrase = std::nullopt);

// Rolling backups in DATA/backups: how many are kept (VESSRA_BACKUP_KEEP, default 7; 0: none).
int keepCount();
std::filesystem::path backupFolder(const Config& config);
// Makes one more rolling backup now (encrypted when VESSRA_BACKUP_PASSPHRASE is set) and drops
// the oldest beyond keepCount(); returns its path.
std::filesystem::path makeRollingBackup(const Config& config);
// The newest rolling backup's time, if any.
std::optional<std::time_t> lastBackupTime(const Config& config);

// A lock on the data folder: services hold it shared for their whole life, restore holds it
// exclusively, so neither runs while the other uses the folder.
class DataFolderLock {
 public:
  enum class Mode { Shared, Exclusive };
  // Throws std::runtime_error when the other kind of holder has it.
  DataFolderLock(const std::filesystem::path& dataDir, Mode mode);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  int fd_ = -1;
};

// While it lives, makes a rolling backup when the newest is a day old (checked hourly).
class DailyBackups {
 public:
  explicit DailyBackups(const Config& config);
  ~DailyBackups();
  DailyBackups(const DailyBackups&) = delete;
  DailyBackups& operator=(const DailyBackups&) = delete;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

// `vessra-service backup --to FILE [--passphrase-file P] [--data DIR] [--db PATH]` and
// `restore --from FILE [--passphrase-file P] ...`; without the option, VESSRA_BACKUP_PASSPHRASE.
int backupCommand(int argc, char** argv);
int restoreCommand(int argc, char** argv);

// The routes that show the last backup and download a fresh one.
void registerBackupRoutes(RouteTable& routes);

}  // namespace vessra::backup
