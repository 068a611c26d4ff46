#pragma once

// Compact JSON text appended straight to a buffer, byte for byte what
// `jsonText` writes for the same values (Qt's escapes, every U+FEFF escaped),
// for records written in bulk, where building a QJsonObject per record first
// would cost more than the writing itself.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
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

// Values built through their text: Qt's reader fills one object or array in
// place, where each insert into a QJsonObject copies its keys and values over
// again, and QJsonArray::fromStringList makes and drops a value per element
// at twice the cost.

// An object gathered member by member; keys are distinct, in any order.
class ObjectBuilder {
 public:
  // Starts the member `key` (plain ASCII, nothing to escape); its value follows.
  QByteArray& key(std::string_view key);
  void string(std::string_view key, QStringView value) { appendString(this->key(key), value); }
  void integer(std::string_view key, qint64 value);
  // The object of the members added; an empty one for none.
  QJsonObject object() const;

 private:
  QByteArray m_text;
};

// The array QJsonArray::fromStringList makes. The rule lists of every
// connection go through here.
QJsonArray stringArray(const QStringList& texts);

}  // namespace davad::jsonwrite
