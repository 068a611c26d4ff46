#include "ui/pages/settingsservice.h"

namespace davad::ui {

ServiceAction serviceAction(const ServiceFacts& facts) {
  if (facts.op != ServiceOp::None)
    return ServiceAction::None;
  return !facts.available || facts.outdated ? ServiceAction::Install : ServiceAction::Uninstall;
}

ServiceCardText serviceCardText(const ServiceFacts& facts) {
  if (facts.op == ServiceOp::Installing)
    return {QStringLiteral("Устанавливаем службу… Подтвердите запрос Windows, если он появился."),
            QStringLiteral("Устанавливаем…"),
            {},
            true};
  if (facts.op == ServiceOp::Removing)
    return {QStringLiteral("Удаляем службу…"), QStringLiteral("Удаляем…"), {}, true};
  const QString primary = QStringLiteral("primary");
  if (facts.outdated)
    return {QStringLiteral("Установлена версия %1, а приложение — %2. Обновите службу.")
                .arg(facts.version, facts.appVersion),
            QStringLiteral("Обновить"), primary, false};
  if (facts.available)
    return {QStringLiteral("Установлена и работает. Режим «Весь трафик» доступен без запросов прав, "
                           "подключение не рвётся при закрытии окна."),
            QStringLiteral("Удалить"), QStringLiteral("danger"), false};
  if (facts.installed)
    return {QStringLiteral(
                "Установлена, но не отвечает. Если она не запустится через минуту, переустановите её."),
            QStringLiteral("Переустановить"), primary, false};
  return {QStringLiteral("Не установлена. Нужна для режима «Весь трафик». Потребуется один раз подтвердить "
                         "права администратора."),
          QStringLiteral("Установить"), primary, false};
}

QString coresLine(const QString& singBox, const QString& xray) {
  const auto shown = [](const QString& version) {
    return version.isEmpty() ? QStringLiteral("не найден") : version;
  };
  return QStringLiteral("Ядра: sing-box %1 · Xray %2").arg(shown(singBox), shown(xray));
}

}  // namespace davad::ui
