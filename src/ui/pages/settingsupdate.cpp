#include "ui/pages/settingsupdate.h"

#include "ui/theme/colors.h"

namespace davad::ui {

namespace {

// The installer's state counts only while it works on the release now offered:
// a download of an older offer says nothing about this one.
UpdateInstaller::State relevantState(const UpdateFacts& facts) {
  if (!facts.hasInstaller || facts.installerState == UpdateInstaller::Idle || !facts.release ||
      facts.installerVersion != facts.release->version)
    return UpdateInstaller::Idle;
  return facts.installerState;
}

}  // namespace

UpdateBlockView updateBlockView(const UpdateFacts& facts) {
  UpdateBlockView view;
  view.checkEnabled = !facts.checking;
  view.checkText = facts.checking ? QStringLiteral("Проверяем…") : QStringLiteral("Проверить обновления");
  view.releaseShown = facts.release.has_value();
  if (!facts.release) {
    view.status =
        facts.lastCheckText.isEmpty() ? QStringLiteral("Проверка ещё не выполнялась") : facts.lastCheckText;
    view.statusColour =
        !facts.lastCheckText.isEmpty() && facts.outcome == Updater::Failed ? theme::danger : theme::muted;
    return view;
  }

  const UpdateInstaller::State state = relevantState(facts);
  switch (state) {
    case UpdateInstaller::Downloading:
    case UpdateInstaller::Verifying:
    case UpdateInstaller::Launching:
    case UpdateInstaller::Installing:
      view.updateText = QStringLiteral("Обновляем…");
      break;
    case UpdateInstaller::Failed:
      view.updateEnabled = true;
      view.updateText = QStringLiteral("Повторить");
      break;
    default:
      view.updateEnabled = facts.hasInstaller;
      view.updateText = QStringLiteral("Обновить");
  }

  if (state != UpdateInstaller::Idle && state != UpdateInstaller::Ready) {
    view.status = facts.installerText;
    view.statusColour = state == UpdateInstaller::Failed ? theme::danger : theme::green;
  } else {
    const bool critical = facts.release->critical;
    view.status =
        QStringLiteral("Доступна версия %1%2")
            .arg(facts.release->version, critical ? QStringLiteral(" — важное обновление") : QString());
    view.statusColour = critical ? theme::warn : theme::green;
  }
  return view;
}

QString lastCheckLine(const QDateTime& when, const QDateTime& now) {
  if (!when.isValid())
    return {};
  const QDateTime local = when.toLocalTime();
  const qint64 days = local.date().daysTo(now.toLocalTime().date());
  QString shown;
  if (days == 0)
    shown = QStringLiteral("сегодня в ") + local.toString(QStringLiteral("HH:mm"));
  else if (days == 1)
    shown = QStringLiteral("вчера в ") + local.toString(QStringLiteral("HH:mm"));
  else
    shown = local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  return QStringLiteral("Последняя проверка: %1").arg(shown);
}

}  // namespace davad::ui
