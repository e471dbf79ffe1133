#pragma once
// Answers requests on app://localhost from the embedded asset table.

#include "asset_store.h"

#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <memory>
#include <string>

namespace vessra::shell {

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  // Every HTML page is served with contentPolicy as its content security policy.
  AppSchemeHandler(assets::AssetStore& store, std::string contentPolicy, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::shared_ptr<const std::string> withPolicy(const std::string& key, std::shared_ptr<const std::string> html);

  assets::AssetStore& store_;
  std::string contentPolicy_;
  // HTML pages with the policy written in, made once per page (requests arrive on the UI thread).
  std::map<std::string, std::shared_ptr<const std::string>> policedPages_;
};

}  // namespace vessra::shell
