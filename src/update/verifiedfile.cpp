#include "update/verifiedfile.h"

#include <QDir>

#include "platform/direntry.h"

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qsizetype kShownHashDigits = 16;

}  // namespace

VerifiedFile::~VerifiedFile() {
  discard();
}

bool VerifiedFile::open(const QString& finalPath, QString* error) {
  discard();
  m_path = finalPath;
  m_written = 0;
  m_hash.reset();
  if (!m_file.open(finalPath + u".part"_s)) {
    *error = u"не удалось создать файл %1: %2"_s.arg(QDir::toNativeSeparators(m_file.path()),
                                                     m_file.errorString());
    return false;
  }
  return true;
}

bool VerifiedFile::write(const QByteArray& data, qint64 cap, QString* error) {
  if (!m_file.isOpen()) {
    *error = u"файл не открыт"_s;
    return false;
  }
  if (m_written + data.size() > cap)
    return failed(u"файл больше %1 МБ"_s.arg(cap / kMiB), error);
  if (!m_file.write(data))
    return failed(u"не удалось записать файл: %1"_s.arg(m_file.errorString()), error);
  m_hash.addData(data);
  m_written += data.size();
  return true;
}

bool VerifiedFile::finish(const QString& expectedSha256, qint64 expectedSize, QString* error) {
  if (!m_file.isOpen()) {
    *error = u"файл не открыт"_s;
    return false;
  }
  if (!m_file.sync())
    return failed(u"не удалось записать файл: %1"_s.arg(m_file.errorString()), error);
  m_file.close();
  if (expectedSize >= 0 && expectedSize != m_written)
    return failed(u"файл скачан не полностью (%1 из %2 байт)"_s.arg(m_written).arg(expectedSize), error);
  const QString actual = QString::fromLatin1(m_hash.result().toHex());
  const QString expected = expectedSha256.toLower();
  if (actual != expected)
    return failed(u"SHA-256 скачанного файла (%1…) не совпадает с подписанным (%2…)"_s.arg(
                      actual.left(kShownHashDigits), expected.left(kShownHashDigits)),
                  error);
  platform::removeEntry(m_path);
  // After the move nothing is left at the part file's name, so discard never reaches the installer.
  if (!platform::moveEntry(m_file.path(), m_path))
    return failed(u"не удалось переименовать проверенный файл в %1"_s.arg(QDir::toNativeSeparators(m_path)),
                  error);
  return true;
}

void VerifiedFile::discard() {
  if (m_file.path().isEmpty())
    return;
  m_file.close();
  platform::removeEntry(m_file.path());
}

bool VerifiedFile::failed(const QString& reason, QString* error) {
  *error = reason;
  discard();
  return false;
}

}  // namespace davad::update
