#pragma once

// Compact JSON text appended straight to a buffer, byte for byte what
// `jsonText` writes for the same values (Qt's escapes, every U+FEFF escaped),
// for records written in bulk, where building a QJsonObject per record first
// would cost more than the writing itself.

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

#include <string_view>

namespace davad::jsonwrite {

// Bytes as they are.
void appendRaw(QByteArray& out, const char* bytes, qsizetype size);

// `text` as a quoted JSON string.
void appendString(QByteArray& out, QStringView text);

// Any JSON value; objects and arrays go through Qt's writer.
void appendValue(QByteArray& out, const QJsonValue& value);

// Writes one object member after member; the caller names the members in
// Qt's order of keys (code-unit order), as Qt's writer would put them.
class ObjectWriter {
 public:
  explicit ObjectWriter(QByteArray& out) : m_out(out) { appendRaw(m_out, "{", 1); }
  ~ObjectWriter() { appendRaw(m_out, "}", 1); }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Starts the member `key` (plain ASCII, nothing to escape); its value follows.
  QByteArray& key(std::string_view key);
  void string(std::string_view key, QStringView value) { appendString(this->key(key), value); }
  void integer(std::string_view key, qint64 value);

 private:
  QByteArray& m_out;
  bool m_first = true;
};

}  // namespace davad::jsonwrite
