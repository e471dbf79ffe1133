#pragma once
// The web view of the app's windows, with an app's context menu: spelling suggestions in text
// fields, then cut, copy, paste and select all. No Back/Forward/Reload, no Save page or page source.

#include <QWebEngineView>

namespace vessra::shell {

class AppView : public QWebEngineView {
  Q_OBJECT
 public:
  using QWebEngineView::QWebEngineView;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace vessra::shell
