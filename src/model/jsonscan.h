#pragma once

// A strict reader of JSON text that walks it without building a tree, for
// records read in bulk (the store). It accepts only the plainest form of JSON
// and gives up on anything else: a duplicate key, an escaped surrogate, a raw
// byte-order mark or control character, invalid UTF-8, deep nesting. A caller
// that meets `failed()` reads the same text with Qt's reader instead, so what
// this reader accepts must read exactly as Qt reads it.

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace davad {

class TextPool;

class JsonScanner {
 public:
  explicit JsonScanner(QByteArrayView text) : m_at(text.data()), m_end(text.data() + text.size()) {}

  bool failed() const { return m_failed; }
  // Fails the scan; returns false for the caller's convenience.
  bool fail() {
    m_failed = true;
    return false;
  }

  // What the next value is: one of '{', '[', '"', 't', 'f', 'n', or '0' for a
  // number; 0 at the end or on failure.
  char peek();

  // Objects: `enterObject`, then `nextKey` until it returns false (the end of
  // the object, or a failure). Keys are plain ASCII without escapes.
  bool enterObject();
  bool nextKey(std::string_view& key);
  // Arrays: `enterArray`, then `nextElement` before each element.
  bool enterArray();
  bool nextElement();

  // A string; with a pool, a plain one (no escapes) recurring in the text is
  // decoded once and shared.
  bool readString(QString& out, TextPool* pool = nullptr);
  // An integer without fraction or exponent that fits 32 bits.
  bool readInt32(int& out);
  // True for JSON true; any other valid value reads as false.
  bool readIsTrue();
  // Any value, as Qt's reader reads it.
  bool readValue(QJsonValue& out);
  bool skipValue();
  // The number of elements of the array ahead, counted by its commas without
  // checking the text: a size to reserve, which the reading then checks.
  qsizetype arrayLengthAhead() const;

  // The end of the text: only white space may follow.
  bool atEnd();

 private:
  void skipSpace();
  bool expect(char c);
  // Past the comma before the next member or element; false at `close`
  // (consumed) or on a fault.
  bool nextItem(char close);
  bool scanString(const char** begin, const char** end, bool* plain);
  bool skipNumber(bool* integer);
  bool skipLiteral(std::string_view word);
  bool skipNested(int depth);
  bool readNested(QJsonValue& out, int depth);
  // A key of a value read whole: any string.
  bool nextAnyKey(QString& key);
  bool readNumber(QJsonValue& out);

  const char* m_at;
  const char* m_end;
  bool m_failed = false;
  bool m_first = true;  // before the first member or element of the open container
};

// Marks each known key of an object once, so that a repeated one fails the
// scan and hands the text to Qt's reader, which decides which of them counts.
class SeenKeys {
 public:
  // One bit marks each key.
  static constexpr std::size_t maxKeys = 32;

  explicit SeenKeys(JsonScanner& scanner) : m_scanner(scanner) {}
  // The position of `key` among `keys`, or -1 for a key the record ignores.
  template <std::size_t N>
  int find(std::string_view key, const std::array<std::string_view, N>& keys) {
    static_assert(N <= maxKeys, "more keys than SeenKeys can mark");
    return find(key, keys.data(), N);
  }

 private:
  int find(std::string_view key, const std::string_view* keys, std::size_t count);

  JsonScanner& m_scanner;
  quint32 m_seen = 0;
};

// The keys of a record's table of members, each of which names its own in
// `key`, in the table's order: SeenKeys::find gives the member's position.
template <typename Member, std::size_t N>
constexpr std::array<std::string_view, N> keysOf(const std::array<Member, N>& members) {
  std::array<std::string_view, N> keys;
  for (std::size_t i = 0; i < N; ++i)
    keys[i] = members[i].key;
  return keys;
}

// A string member: the text, or for any other value `fallback`.
bool readText(JsonScanner& scanner, TextPool* pool, QString& out, const QString& fallback);
// An optional string member: absent for any other value.
bool readOptText(JsonScanner& scanner, TextPool* pool, std::optional<QString>& out);

// Texts that recur across records (a subscription's group id, the protocol,
// a shared key) decoded once: equal values share one buffer. Each text keeps
// the slot its hash picks until another takes it: recurring texts come back
// soon and mostly find theirs, while the texts of one server alone (its
// password, its host) cost no more than a decoding, where a table of every
// text seen would grow by each. Keyed by their UTF-8 bytes in the scanned
// text, which must outlive the pool.
class TextPool {
 public:
  QString take(std::string_view utf8);

 private:
  struct Slot {
    std::string_view utf8;
    QString text;
  };
  std::vector<Slot> m_slots;
};

}  // namespace davad
