#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include "app/appcontroller.h"
#include "ui/pages/serverspage.h"
#include "ui/shell/externallinks.h"
#include "ui/shell/mainwindow.h"

namespace davad::ui {

void MainWindow::handleExternalLink(const QString& text) {
  const LinkPlan plan = planExternalLink(text);
  showAndRaise();
  setPage(Servers);
  if (plan.importAtOnce) {
    m_controller->importText(plan.text);
    return;
  }
  // One add dialog at a time: a link arriving while one is open, whoever
  // opened it, goes into that dialog, and only its opener clears the mark.
  const bool nested = m_addDialogOpen;
  m_addDialogOpen = true;
  const QPointer<MainWindow> self(this);
  serversPage()->showAddDialog(plan.text, plan.warning);
  if (self && !nested)
    m_addDialogOpen = false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText() || event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString text = dropText(*event->mimeData());
  if (text.isEmpty())
    return;
  event->acceptProposedAction();
  setPage(Servers);
  m_controller->importText(text);
}

}  // namespace davad::ui
