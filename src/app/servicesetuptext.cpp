#include "app/servicesetuptext.h"

#include "platform/serviceinstall.h"

namespace davad {

namespace {

QString reason(int code) {
  switch (static_cast<ServiceSetupCode>(code)) {
    case ServiceSetupCode::Ok:
      break;
    case ServiceSetupCode::CopyFailed:
      return QStringLiteral("не удалось скопировать файлы службы в Program Files");
    case ServiceSetupCode::CoreFilesMismatch:
      return QStringLiteral("файлы ядер не совпадают с файлами из дистрибутива — скачайте приложение заново");
    case ServiceSetupCode::AccessDenied:
      return QStringLiteral("недостаточно прав");
    case ServiceSetupCode::Cancelled:
      return QStringLiteral("запрос прав администратора отклонён");
    case ServiceSetupCode::TimedOut:
      return QStringLiteral("установка не завершилась за две минуты");
  }
  return QStringLiteral("ошибка Windows %1").arg(code);
}

}  // namespace

QString serviceCommandError(bool install, int code) {
  if (code == static_cast<int>(ServiceSetupCode::Ok))
    return {};
  return (install ? QStringLiteral("Служба не установлена: ")
                  : QStringLiteral("Службу не удалось удалить: ")) +
         reason(code);
}

}  // namespace davad
