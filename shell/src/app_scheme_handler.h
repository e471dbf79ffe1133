#pragma once
// Answers requests on app://localhost from the embedded asset table.

#include "asset_store.h"

#include <QWebEngineUrlSchemeHandler>

namespace vessra::shell {

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AppSchemeHandler(assets::AssetStore& store, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  assets::AssetStore& store_;
};

}  // namespace vessra::shell
