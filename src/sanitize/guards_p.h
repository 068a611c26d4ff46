#pragma once

// Checks shared by the sing-box and Xray halves of the sanitiser.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include "model/util_keys.h"

namespace davad::detail {

// Refuses values nested 65 levels below the root, keys outside printable
// ASCII and keys repeated within one object ignoring case.
bool checkJsonKeys(const QJsonValue& value, QString* error, int depth);

// The value of the member whose lower-case key equals `name`, a lower-case
// literal (`keyCI`); an undefined value when none.
QJsonValue valueCI(const QJsonObject& object, const QString& name);

bool isAllowedListenAddress(const QString& address);
// "127.0.0.1:" followed by an unprivileged port.
bool isLoopbackListen(const QString& hostPort);
// Whether a probe target or encrypted DNS server lies outside the local network.
bool isPublicProbeHost(const QString& host);
bool isPublicProbeUrl(const QString& url);
// The host a probe of `url` looks up, in lower case and without trailing
// points; empty when the URL names none.
QString probeHostOf(const QString& url);
// Whether a domain rule for `domain` (a suffix rule) covers `host`; both in lower case.
bool isSameOrSubdomain(const QString& host, const QString& domain);

// A text alone, or the text elements of an array, as the cores read a list
// that may be written as one text.
QList<QString> textsOf(const QJsonValue& value);

// Copies without the keys that name files, programs or privileged settings,
// at every depth.
QJsonObject scrubObject(const QJsonObject& object);
QJsonValue scrub(const QJsonValue& value);

// A value quoted in a refusal message: its first 40 characters.
QString quoted(const QString& value);
// Writes `message` into `*error` when given; always false, for `return refuse(...)`.
bool refuse(QString* error, const QString& message);

}  // namespace davad::detail
