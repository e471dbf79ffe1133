/*
 * Answers the engine's requests for the app scheme out of the asset store. requestStarted turns
 * away foreign addresses and methods other than GET and HEAD, looks the path up through
 * resolveAsset, and then replies with a device over the found bytes. HTML goes through withPolicy
 * first, which keeps one rewritten copy per asset key; other content is shared with the store's
 * answer as it is. AssetDevice holds a share of the bytes, so they outlive the local answer while
 * the engine is still reading.
 */
#include "app_scheme_handler.h"

#include "app_origin.h"
#include "content_policy.h"
#include "resolve_asset.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QWebEngineUrlRequestJob>

Q_LOGGING_CATEGORY(lcAssets, "vessra.assets", QtInfoMsg)

namespace vessra::shell {
namespace {

// Serves the cached bytes without copying them; keeps them alive while the engine reads.
class AssetDevice : public QBuffer {
 public:
  explicit AssetDevice(std::shared_ptr<const std::string> bytes)
      : bytes_(std::move(bytes)),
        data_(QByteArray::fromRawData(bytes_->data(), static_cast<qsizetype>(bytes_->size()))) {
    // The buffer must be set before open, because QBuffer ignores setBuffer on an open device.
    setBuffer(&data_);
    open(QIODevice::ReadOnly);
  }

 private:
  // Declared before data_ because members are built in this order and data_ points into these
  // bytes.
  std::shared_ptr<const std::string> bytes_;
  QByteArray data_;
};

}  // namespace

AppSchemeHandler::AppSchemeHandler(assets::AssetStore& store, std::string contentPolicy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), store_(store), contentPolicy_(std::move(contentPolicy)) {}

std::shared_ptr<const std::string> AppSchemeHandler::withPolicy(const std::string& key,
                                                                std::shared_ptr<const std::string> html) {
  auto& page = policedPages_[key];
  // The html argument matters on the first call for a key; later calls return the stored copy.
  if (!page) page = std::make_shared<const std::string>(assets::withContentSecurityPolicy(*html, contentPolicy_));
  return page;
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (!isAppUrl(url)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QByteArray method = job->requestMethod();
  if (method != "GET" && method != "HEAD") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
  const assets::AssetAnswer answer =
      assets::resolveAsset(store_, std::string_view(path.constData(), static_cast<std::size_t>(path.size())),
                           [](assets::LogLevel level, const std::string& line) {
                             if (level == assets::LogLevel::Error) {
                               qCCritical(lcAssets).noquote() << QString::fromStdString(line);
                             } else {
                               qCDebug(lcAssets).noquote() << QString::fromStdString(line);
                             }
                           });
  if (!answer.found) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // A prefix test, so that a type with a parameter, such as "text/html; charset=utf-8", counts as
  // a page too.
  const bool isPage = answer.mimeType.starts_with("text/html");
  auto* device = new AssetDevice(isPage ? withPolicy(answer.key, answer.content) : answer.content);
  // The engine reads the device until the job ends; the job does not own it.
  connect(job, &QObject::destroyed, device, &QObject::deleteLater);
  job->reply(QByteArray::fromStdString(answer.mimeType), device);
}

}  // namespace vessra::shell
