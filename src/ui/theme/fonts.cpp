#include "ui/theme/fonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include "ui/theme/resources_p.h"

namespace davad::theme {

namespace {

QString g_family = QStringLiteral("Segoe UI");

// The Regular face comes first: its family name is the one the interface asks for.
const char* const kFaces[] = {":/fonts/Onest.ttf", ":/fonts/Onest-Medium.ttf", ":/fonts/Onest-SemiBold.ttf",
                              ":/fonts/Onest-Bold.ttf"};

// Registered with the resource's own bytes, stored unpacked for this: by file
// name the database keeps a copy of the file, and every face it loads reads
// one more, for the whole run. A packed one can only go in by name.
int addFace(const char* path) {
  const QResource face(QString::fromLatin1(path));
  if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression)
    return QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  return QFontDatabase::addApplicationFontFromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()), face.size()));
}

}  // namespace

void loadFonts() {
  initResources();
  const int regular = addFace(kFaces[0]);
  if (regular < 0)
    return;
  const QStringList families = QFontDatabase::applicationFontFamilies(regular);
  if (families.isEmpty())
    return;
  g_family = families.first();
  for (const char* face : kFaces)
    if (face != kFaces[0])
      addFace(face);
}

QFont font(int pixelSize, int weight) {
  QFont f(g_family);
  f.setFamilies(
      {g_family, QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")});
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont mono(int pixelSize) {
  QFont f(QStringLiteral("Cascadia Mono"));
  f.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"),
                 QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  f.setPixelSize(pixelSize);
  return f;
}

}  // namespace davad::theme
