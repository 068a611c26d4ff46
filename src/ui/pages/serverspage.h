#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListView;
class QModelIndex;
class QPoint;
class QTimer;
class QToolButton;

namespace davad {
class AppController;
}

namespace davad::ui {

class AddDialog;
class ServerListModel;

// The list of all servers grouped by subscription, with latency checks,
// refresh, search, a latency sort, the fastest-server button, the server and
// subscription menus and the empty state. Every action is a controller
// operation; the list redraws from the controller's signals.
class ServersPage : public QWidget {
  Q_OBJECT

 public:
  explicit ServersPage(AppController* controller, QWidget* parent = nullptr);

  // The one road from pasted or linked text to the import: the text is
  // imported only when the user confirms the dialog. An empty warning hides
  // the warning line. There is one add dialog at a time: while one is open,
  // the text goes into it on a new line, a warning is added to it, and it
  // comes to the front.
  void showAddDialog(const QString& text, const QString& warning);
  bool addDialogOpen() const { return !m_addDialog.isNull(); }
  // The clipboard's text goes straight to the import; a blank clipboard
  // opens the add dialog instead.
  void pasteFromClipboard();
  void refreshEmptyState();

  void onClicked(const QModelIndex& index);
  void onActivated(const QModelIndex& index);
  void onContextMenu(const QPoint& pos);
  // Both menus take a position on the screen.
  void showServerMenu(const QString& id, const QPoint& globalPos);
  void showGroupMenu(const QString& id, const QPoint& globalPos);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildSearchRow();
  QWidget* buildEmptyState();
  void onSortToggled(bool on);
  void onLatencyChanged();
  void onPingingChanged();
  void renameSubscription(const QString& id, const QString& name);
  void confirmRemoveSubscription(const QString& id, const QString& name);

  AppController* m_controller;
  ServerListModel* m_model = nullptr;
  QListView* m_list = nullptr;
  QWidget* m_emptyState = nullptr;
  QWidget* m_searchRow = nullptr;
  QLineEdit* m_search = nullptr;
  QToolButton* m_sortButton = nullptr;
  // Re-sorts the list 300 ms after latency results, once per run.
  QTimer* m_resortTimer = nullptr;
  // The first-show latency run was considered.
  bool m_autoPinged = false;
  QPointer<AddDialog> m_addDialog;
};

}  // namespace davad::ui
