#include "ui/update/updatebanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/update/progressline.h"
#include "ui/update/updateactions.h"
#include "ui/widgets/factories.h"
#include "ui/widgets/glass.h"
#include "ui/widgets/iconlabel.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

QPushButton* bannerButton(const QString& text, const QString& role, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(role);
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

UpdateBanner::UpdateBanner(Updater* updater, UpdateInstaller* installer, QWidget* parent)
    : QWidget(parent), m_updater(updater), m_installer(installer) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 12, theme::liquid() ? 16 : 12);
  row->setSpacing(10);
  m_icon = new IconLabel(u"down"_s, 20, theme::green, this);
  row->addWidget(m_icon, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  m_title = makeLabel(QString(), 14, 600, theme::text, this);
  m_title->setWordWrap(true);
  m_detail = makeLabel(QString(), 12, 400, theme::muted, this);
  m_detail->setWordWrap(true);
  m_progress = new ProgressLine(this);
  column->addWidget(m_title);
  column->addWidget(m_detail);
  column->addWidget(m_progress);
  column->addSpacing(5);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_updateButton =
      bannerButton(u"Обновить"_s, u"primary"_s, u"Скачать новую версию, проверить и установить"_s, this);
  auto* notesButton = bannerButton(u"Что нового"_s, u"ghost"_s, QString(), this);
  m_laterButton = bannerButton(u"Позже"_s, u"ghost"_s, u"Скрыть до следующей версии"_s, this);
  buttons->addWidget(m_updateButton);
  buttons->addWidget(notesButton);
  buttons->addWidget(m_laterButton);
  buttons->addStretch();
  column->addLayout(buttons);
  row->addLayout(column, 1);

  connect(m_updateButton, &QPushButton::clicked, this, [this] {
    if (const auto release = m_updater->release())
      startUpdate(m_installer, *release);
  });
  connect(notesButton, &QPushButton::clicked, this,
          [this] { showReleaseDialog(m_updater, m_installer, window()); });
  connect(m_laterButton, &QPushButton::clicked, this, &UpdateBanner::postpone);
  connect(m_updater, &Updater::releaseChanged, this, &UpdateBanner::refresh);
  if (m_installer)
    connect(m_installer, &UpdateInstaller::changed, this, &UpdateBanner::refresh);
  refresh();
}

void UpdateBanner::postpone() {
  const auto release = m_updater->release();
  if (release && !release->critical)
    uiState()->setValue(uikey::updateDismissed, release->version);
  refresh();
}

void UpdateBanner::refresh() {
  const auto release = m_updater->release();
  setVisible(release &&
             (release->critical || uiState()->value(uikey::updateDismissed).toString() != release->version));
  if (!release)
    return;

  m_critical = release->critical;
  m_icon->setIcon(u"down"_s, m_critical ? theme::warn : theme::green);
  m_title->setText(u"Доступна версия %1"_s.arg(release->version));

  const UpdateInstaller::State state = installerStateFor(m_installer, release->version);
  const bool busy = isInstallerBusy(state);
  QString detail;
  QColor colour = theme::muted;
  bool showProgress = false;
  int value = 100;
  QString action = u"Обновляем…"_s;
  switch (state) {
    case UpdateInstaller::Downloading:
      detail = m_installer->statusText();
      showProgress = true;
      value = m_installer->percent();
      break;
    case UpdateInstaller::Verifying:
    case UpdateInstaller::Launching:
    case UpdateInstaller::Installing:
      detail = m_installer->statusText();
      showProgress = true;
      break;
    case UpdateInstaller::Failed:
      detail = m_installer->statusText();
      colour = theme::danger;
      action = u"Повторить"_s;
      break;
    case UpdateInstaller::Idle:
    case UpdateInstaller::Ready:
      detail = m_critical ? u"Важное обновление — установите его как можно скорее."_s
                          : u"Подписки и настройки при обновлении сохранятся."_s;
      colour = m_critical ? theme::warn : theme::muted;
      action = u"Обновить"_s;
      break;
  }
  m_detail->setText(detail);
  m_detail->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
  m_progress->setVisible(showProgress);
  m_progress->setValue(value);
  m_updateButton->setText(action);
  m_updateButton->setEnabled(m_installer && !busy && state != UpdateInstaller::Installing);
  setAccessibleName(m_title->text());
  m_laterButton->setVisible(!m_critical && !busy && state != UpdateInstaller::Installing);
  update();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = m_critical ? theme::warn : theme::green;
  if (theme::liquid()) {
    paintGlass(&p, QRectF(2, 1, width() - 4, height() - 6), 18, 0, accent, true);
    return;
  }
  QColor fill = accent;
  fill.setAlpha(22);
  QColor outline = accent;
  outline.setAlpha(110);
  p.setPen(QPen(outline, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 14, 14);
}

}  // namespace davad::ui
