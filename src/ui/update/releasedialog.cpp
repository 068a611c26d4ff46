#include "ui/update/releasedialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "import/netpolicy.h"
#include "ui/theme/colors.h"
#include "ui/update/progressline.h"
#include "ui/update/updateactions.h"
#include "ui/widgets/factories.h"
#include "update/updateinstaller.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

QPushButton* dialogButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QWidget* notesPanel(const QString& notes, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(u"notesPanel"_s);
  panel->setStyleSheet(u"QFrame#notesPanel { background: %1; border-radius: 12px; }"_s.arg(theme::tint(12)));
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(4, 4, 4, 4);
  auto* scroll = new QScrollArea(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  const bool empty = notes.isEmpty();
  QLabel* text = makeLabel(empty ? u"Описание изменений не указано."_s : notes, 13, 400,
                           empty ? theme::muted : theme::text, scroll);
  text->setAutoFillBackground(false);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setContentsMargins(8, 6, 8, 6);
  scroll->setWidget(text);
  inner->addWidget(scroll);
  return panel;
}

}  // namespace

QString ReleaseDialog::installHint(const QString& installerUrl) {
  const QString file = QUrl(installerUrl).fileName().toLower();
  if (file.endsWith(u".deb"_s))
    return u"«Обновить» скачает пакет, проверит, что он не подменён, и установит его через apt — система "
           u"спросит пароль администратора. Подписки и настройки сохранятся."_s;
  if (file.endsWith(u".tar.gz"_s))
    return u"«Обновить» скачает архив, проверит, что он не подменён, и запустит его install.sh — система "
           u"спросит пароль администратора. Подписки и настройки сохранятся."_s;
  return u"«Обновить» скачает установщик, проверит, что он не подменён, и установит новую версию поверх — "
         u"Windows попросит разрешение администратора. Приложение перезапустится, подписки и настройки "
         u"сохранятся."_s;
}

QString ReleaseDialog::downloadPageUrl() {
  return u"https://"_s + netpolicy::kSiteDomain + u"/download"_s;
}

ReleaseDialog::ReleaseDialog(const update::Release& release, const QString& currentVersion,
                             UpdateInstaller* installer, QWidget* parent)
    : QDialog(parent),
      m_installer(installer),
      m_release(release),
      m_version(release.version),
      m_hint(installHint(release.url)) {
  setWindowTitle(u"Что нового"_s);
  setModal(true);
  resize(440, 470);
  setMinimumSize(340, 320);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);

  column->addWidget(makeLabel(u"Davad VPN %1"_s.arg(release.version), 18, 600, theme::text, this));
  column->addWidget(
      makeLabel(u"Сейчас установлена версия %1"_s.arg(currentVersion), 12, 400, theme::muted, this));
  if (release.critical) {
    QLabel* warning =
        makeLabel(u"Важное обновление — установите его как можно скорее."_s, 12, 600, theme::warn, this);
    warning->setWordWrap(true);
    column->addWidget(warning);
  }
  column->addSpacing(4);
  auto* section = new QLabel(u"ЧТО НОВОГО"_s, this);
  section->setObjectName(u"section"_s);
  column->addWidget(section);
  column->addWidget(notesPanel(release.notes, this), 1);
  m_progress = new ProgressLine(this);
  column->addWidget(m_progress);
  m_hintLabel = new QLabel(this);
  m_hintLabel->setObjectName(u"hint"_s);
  m_hintLabel->setTextFormat(Qt::PlainText);
  m_hintLabel->setWordWrap(true);
  column->addWidget(m_hintLabel);

  if (update::isTelegramChannelUrl(release.channel)) {
    auto* channelRow = new QHBoxLayout;
    QPushButton* channel = dialogButton(u"Открыть Telegram-канал"_s, release.channel, this);
    connect(channel, &QPushButton::clicked, this, [link = release.channel] {
      if (update::isTelegramChannelUrl(link))
        QDesktopServices::openUrl(QUrl(link));
    });
    channelRow->addWidget(channel);
    channelRow->addStretch();
    column->addLayout(channelRow);
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch();
  m_downloadButton = dialogButton(u"Страница загрузки"_s, downloadPageUrl(), this);
  connect(m_downloadButton, &QPushButton::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(downloadPageUrl())); });
  QPushButton* close = dialogButton(u"Закрыть"_s, QString(), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  m_updateButton = dialogButton(u"Обновить"_s, release.url, this);
  m_updateButton->setObjectName(u"primary"_s);
  m_updateButton->setDefault(true);
  connect(m_updateButton, &QPushButton::clicked, this, [this] { startUpdate(m_installer, m_release); });
  buttons->addWidget(m_downloadButton);
  buttons->addWidget(close);
  buttons->addWidget(m_updateButton);
  column->addLayout(buttons);

  if (m_installer)
    connect(m_installer, &UpdateInstaller::changed, this, &ReleaseDialog::refresh);
  refresh();
}

void ReleaseDialog::refresh() {
  const UpdateInstaller::State state = installerStateFor(m_installer, m_version);
  QString hint = m_hint;
  bool showProgress = false;
  int value = 100;
  QString action = u"Обновить"_s;
  bool enabled = m_installer != nullptr;
  bool offerDownload = !m_installer;
  switch (state) {
    case UpdateInstaller::Downloading:
      value = m_installer->percent();
      [[fallthrough]];
    case UpdateInstaller::Verifying:
    case UpdateInstaller::Launching:
    case UpdateInstaller::Installing:
      hint = m_installer->statusText();
      showProgress = true;
      action = u"Обновляем…"_s;
      enabled = false;
      break;
    case UpdateInstaller::Failed:
      hint = m_installer->statusText();
      action = u"Повторить"_s;
      offerDownload = true;
      break;
    case UpdateInstaller::Idle:
    case UpdateInstaller::Ready:
      break;
  }
  m_hintLabel->setText(hint);
  // The "hint" role colours the label from the application style sheet,
  // except for a failure.
  m_hintLabel->setStyleSheet(state == UpdateInstaller::Failed ? u"color: %1;"_s.arg(theme::danger.name())
                                                              : QString());
  m_progress->setVisible(showProgress);
  m_progress->setValue(value);
  m_updateButton->setText(action);
  m_updateButton->setEnabled(enabled);
  m_downloadButton->setVisible(offerDownload);
}

}  // namespace davad::ui
