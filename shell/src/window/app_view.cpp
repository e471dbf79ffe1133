/*
 * Builds a fresh context menu for each right click from what the web engine last reported about
 * the clicked spot. Choosing an entry later runs the matching action on the page that is current
 * at that moment.
 */
#include "app_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

namespace vessra::shell {

void AppView::contextMenuEvent(QContextMenuEvent* event) {
  QWebEngineContextMenuRequest* request = lastContextMenuRequest();
  if (request == nullptr) return;
  const auto flags = request->editFlags();
  const bool editable = request->isContentEditable();

  // popup() returns at once, so the menu has to live on the heap past this call; WA_DeleteOnClose
  // frees it when it closes.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Suggestions appear only where the text can be changed. A misspelled word without any gets a
  // greyed entry.
  if (editable && !request->misspelledWord().isEmpty()) {
    const QStringList suggestions = request->spellCheckerSuggestions();
    for (const QString& word : suggestions) {
      menu->addAction(word, this, [this, word] { page()->replaceMisspelledWord(word); });
    }
    if (suggestions.isEmpty()) menu->addAction(tr("No suggestions"))->setEnabled(false);
    menu->addSeparator();
  }
  // The outer lambda runs only during this call and may capture by reference; the inner one fires
  // after it has returned, so it copies the action.
  const auto add = [&](QWebEnginePage::WebAction action, const QString& text, bool enabled) {
    QAction* item = menu->addAction(text, this, [this, action] { page()->triggerAction(action); });
    item->setEnabled(enabled);
  };
  if (editable) {
    add(QWebEnginePage::Undo, tr("Undo"), flags.testFlag(QWebEngineContextMenuRequest::CanUndo));
    add(QWebEnginePage::Redo, tr("Redo"), flags.testFlag(QWebEngineContextMenuRequest::CanRedo));
    menu->addSeparator();
    add(QWebEnginePage::Cut, tr("Cut"), flags.testFlag(QWebEngineContextMenuRequest::CanCut));
  }
  add(QWebEnginePage::Copy, tr("Copy"), flags.testFlag(QWebEngineContextMenuRequest::CanCopy));
  if (editable) add(QWebEnginePage::Paste, tr("Paste"), flags.testFlag(QWebEngineContextMenuRequest::CanPaste));
  if (request->linkUrl().isValid() && !request->linkUrl().isEmpty()) {
    add(QWebEnginePage::CopyLinkToClipboard, tr("Copy link address"), true);
  }
  menu->addSeparator();
  add(QWebEnginePage::SelectAll, tr("Select all"), flags.testFlag(QWebEngineContextMenuRequest::CanSelectAll));
  menu->popup(event->globalPos());
}

}  // namespace vessra::shell
