#include "ui/theme/translation.h"

#include <QCoreApplication>
#include <QTranslator>

#include "ui/theme/resources_p.h"

namespace davad::theme {

bool installQtTranslation(QCoreApplication& app) {
  initResources();
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral(":/translations/qtbase_ru.qm"))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace davad::theme
