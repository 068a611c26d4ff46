#include "ui/pages/adddialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"

namespace davad::ui {

AddDialog::AddDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Добавить"));
  setModal(true);
  resize(400, 320);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(12);
  column->addWidget(makeLabel(QStringLiteral("Подписка или серверы"), 17, 600, theme::text, this));
  QLabel* hint =
      makeLabel(QStringLiteral("Вставьте ссылку на подписку (https://…) или ключи серверов: vless://, "
                               "vmess://, trojan://, ss://, hysteria2://, tuic://, wireguard:// и "
                               "другие. Можно несколько — каждый с новой строки."),
                12, 400, theme::muted, this);
  hint->setWordWrap(true);
  column->addWidget(hint);
  m_warning = makeLabel({}, 12, 500, theme::warn, this);
  m_warning->setObjectName(QStringLiteral("warning"));
  m_warning->setWordWrap(true);
  m_warning->hide();
  column->addWidget(m_warning);

  m_edit = new QPlainTextEdit(this);
  m_edit->setPlaceholderText(QStringLiteral("https://…"));
  m_edit->setFont(theme::mono(12));
  m_edit->setTabChangesFocus(true);
  column->addWidget(m_edit, 1);

  auto* buttons = new QHBoxLayout;
  auto* paste = new QPushButton(QStringLiteral("Вставить из буфера"), this);
  paste->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setAutoDefault(false);
  auto* add = new QPushButton(QStringLiteral("Добавить"), this);
  add->setObjectName(QStringLiteral("primary"));
  add->setDefault(true);
  buttons->addWidget(paste);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);

  connect(paste, &QPushButton::clicked, this,
          [this] { m_edit->setPlainText(QGuiApplication::clipboard()->text().trimmed()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, &QDialog::accept);
}

QString AddDialog::text() const {
  return m_edit->toPlainText().trimmed();
}

void AddDialog::setText(const QString& text) {
  m_edit->setPlainText(text);
}

void AddDialog::addText(const QString& text) {
  if (m_edit->document()->isEmpty())
    m_edit->setPlainText(text);
  else
    m_edit->appendPlainText(text);
}

void AddDialog::setWarning(const QString& text) {
  m_warning->setText(text);
  m_warning->setVisible(!text.isEmpty());
}

}  // namespace davad::ui
