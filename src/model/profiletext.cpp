#include "model/profiletext.h"

#include "model/dart_json.h"
#include "model/jsonwrite.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace davad {

using jsonwrite::ObjectWriter;

namespace {

// One member of a record as both the writer and the reader take it: one
// table per record holds them all, so that neither can carry a member the
// other drops.
template <typename Record>
struct Field {
  std::string_view key;
  // Writes the member when the record's toJson writes it.
  void (*write)(ObjectWriter& object, std::string_view key, const Record& record);
  // Reads the member's value as the record's fromJson reads it.
  bool (*read)(JsonScanner& scanner, TextPool& pool, Record& record);
};

// The writer goes down the table: it must be in Qt's order of keys.
template <typename Record, std::size_t N>
constexpr bool inQtKeyOrder(const std::array<Field<Record>, N>& fields) {
  return std::adjacent_find(fields.begin(), fields.end(), [](const Field<Record>& a, const Field<Record>& b) {
           return a.key >= b.key;
         }) == fields.end();
}

template <const auto& fields, typename Record>
void writeRecord(QByteArray& out, const Record& record) {
  ObjectWriter object(out);
  for (const Field<Record>& field : fields)
    field.write(object, field.key, record);
}

template <const auto& fields, typename Record>
bool readRecord(JsonScanner& scanner, TextPool& pool, Record& record) {
  static constexpr auto keys = keysOf(fields);
  SeenKeys seen(scanner);
  std::string_view key;
  if (!scanner.enterObject())
    return false;
  while (scanner.nextKey(key)) {
    const int index = seen.find(key, keys);
    const bool ok = index < 0 ? scanner.skipValue() : fields[std::size_t(index)].read(scanner, pool, record);
    if (!ok || scanner.failed())
      return scanner.fail();
  }
  return !scanner.failed();
}

template <typename Member>
struct MemberOf;
template <typename Record, typename Value>
struct MemberOf<Value Record::*> {
  using RecordType = Record;
};
template <auto member>
using RecordOf = typename MemberOf<decltype(member)>::RecordType;

// Texts that recur across servers are pooled; names, addresses and links are
// each server's own.
enum class Pool { Shared, Own };

// A text always written; any other value reads as the record's default.
template <auto member, Pool pool = Pool::Shared>
constexpr Field<RecordOf<member>> text(std::string_view key) {
  using Record = RecordOf<member>;
  return {key, [](ObjectWriter& object, std::string_view k, const Record& r) { object.string(k, r.*member); },
          [](JsonScanner& scanner, TextPool& texts, Record& r) {
            static const Record defaults;
            return readText(scanner, pool == Pool::Shared ? &texts : nullptr, r.*member, defaults.*member);
          }};
}

// A text written when present; any other value reads as absent.
template <auto member, Pool pool = Pool::Shared>
constexpr Field<RecordOf<member>> optText(std::string_view key) {
  using Record = RecordOf<member>;
  return {key,
          [](ObjectWriter& object, std::string_view k, const Record& r) {
            if (r.*member)
              object.string(k, *(r.*member));
          },
          [](JsonScanner& scanner, TextPool& texts, Record& r) {
            return readOptText(scanner, pool == Pool::Shared ? &texts : nullptr, r.*member);
          }};
}

// A flag written only when set; only JSON true reads as set.
template <auto member>
constexpr Field<RecordOf<member>> flag(std::string_view key) {
  using Record = RecordOf<member>;
  return {key,
          [](ObjectWriter& object, std::string_view k, const Record& r) {
            if (r.*member)
              object.key(k) += "true";
          },
          [](JsonScanner& scanner, TextPool&, Record& r) {
            r.*member = scanner.readIsTrue();
            return !scanner.failed();
          }};
}

bool readOptInt32(JsonScanner& scanner, std::optional<int>& out) {
  out.reset();
  if (scanner.peek() != '0')
    return scanner.skipValue();
  int value = 0;
  if (!scanner.readInt32(value))
    return false;
  out = value;
  return true;
}

// An object member (opts, custom): the object, or nothing for any other value.
bool readObject(JsonScanner& scanner, std::optional<QJsonObject>& out) {
  out.reset();
  if (scanner.peek() != '{')
    return scanner.skipValue();
  QJsonValue value;
  if (!scanner.readValue(value))
    return false;
  out = value.toObject();
  return true;
}

// A list of texts; elements of other kinds read as their text, any other
// value as no list.
bool readTextList(JsonScanner& scanner, TextPool& pool, std::optional<QStringList>& out) {
  out.reset();
  if (scanner.peek() != '[')
    return scanner.skipValue();
  QStringList list;
  scanner.enterArray();
  while (scanner.nextElement()) {
    if (scanner.peek() == '"') {
      QString element;
      if (!scanner.readString(element, &pool))
        return false;
      list.append(element);
    } else {
      QJsonValue element;
      if (!scanner.readValue(element))
        return false;
      list.append(dart::toString(element));
    }
  }
  if (scanner.failed())
    return false;
  out = std::move(list);
  return true;
}

// A record of its own table, written when present; any other value than an
// object reads as absent.
template <auto member, const auto& fields>
constexpr Field<RecordOf<member>> boxed(std::string_view key) {
  using Record = RecordOf<member>;
  return {key,
          [](ObjectWriter& object, std::string_view k, const Record& r) {
            if (r.*member)
              writeRecord<fields>(object.key(k), *(r.*member));
          },
          [](JsonScanner& scanner, TextPool& pool, Record& r) {
            if (scanner.peek() != '{')
              return scanner.skipValue();
            return readRecord<fields>(scanner, pool, (r.*member).emplace());
          }};
}

constexpr std::array<Field<TlsOptions>, 9> tlsFields{{
    {"alpn",
     [](ObjectWriter& object, std::string_view key, const TlsOptions& tls) {
       if (!tls.alpn)
         return;
       QByteArray& list = object.key(key);
       list += '[';
       for (qsizetype i = 0; i < tls.alpn->size(); ++i) {
         if (i > 0)
           list += ',';
         jsonwrite::appendString(list, tls.alpn->at(i));
       }
       list += ']';
     },
     [](JsonScanner& scanner, TextPool& pool, TlsOptions& tls) {
       return readTextList(scanner, pool, tls.alpn);
     }},
    flag<&TlsOptions::disableSni>("disableSni"),
    optText<&TlsOptions::fp>("fp"),
    flag<&TlsOptions::insecure>("insecure"),
    optText<&TlsOptions::pbk>("pbk"),
    optText<&TlsOptions::pin>("pin"),
    optText<&TlsOptions::sid>("sid"),
    optText<&TlsOptions::sni>("sni"),
    optText<&TlsOptions::spx>("spx"),
}};

constexpr std::array<Field<TransportOptions>, 9> transportFields{{
    optText<&TransportOptions::authority>("authority"),
    {"extra",
     [](ObjectWriter& object, std::string_view key, const TransportOptions& transport) {
       if (!dart::isNull(transport.extra))
         jsonwrite::appendValue(object.key(key), transport.extra);
     },
     [](JsonScanner& scanner, TextPool&, TransportOptions& transport) {
       return scanner.readValue(transport.extra);
     }},
    optText<&TransportOptions::headerType>("headerType"),
    optText<&TransportOptions::host>("host"),
    optText<&TransportOptions::mode>("mode"),
    optText<&TransportOptions::path>("path"),
    optText<&TransportOptions::seed>("seed"),
    optText<&TransportOptions::serviceName>("serviceName"),
    text<&TransportOptions::type>("type"),
}};

// Written here, read through Qt's tree: a custom configuration is rare and
// its JSON is read whole anyway.
void appendCustom(QByteArray& out, const CustomConfig& custom) {
  ObjectWriter object(out);
  object.string("core", coreId(custom.core));
  if (custom.deps)
    jsonwrite::appendValue(object.key("deps"), *custom.deps);
  jsonwrite::appendValue(object.key("json"), custom.json);
  object.string("kind", custom.kind);
}

constexpr std::array<Field<Profile>, 21> profileFields{{
    {"alterId",
     [](ObjectWriter& object, std::string_view key, const Profile& p) {
       if (p.alterId)
         object.integer(key, *p.alterId);
     },
     [](JsonScanner& scanner, TextPool&, Profile& p) { return readOptInt32(scanner, p.alterId); }},
    {"custom",
     [](ObjectWriter& object, std::string_view key, const Profile& p) {
       if (p.custom)
         appendCustom(object.key(key), *p.custom);
     },
     [](JsonScanner& scanner, TextPool&, Profile& p) {
       std::optional<QJsonObject> custom;
       if (!readObject(scanner, custom))
         return false;
       if (custom)
         p.custom = CustomConfig::fromJson(*custom);
       return true;
     }},
    optText<&Profile::encryption>("encryption"),
    optText<&Profile::flow>("flow"),
    text<&Profile::groupId>("groupId"),
    text<&Profile::id, Pool::Own>("id"),
    optText<&Profile::method>("method"),
    text<&Profile::name, Pool::Own>("name"),
    {"opts",
     [](ObjectWriter& object, std::string_view key, const Profile& p) {
       if (!p.opts.isEmpty())
         jsonwrite::appendValue(object.key(key), p.opts);
     },
     [](JsonScanner& scanner, TextPool&, Profile& p) {
       std::optional<QJsonObject> opts;
       const bool ok = readObject(scanner, opts);
       p.opts = opts.value_or(QJsonObject());
       return ok;
     }},
    optText<&Profile::packetEncoding>("packetEncoding"),
    optText<&Profile::password>("password"),
    optText<&Profile::pluginName>("pluginName"),
    optText<&Profile::pluginOpts>("pluginOpts"),
    {"port",
     [](ObjectWriter& object, std::string_view key, const Profile& p) { object.integer(key, p.port); },
     [](JsonScanner& scanner, TextPool&, Profile& p) {
       std::optional<int> port;
       const bool ok = readOptInt32(scanner, port);
       p.port = port.value_or(0);
       return ok;
     }},
    text<&Profile::protocol>("protocol"),
    text<&Profile::server, Pool::Own>("server"),
    optText<&Profile::source, Pool::Own>("source"),
    boxed<&Profile::tls, tlsFields>("tls"),
    boxed<&Profile::transport, transportFields>("transport"),
    optText<&Profile::username>("username"),
    optText<&Profile::uuid>("uuid"),
}};

static_assert(inQtKeyOrder(tlsFields) && inQtKeyOrder(transportFields) && inQtKeyOrder(profileFields));

}  // namespace

void appendProfileJson(QByteArray& out, const Profile& profile) {
  writeRecord<profileFields>(out, profile);
}

bool readProfileJson(JsonScanner& scanner, TextPool& pool, Profile& profile) {
  return readRecord<profileFields>(scanner, pool, profile);
}

}  // namespace davad
