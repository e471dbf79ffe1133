// Backup and restore: a backup taken under writes restores every record acknowledged before
// it began; damaged, foreign or cut-short archives and a folder in use are refused and change
// nothing; the download is for the owner of the whole installation only.
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "security/crypto.hpp"
#include "support/commands.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {
namespace fs = std::filesystem;

// The SQLite copy is what these commands make; PostgreSQL is backed up with pg_dump.
class BackupTest : public ServiceTest {
 protected:
  // GTEST_SKIP returns from SetUp at once, so on PostgreSQL the base fixture is not set up, and
  // GoogleTest does not run the body of a test whose SetUp skipped.
  void SetUp() override {
    if (backend() == "postgresql") GTEST_SKIP() << "backups of PostgreSQL are pg_dump's";
    ServiceTest::SetUp();
  }
};

// Read in binary so that offsets and digests stand for the bytes on disk. A file that cannot be
// opened gives an empty string instead of a failure, so a caller that relies on the content has to
// check for that.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every file under `dir` with a digest of its bytes: what "unchanged" is compared by.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Keys are paths relative to `dir`, so two maps are equal only when the same files hold the same
  // bytes: an added, removed or altered file shows up as a difference. Empty directories are not
  // recorded.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = crypto::sha256Hex(readFile(e.path()));
  return out;
}

// The database lies inside the data folder, so the commands, which are given only `--data`, and
// snapshot() both cover it.
ServiceProcess::Options onFolder(const fs::path& data) {
  return {{}, {"--data", data.string(), "--db", (data / "vessra.db").string()}};
}

// A helper that returns a value cannot use ASSERT_*, which needs a void function, so a failed
// login is recorded here and the caller carries on. The password has to be the one registerUser
// signs up with.
std::string signIn(ServiceProcess& s, const std::string& email) {
  auto r = s.post("/auth/login", {{"email", email}, {"password", "Str0ng-pass!"}});
  EXPECT_EQ(r.status, 200) << r.raw;
  return accessToken(r.body["data"]);
}

TEST_F(BackupTest, BackupUnderWritesRestoresEveryAcknowledgedRecord) {
  fs::path work = makeTempDir("vessra-backup");
  fs::path archive = work / "backup.vbak";
  std::set<std::string> acknowledgedBefore;
  std::string logoPath;
  {
    ServiceProcess s(onFolder(work / "live"));
    json owner = registerUser(s, "owner@example.com", "Owner Co");
    std::string token = accessToken(owner), base = "/portfolios/" + owner["portfolio"]["id"].dump();
    // The logo is a file beside the client records; its URL is kept so that the end of the test
    // can ask the restored service for it.
    auto logo = s.multipart("POST", base + "/logo", {{"logo", pngBytes(), "logo.png", "image/png"}}, token);
    ASSERT_EQ(logo.status, 200) << logo.raw;
    logoPath = logo.body["data"]["logo_url"].get<std::string>();

    // `acknowledged` is shared by the writer thread and the test thread and is touched under
    // `mutex` while both run; `stop` is atomic, so the writer's loop can read it without the lock.
    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop{false};
    // A name is recorded only after its 201 has arrived. A post that was refused or cut off is
    // therefore not demanded from the restored copy later.
    std::thread writer([&] {
      for (int i = 0; !stop; ++i) {
        std::string name = "Client" + std::to_string(i);
        if (s.post(base + "/clients", {{"first_name", name}, {"company", name + " Ltd"}}, token).status == 201) {
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(name);
        }
      }
    });
    // Waits until 20 records are acknowledged, so the backup starts with data present and the
    // writer busy. The lock is released at the end of the loop body, before the sleep in the loop
    // header, which lets the writer add names meanwhile.
    for (bool enough = false; !enough; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      std::lock_guard<std::mutex> lock(mutex);
      enough = acknowledged.size() >= 20;
    }
    {
      // The set is fixed before the backup command starts. Names acknowledged while it runs may or
      // may not be in the archive, so the test makes no demand about them.
      std::lock_guard<std::mutex> lock(mutex);
      acknowledgedBefore.insert(acknowledged.begin(), acknowledged.end());
    }
    auto backup = runServiceCommand({"backup", "--to", archive.string(), "--data", (work / "live").string()});
    stop = true;
    // The join comes before the assertion on the exit code: a failing ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the whole process.
    writer.join();
    ASSERT_EQ(backup.exitCode, 0) << backup.output;
    // While the service runs, restoring over its folder is refused.
    auto busy = runServiceCommand({"restore", "--from", archive.string(), "--data", (work / "live").string()});
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_NE(busy.output.find("stop it before restoring"), std::string::npos) << busy.output;
  }

  auto restored = runServiceCommand({"restore", "--from", archive.string(), "--data", (work / "fresh").string()});
  ASSERT_EQ(restored.exitCode, 0) << restored.output;
  ServiceProcess s(onFolder(work / "fresh"));
  std::string token = signIn(s, "owner@example.com");
  auto portfolios = s.get("/portfolios", token).body["data"]["portfolios"];
  ASSERT_EQ(portfolios.size(), 1u);
  // The writer's total is not known in advance, so the page size is set high enough to bring the
  // clients back in one reply.
  auto clients = s.get("/portfolios/" + portfolios[0]["id"].dump() + "/clients?per_page=100000", token);
  std::set<std::string> present;
  for (const auto& c : clients.body["data"]["clients"]) present.insert(c["first_name"].get<std::string>());
  // The check goes one way only: a client that is present but was acknowledged after the set was
  // taken is no error.
  for (const auto& name : acknowledgedBefore) EXPECT_TRUE(present.count(name)) << name << " is missing";
  EXPECT_EQ(s.get("/public" + logoPath).status, 200);
  fs::remove_all(work);
}

TEST_F(BackupTest, DamagedForeignOrCutShortArchivesAreRefusedAndChangeNothing) {
  fs::path work = makeTempDir("vessra-backup");
  fs::path good = work / "good.vbak", data = work / "data";
  {
    // The service lives only inside this block. It has to be gone before the cases run, or restore
    // would refuse the folder for being in use instead of for the bad archive.
    ServiceProcess s(onFolder(data));
    registerUser(s, "owner@example.com", "Owner Co");
    ASSERT_EQ(runServiceCommand({"backup", "--to", good.string(), "--data", data.string()}).exitCode, 0);
  }
  std::string bytes = readFile(good);
  std::string flipped = bytes;
  // Flips the lowest bit of the middle byte. The length stays the same, so the size alone cannot
  // give the damage away.
  flipped[flipped.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  } cases[] = {
      {"one bit changed", flipped, "checksum"},
      {"cut short", bytes.substr(0, bytes.size() - 7), "cut short"},
      {"another program's file", "SQLite format 3\0 not ours at all", "not a Vessra backup"},
      {"empty", "", "not a Vessra backup"},
  };
  auto before = snapshot(data);
  for (const auto& c : cases) {
    fs::path archive = work / "bad.vbak";
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << c.content;
    auto r = runServiceCommand({"restore", "--from", archive.string(), "--data", data.string()});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    auto after = snapshot(data);
    // The lock file is left out on both sides, so a restore command may create or rewrite it
    // without counting as a change to the data.
    after.erase("service.lock");
    auto expected = before;
    expected.erase("service.lock");
    EXPECT_EQ(after, expected) << c.name;
  }
  fs::remove_all(work);
}

// The plain archive holds the credentials key in clear; an encrypted one holds nothing readable,
// opens only with its passphrase and refuses any altered byte before anything changes.
TEST_F(BackupTest, EncryptedArchivesRoundTripAndRefuseAWrongPassphraseOrTampering) {
  fs::path work = makeTempDir("vessra-backup");
  fs::path sealed = work / "sealed.vbak", data = work / "live", passphrase = work / "passphrase";
  std::ofstream(passphrase) << "correct horse battery staple\n";
  // The wrong passphrase is the right one with a single letter added at its end, so a comparison
  // that stopped early would accept it.
  std::ofstream(work / "wrong") << "correct horse battery stapler\n";
  {
    ServiceProcess s(onFolder(data));
    registerUser(s, "owner@example.com", "Owner Co");
    auto made = runServiceCommand(
        {"backup", "--to", sealed.string(), "--passphrase-file", passphrase.string(), "--data", data.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  std::string bytes = readFile(sealed);
  // Searching backwards from position 0 can match only at position 0, so this is a test for the
  // prefix.
  ASSERT_EQ(bytes.rfind("VESSRA-SEALED\n1\n", 0), 0u);
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  std::string key = readFile(data / "secrets" / "credentials.key");
  // Guards two later checks: a search for an empty string succeeds at once, and readFile gives an
  // empty string for a missing file, which would equal an empty key after the restore.
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(bytes.find(key.substr(0, 16)), std::string::npos);

  // Where the last chunk begins: after the 72-byte prologue, each chunk is a 4-byte length and its bytes.
  std::size_t lastChunk = 72;
  // Walks the chunks by their lengths and keeps the start of the latest one. With chunks of 100
  // and 50 bytes, `at` goes 72, 176, 230 and `lastChunk` ends at 176.
  for (std::size_t at = 72; at + 4 <= bytes.size();) {
    lastChunk = at;
    std::size_t length = 0;
    // The length is little-endian: bytes 00 01 00 00 give 256. Going through unsigned char keeps a
    // byte of 0x80 or more from being sign-extended into the upper bits.
    for (int i = 0; i < 4; ++i)
      length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 4 + length;
  }
  // With more than one chunk, the archive cut at `lastChunk` still ends on a chunk boundary, so no
  // length inside it gives the cut away.
  ASSERT_GT(lastChunk, 72u) << "the archive should span several chunks";
  std::string flipped = bytes, header = bytes;
  flipped[flipped.size() / 2] ^= 0x01;
  // The marker fills bytes 0 to 15, so byte 20 leaves the file recognisable as a sealed archive.
  header[20] ^= 0x01;  // in the salt
  struct Case {
    const char* name;
    std::string content;
    const char* passphraseFile;
    const char* says;
  } cases[] = {
      {"a wrong passphrase", bytes, "wrong", "passphrase is wrong"},
      {"no passphrase", bytes, nullptr, "is encrypted"},
      {"one bit changed in the middle", flipped, "passphrase", "damaged"},
      {"one bit changed in the header", header, "passphrase",
       "passphrase is wrong, or the encrypted archive is damaged"},
      {"cut short", bytes.substr(0, bytes.size() - 7), "passphrase", "cut short"},
      {"the last chunk dropped whole", bytes.substr(0, lastChunk), "passphrase", "cut short"},
  };
  // The target is a separate installation with its own user, so a refused restore has something of
  // its own to preserve.
  fs::path target = work / "target";
  {
    ServiceProcess s(onFolder(target));
    registerUser(s, "someone@example.com", "Someone Co");
  }
  auto before = snapshot(target);
  before.erase("service.lock");
  for (const auto& c : cases) {
    fs::path archive = work / "bad.vbak";
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << c.content;
    std::vector<std::string> args = {"restore", "--from", archive.string(), "--data", target.string()};
    if (c.passphraseFile) args.insert(args.end(), {"--passphrase-file", (work / c.passphraseFile).string()});
    auto r = runServiceCommand(args);
    EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    auto after = snapshot(target);
    after.erase("service.lock");
    EXPECT_EQ(after, before) << c.name;
  }

  // The same target that withstood the refusals now takes the good archive: its key becomes the
  // live one, and the owner from the archive can sign in.
  auto restored = runServiceCommand(
      {"restore", "--from", sealed.string(), "--passphrase-file", passphrase.string(), "--data", target.string()});
  ASSERT_EQ(restored.exitCode, 0) << restored.output;
  EXPECT_EQ(readFile(target / "secrets" / "credentials.key"), key);
  ServiceProcess s(onFolder(target));
  signIn(s, "owner@example.com");
  fs::remove_all(work);
}

// With VESSRA_BACKUP_PASSPHRASE set, the service's rolling backups (the daily one and the
// download) are encrypted.
TEST_F(BackupTest, TheServicesBackupsAreEncryptedWhenThePassphraseIsSet) {
  fs::path work = makeTempDir("vessra-backup");
  auto options = onFolder(work / "live");
  options.env["VESSRA_BACKUP_PASSPHRASE"] = "a long shared secret";
  ServiceProcess s(options);
  std::string token = accessToken(registerUser(s, "owner@example.com", "Owner Co"));
  EXPECT_EQ(s.get("/backups", token).body["data"]["backup"]["encrypted"], true);
  auto download = s.post("/backups", json::object(), token);
  ASSERT_EQ(download.status, 200) << download.raw.substr(0, 200);
  EXPECT_EQ(download.raw.rfind("VESSRA-SEALED\n1\n", 0), 0u);
  for (const auto& e : fs::directory_iterator(work / "live" / "backups"))
    EXPECT_EQ(readFile(e.path()).rfind("VESSRA-SEALED\n1\n", 0), 0u) << e.path();
  fs::remove_all(work);
}

TEST_F(BackupTest, OnlyTheOwnerOfEveryBusinessDownloadsTheArchive) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  // Asked before any backup exists, so the time of the last one is null.
  auto none = s.get("/backups", token);
  ASSERT_EQ(none.status, 200) << none.raw;
  EXPECT_EQ(none.body["data"]["backup"]["allowed"], true);
  EXPECT_TRUE(none.body["data"]["backup"]["last_backup_at"].is_null());
  EXPECT_EQ(none.body["data"]["backup"]["keep"], 7);
  EXPECT_EQ(none.body["data"]["backup"]["encrypted"], false);

  auto download = s.post("/backups", json::object(), token);
  ASSERT_EQ(download.status, 200) << download.raw;
  EXPECT_EQ(download.raw.rfind("VESSRA-BACKUP\n1\n", 0), 0u);
  // The download counts as a backup: the time that was null above is now set.
  EXPECT_FALSE(s.get("/backups", token).body["data"]["backup"]["last_backup_at"].is_null());

  // A second business on the same installation belongs to someone else: neither may take all.
  json other = registerUser(s, "other@example.com", "Other Co");
  EXPECT_EQ(s.post("/backups", json::object(), token).status, 403);
  EXPECT_EQ(s.post("/backups", json::object(), accessToken(other)).status, 403);
  // Compares the whole object, so the refused owner gets no other field either, such as the time
  // of the last backup.
  EXPECT_EQ(s.get("/backups", token).body["data"]["backup"], json({{"allowed", false}}));
  EXPECT_EQ(s.post("/backups", json::object()).status, 401);
}

}  // namespace
}  // namespace vessra::test
