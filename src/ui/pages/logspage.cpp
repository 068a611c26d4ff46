#include "ui/pages/logspage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "ui/pages/pageparts_p.h"
#include "ui/theme/fonts.h"

namespace davad::ui {

namespace {

// One block per line; the view keeps as many as the controller does.
constexpr int maxLines = 2000;

}  // namespace

LogsPage::LogsPage(AppController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_view(new QPlainTextEdit(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 4, 16, 14);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Журнал"), this);
  title->setObjectName(QStringLiteral("title"));
  header->addWidget(title);
  header->addStretch();
  QToolButton* copy = iconButton(QStringLiteral("copy"), QStringLiteral("Скопировать журнал"), this);
  QToolButton* clear = iconButton(QStringLiteral("trash"), QStringLiteral("Очистить"), this);
  header->addWidget(copy);
  header->addWidget(clear);
  column->addLayout(header);

  m_view->setObjectName(QStringLiteral("logs"));
  m_view->setReadOnly(true);
  m_view->setMaximumBlockCount(maxLines);
  m_view->setFont(theme::mono(11));
  m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_view->setPlaceholderText(QStringLiteral("Здесь появятся сообщения ядер после подключения"));
  column->addWidget(m_view, 1);

  const QStringList lines = m_controller->logLines();
  if (!lines.isEmpty())
    m_view->setPlainText(lines.join(u'\n'));
  // The view is the receiver, so the connection ends with it.
  connect(m_controller, &AppController::logAdded, m_view, &QPlainTextEdit::appendPlainText);
  connect(copy, &QToolButton::clicked, this, &LogsPage::copyAll);
  connect(clear, &QToolButton::clicked, this, &LogsPage::clearAll);
}

void LogsPage::copyAll() {
  QGuiApplication::clipboard()->setText(m_view->toPlainText());
}

void LogsPage::clearAll() {
  m_view->clear();
  m_controller->clearLogs();
}

}  // namespace davad::ui
