// What the running service does with backups: the rolling daily ones and the owner's download.
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "app.hpp"
#include "core/api_error.hpp"
#include "http/request.hpp"
#include "ops/backup.hpp"
#include "ops/backup_sealing.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::backup {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

// The archive holds every business of this installation, its members' accounts and the key
// to its stored gateway credentials, so only someone who owns all of that may take it: a
// signed-in user who is an owner of every portfolio in the database.
bool ownsWholeInstallation(soci::session& sql, std::int64_t userId) {
  auto owned =
      selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE user_id = :u AND role = 'owner'", {userId});
  auto all = selectNumber(sql, "SELECT COUNT(*) FROM portfolios", {});
  return owned > 0 && owned == all;
}

bool mayBackUp(RequestContext& ctx) {
  return ctx.app.store->read([&](soci::session& sql) { return ownsWholeInstallation(sql, ctx.userId); });
}

void requireOwner(RequestContext& ctx) {
  if (!mayBackUp(ctx)) throw ApiError(403, "Only the owner of every business on this installation may back it up");
  if (ctx.app.store->isPostgres())
    throw ApiError(409, "This installation keeps its data in PostgreSQL: back it up with pg_dump");
}

// Everyone may ask; whoever may not back up learns only that (the front end then shows nothing).
void showStatus(RequestContext& ctx) {
  if (!mayBackUp(ctx) || ctx.app.store->isPostgres()) {
    ctx.ok({{"backup", {{"allowed", false}}}});
    return;
  }
  auto last = lastBackupTime(ctx.app.config);
  ctx.ok({{"backup",
           {{"allowed", true},
            {"last_backup_at", last ? json(isoFromTime(*last)) : json(nullptr)},
            {"keep", keepCount()},
            {"encrypted", passphraseFromEnvironment().has_value()}}}});
}

// Makes a fresh rolling backup (so "last backup" moves too) and sends that file.
void downloadBackup(RequestContext& ctx) {
  requireOwner(ctx);
  std::filesystem::path file;
  try {
    file = makeRollingBackup(ctx.app.config);
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: backup failed: " << errorForLog(e) << std::endl;
    throw ApiError(500, "The backup failed: " + errorForLog(e));
  }
  auto size = static_cast<std::size_t>(std::filesystem::file_size(file));
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + file.filename().string() + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content_provider(size, "application/octet-stream",
                               [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::vector<char> buffer(std::min<std::size_t>(length, 1 << 16));
                                 in->seekg(static_cast<std::streamoff>(offset));
                                 in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                 auto got = static_cast<std::size_t>(in->gcount());
                                 if (got == 0) return false;
                                 return sink.write(buffer.data(), got);
                               });
}

}  // namespace

void registerBackupRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/backups", showStatus);
  routes.signedIn("POST", "/backups", downloadBackup);
}

struct DailyBackups::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
};

DailyBackups::DailyBackups(const Config& config) {
  if (isPostgresUrl(config.database) || keepCount() == 0) return;
  worker_ = std::make_unique<Worker>();
  worker_->thread = std::thread([this, config] {
    std::unique_lock<std::mutex> lock(worker_->mutex);
    // A minute's grace first: a service started for a moment (a test, a quick look) copies nothing.
    worker_->wake.wait_for(lock, std::chrono::minutes(1), [this] { return worker_->stopping; });
    while (!worker_->stopping) {
      auto last = lastBackupTime(config);
      if (!last || std::time(nullptr) - *last >= kDay) {
        lock.unlock();
        try {
          makeRollingBackup(config);
        } catch (const std::exception& e) {
          std::cerr << "vessra-service: the daily backup failed: " << errorForLog(e) << std::endl;
        }
        lock.lock();
      }
      worker_->wake.wait_for(lock, std::chrono::hours(1), [this] { return worker_->stopping; });
    }
  });
}

DailyBackups::~DailyBackups() {
  if (!worker_) return;
  {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->wake.notify_all();
  worker_->thread.join();
}

}  // namespace vessra::backup
