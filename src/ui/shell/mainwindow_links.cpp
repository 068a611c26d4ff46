#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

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
  // A link arriving while an add dialog is open, whoever opened it, goes into that dialog.
  serversPage()->showAddDialog(plan.text, plan.warning);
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
