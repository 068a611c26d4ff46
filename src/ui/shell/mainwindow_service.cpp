#include <QApplication>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "app/appcontroller.h"
#include "model/models.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/uistate.h"

namespace davad::ui {

namespace {

constexpr int kOfferRetryMs = 3000;

}  // namespace

void MainWindow::askAboutService(bool connectAfter) {
  if (m_serviceDialogOpen)
    return;
  showAndRaise();
  m_serviceDialogOpen = true;

  // Owned by the window: if the window goes while the box runs, so does the box.
  const QPointer<QMessageBox> box = new QMessageBox(this);
  box->setIcon(QMessageBox::NoIcon);
  box->setWindowTitle(QStringLiteral("Нужна служба Davad VPN"));
  box->setText(
      QStringLiteral("Режим «Весь трафик» направляет через VPN все программы компьютера. "
                     "Для этого один раз нужно установить службу Davad VPN."));
  box->setInformativeText(
      QStringLiteral("Windows попросит подтвердить права администратора — это единственный раз. Дальше "
                     "подключение будет работать без запросов и не оборвётся, если закрыть окно."));
  QPushButton* install = box->addButton(
      connectAfter ? QStringLiteral("Установить и подключиться") : QStringLiteral("Установить"),
      QMessageBox::AcceptRole);
  // The box has styled the button already: the new name takes effect once re-polished.
  install->setObjectName(QStringLiteral("primary"));
  install->style()->unpolish(install);
  install->style()->polish(install);
  box->setDefaultButton(install);
  QPushButton* browserOnly =
      box->addButton(QStringLiteral("Только браузер (прокси)"), QMessageBox::ActionRole);
  box->addButton(connectAfter ? QStringLiteral("Отмена") : QStringLiteral("Позже"), QMessageBox::RejectRole);

  const QPointer<MainWindow> self(this);
  box->exec();
  if (!self)
    return;
  const QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
  m_serviceDialogOpen = false;
  if (clicked == install) {
    if (connectAfter)
      m_controller->installServiceAndConnect();
    else
      m_controller->installService();
  } else if (clicked == browserOnly) {
    m_controller->updateSettings(QJsonObject{{QStringLiteral("mode"), connmode::proxy}});
    if (connectAfter)
      m_controller->connectSelected();
  }
  delete box;
}

void MainWindow::offerServiceOnce() {
  if (m_controller->settings().mode != connmode::tun || m_controller->serviceAvailable() ||
      m_controller->serviceInstalled() || m_controller->elevated() ||
      uiState()->value(uikey::serviceOffered).toBool() || m_controller->profiles().isEmpty() || !isVisible())
    return;
  if (QApplication::activeModalWidget() || m_serviceDialogOpen) {
    auto* offer = findChild<QTimer*>(QStringLiteral("serviceOffer"), Qt::FindDirectChildrenOnly);
    offer->setTimerType(Qt::CoarseTimer);
    offer->start(kOfferRetryMs);
    return;
  }
  // Remembered first: the question is never asked twice, whatever the answer.
  uiState()->setValue(uikey::serviceOffered, true);
  askAboutService(false);
}

}  // namespace davad::ui
