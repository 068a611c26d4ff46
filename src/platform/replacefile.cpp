#include "platform/replacefile.h"

#include <QRandomGenerator>

#include <algorithm>

#include "platform/direntry.h"
#include "platform/newfile.h"

namespace davad::platform {

namespace {

constexpr QLatin1StringView kTemporaryMark{".new-"};
constexpr qsizetype kTemporaryDigits = 8;

bool isLowerHex(QStringView text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace

QString temporaryPathFor(const QString& path) {
  return path + kTemporaryMark +
         QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(kTemporaryDigits, u'0');
}

bool isTemporaryName(QStringView name, const QString& of) {
  const qsizetype suffix = kTemporaryMark.size() + kTemporaryDigits;
  if (name.size() <= suffix || (!of.isEmpty() && name.size() != of.size() + suffix))
    return false;
  const QStringView base = name.first(name.size() - suffix);
  return (of.isEmpty() || base == of) && name.sliced(base.size()).startsWith(kTemporaryMark) &&
         isLowerHex(name.last(kTemporaryDigits));
}

namespace {

enum class Sync { Yes, No };

bool writeAndRename(const QString& path, QByteArrayView bytes, Sync sync) {
  // A name of its own per write: two writers never share a half-written file.
  const QString temporary = temporaryPathFor(path);
  NewFile file;
  const bool written = file.open(temporary) && file.write(bytes) && (sync == Sync::No || file.sync());
  file.close();
  // The rename replaces a link at the name rather than writing through it.
  if (written && moveEntry(temporary, path))
    return true;
  removeEntry(temporary);
  return false;
}

}  // namespace

bool replaceFile(const QString& path, QByteArrayView bytes) {
  return writeAndRename(path, bytes, Sync::Yes);
}

bool replaceScratchFile(const QString& path, QByteArrayView bytes) {
  return writeAndRename(path, bytes, Sync::No);
}

}  // namespace davad::platform
