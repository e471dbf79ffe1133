/*
 * Copies an installation into one archive and puts such an archive back. makeBackup gathers a
 * database copy, a manifest, the uploads and the credentials key in a scratch folder, then writes
 * them plain or sealed. restoreBackup unpacks and checks everything in scratch before it touches
 * live data, then swaps the pieces by renames that are rolled back if one fails. The rolling
 * functions name, count and prune backups by the UTC time in their file names. restoreBackup takes
 * no lock itself, so its caller must hold DataFolderLock exclusively.
 */
#include "ops/backup.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "config.hpp"
#include "families.hpp"
#include "ops/backup_archive.hpp"
#include "ops/backup_sealing.hpp"
#include "ops/backup_sqlite.hpp"
#include "security/crypto.hpp"
#include "store/migrations.hpp"

namespace vessra::backup {
namespace fs = std::filesystem;
namespace {

// Entry names are fixed, whatever the configured database file is called. Restore looks for the
// same names, so changing one makes existing archives unrestorable.
constexpr const char* kDatabaseEntry = "vessra.db";
constexpr const char* kManifestEntry = "manifest.json";
// Serves both as the archive entry and as the key's path below the data folder.
constexpr const char* kKeyEntry = "secrets/credentials.key";

void requireSqlite(const Config& config) {
  if (isPostgresUrl(config.database))
    throw std::runtime_error(
        "the database is PostgreSQL: back it up with pg_dump (see the README); this command copies SQLite databases");
}

// A folder inside the data folder, removed when it goes out of scope.
struct Scratch {
  fs::path path;
  explicit Scratch(const fs::path& dataDir, const std::string& prefix)
      : path(dataDir / (prefix + crypto::randomHex(6))) {
    // Lies inside the data folder, so restored files can be renamed from here into place instead
    // of copied.
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code form cannot throw on a failed removal, which matters when this runs while
    // another exception is unwinding.
    fs::remove_all(path, ec);
  }
};

// UTC in fixed-width fields, such as 20250131T040506Z, so sorting the text sorts by time and a
// change of local clock time cannot reorder it.
std::string stamp(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::vector<fs::path> rollingBackups(const Config& config) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error_code, a backup folder that does not exist yet gives an empty list instead of an
  // exception. Only names of the form vessra-*.vbak count, so a file still ending in .partial or
  // one the operator named otherwise is never pruned.
  for (const auto& entry : fs::directory_iterator(backupFolder(config), ec))
    if (entry.is_regular_file() && entry.path().extension() == ".vbak" &&
        entry.path().filename().string().rfind("vessra-", 0) == 0)
      out.push_back(entry.path());
  std::sort(out.begin(), out.end());  // the names carry the time, so this is oldest first
  return out;
}

// Moves `from` to `to` when it exists; remembers the move so it can be undone.
struct Moves {
  std::vector<std::pair<fs::path, fs::path>> done;
  void move(const fs::path& from, const fs::path& to) {
    // symlink_status looks at the link itself, so a link counts as present even when its target is
    // gone. A missing source is skipped, which lets callers list optional files.
    if (!fs::exists(fs::symlink_status(from))) return;
    fs::create_directories(to.parent_path());
    fs::rename(from, to);
    done.emplace_back(from, to);
  }
  void undo() noexcept {
    // Newest move first: the restored database must leave its place before the old one can return
    // to it. Errors are passed over so that one failed step does not stop the others.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      std::error_code ec;
      fs::rename(it->second, it->first, ec);
    }
  }
};

}  // namespace

void makeBackup(const Config& config, const fs::path& target, const std::optional<std::string>& passphrase) {
  requireSqlite(config);
  if (!fs::exists(config.database)) throw std::runtime_error("there is no database at " + config.database);
  fs::create_directories(config.dataDir);
  Scratch scratch(config.dataDir, ".backup-");
  fs::path copy = scratch.path / kDatabaseEntry;
  copySqliteOnline(config.database, copy);
  // Read from the copy, not the live database, so the manifest describes exactly what is packed
  // even if the service writes meanwhile.
  auto steps = checkedSchemaSteps(copy);

  nlohmann::json manifest = {{"format", 1}, {"created_at", nowIso()}, {"schema", steps}};
  fs::path manifestPath = scratch.path / kManifestEntry;
  // The temporary stream closes at the end of this statement, so the manifest is complete on disk
  // before writeArchive reads it.
  std::ofstream(manifestPath) << manifest.dump(2) << "\n";

  std::vector<ArchiveFile> files = {{kManifestEntry, manifestPath}, {kDatabaseEntry, copy}};
  fs::path uploads = config.dataDir / "uploads";
  if (fs::is_directory(uploads)) {
    std::vector<ArchiveFile> uploaded;
    // is_regular_file follows links, hence the separate symlink test: linked files are left out.
    // Paths are stored relative to the data folder and so begin with "uploads/", the prefix
    // restoreBackup demands.
    for (const auto& entry : fs::recursive_directory_iterator(uploads))
      if (entry.is_regular_file() && !entry.is_symlink())
        uploaded.push_back({fs::relative(entry.path(), config.dataDir).generic_string(), entry.path()});
    // Directory iteration has no defined order; sorting makes the order of entries repeatable.
    std::sort(uploaded.begin(), uploaded.end(), [](auto& a, auto& b) { return a.path < b.path; });
    files.insert(files.end(), uploaded.begin(), uploaded.end());
  }
  // Stored gateway credentials are sealed under this key: without it they cannot be read back.
  fs::path key = config.dataDir / kKeyEntry;
  // The key is optional: an installation without the file is still backed up.
  if (fs::is_regular_file(key)) files.push_back({kKeyEntry, key});
  // A bare file name has an empty parent path, and then there is no folder to create.
  if (!target.parent_path().empty()) fs::create_directories(target.parent_path());
  if (!passphrase) {
    writeArchive(target, files);
    return;
  }
  // The unencrypted archive exists only in the scratch folder, which is removed even when seal
  // throws.
  fs::path plain = scratch.path / "plain.vbak";
  writeArchive(plain, files);
  seal(plain, target, *passphrase);
}

fs::path restoreBackup(const Config& config, const fs::path& archive, const std::optional<std::string>& passphrase) {
  requireSqlite(config);
  if (!fs::is_regular_file(archive)) throw std::runtime_error("there is no archive at " + archive.string());
  fs::create_directories(config.dataDir);
  Scratch staging(config.dataDir, ".restore-");
  // An encrypted archive is opened into a scratch folder first; only a whole, checked plain
  // archive goes on to be unpacked.
  Scratch opened(config.dataDir, ".unseal-");
  fs::path plain = archive;
  if (isSealed(archive)) {
    if (!passphrase)
      throw std::runtime_error(archive.string() +
                               " is encrypted: give --passphrase-file FILE or set VESSRA_BACKUP_PASSPHRASE");
    plain = opened.path / "plain.vbak";
    unseal(archive, plain, *passphrase);
  }
  // From here to the first move only scratch folders are written, so any refusal leaves the
  // installation as it was.
  auto paths = readArchive(plain, staging.path);
  if (std::find(paths.begin(), paths.end(), kDatabaseEntry) == paths.end() ||
      std::find(paths.begin(), paths.end(), kManifestEntry) == paths.end())
    throw std::runtime_error(archive.string() + " is not a Vessra backup (no database or manifest in it)");
  for (const auto& path : paths)
    if (path != kDatabaseEntry && path != kManifestEntry && path != kKeyEntry && path.rfind("uploads/", 0) != 0)
      throw std::runtime_error(archive.string() + " holds a file a Vessra backup never holds: " + path);

  // Every step recorded in the backup must be known here. With known steps a, b and c, a backup
  // holding a and b passes, while one holding a, b and d is refused. The steps come from the
  // unpacked database, not from the manifest.
  std::set<std::string> known;
  for (const auto& m : migrations()) known.insert(m.name);
  for (const auto& step : checkedSchemaSteps(staging.path / kDatabaseEntry))
    if (!known.count(step))
      throw std::runtime_error("the backup was made by a newer Vessra (schema step " + step +
                               " is unknown here): install that version to restore it");

  // Everything checks out: the present data steps aside (kept, not deleted), the archive's moves in.
  fs::path aside = config.dataDir / ("before-restore-" + stamp(std::time(nullptr)));
  // All present files go aside before anything moves in, because a rename would overwrite an
  // existing file and fail on a folder that is not empty.
  Moves moves;
  try {
    fs::path db = config.database;
    // A stale write-ahead log would be replayed onto the restored database: it goes aside too.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      moves.move(fs::path(db.string() + suffix), aside / (std::string("database") + suffix));
    // Uploads and key step aside even when the archive has none, so the result is the archive's
    // state and not a mixture of both.
    moves.move(config.dataDir / "uploads", aside / "uploads");
    moves.move(config.dataDir / kKeyEntry, aside / "credentials.key");
    fs::create_directories(db.parent_path().empty() ? fs::path(".") : db.parent_path());
    moves.move(staging.path / kDatabaseEntry, db);
    moves.move(staging.path / "uploads", config.dataDir / "uploads");
    moves.move(staging.path / kKeyEntry, config.dataDir / kKeyEntry);
  } catch (...) {
    moves.undo();
    throw;
  }
  // The folder is created by the first move into it, so in an installation that held no data this
  // path does not exist.
  return aside;
}

// Unset, empty, non-numeric or out-of-range text gives 7: "5x" stops at the x, and -1 and 1001
// fall outside 0 to 1000. A plain 0 is valid and is returned as 0.
int keepCount() {
  const char* text = std::getenv("VESSRA_BACKUP_KEEP");
  if (!text || !*text) return 7;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 1000) return 7;
  return static_cast<int>(value);
}

fs::path backupFolder(const Config& config) { return config.dataDir / "backups"; }

fs::path makeRollingBackup(const Config& config) {
  fs::path target = backupFolder(config) / ("vessra-" + stamp(std::time(nullptr)) + ".vbak");
  // Two backups within one second would share a name; the later one gets -2, -3 and so on instead
  // of replacing the first.
  for (int n = 2; fs::exists(target); ++n)
    target = backupFolder(config) / ("vessra-" + stamp(std::time(nullptr)) + "-" + std::to_string(n) + ".vbak");
  // Pruning comes after this call, so a backup that throws costs no older one.
  makeBackup(config, target, passphraseFromEnvironment());
  auto all = rollingBackups(config);
  // At least one is kept: with a setting of 0, a backup asked for explicitly would otherwise be
  // deleted before its path is returned.
  std::size_t keep = std::max(1, keepCount());
  // Nine files with keep 7 remove indexes 0 and 1, the oldest. Adding keep to i, instead of
  // subtracting it from the unsigned size, avoids wrapping when there are fewer files than keep.
  for (std::size_t i = 0; i + keep < all.size(); ++i) fs::remove(all[i]);
  return target;
}

std::optional<std::time_t> lastBackupTime(const Config& config) {
  auto all = rollingBackups(config);
  if (all.empty()) return std::nullopt;
  struct stat info {};
  // The time is the file's modification time, not the one in its name. A file that vanished since
  // the listing counts as no backup.
  if (::stat(all.back().c_str(), &info) != 0) return std::nullopt;
  return info.st_mtime;
}

DataFolderLock::DataFolderLock(const fs::path& dataDir, Mode mode) {
  fs::create_directories(dataDir);
  fs::path path = dataDir / "service.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  // LOCK_NB makes a conflict fail at once instead of waiting. The kernel drops the lock when the
  // descriptor closes, also after a crash, so a leftover service.lock file blocks nobody.
  if (::flock(fd_, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    ::close(fd_);
    // The destructor does not run for a constructor that throws, so the descriptor has to be
    // closed here.
    fd_ = -1;
    throw std::runtime_error(
        mode == Mode::Shared ? "a restore is running in " + dataDir.string() + "; start the service when it has ended"
                             : "a service is using " + dataDir.string() + "; stop it before restoring");
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vessra::backup
