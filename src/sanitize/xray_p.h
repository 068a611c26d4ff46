#pragma once

// The steps of the Xray half of the sanitiser and the helpers they share, in
// the order `sanitizeXray` runs them. A check returns false with one message
// when it refuses the configuration; a rewrite only removes, silently, and
// records the path of every dropped member in `warnings` when that is given.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>

namespace davad::detail {

using KeyTable = QSet<QString>;
using Warnings = QList<QString>;

// A table of lower-case key names, each literal read as Latin-1.
KeyTable keySet(std::initializer_list<const char*> names);
// The members whose lower-case key is in `table`, unchanged; every other
// member is recorded as `path`, a point and its key.
QJsonObject keepKeys(const QJsonObject& object, const KeyTable& table, const QString& path,
                     Warnings* warnings);
// Replaces the section `name` (found ignoring case) by edit(section) when it is an object.
void editObject(QJsonObject& config, const QString& name,
                const std::function<QJsonObject(const QJsonObject&)>& edit);
// Replaces every object element of the array section `name` by edit(element, index).
void editArray(QJsonObject& config, const QString& name,
               const std::function<QJsonObject(const QJsonObject&, qsizetype)>& edit);

// The requested log level, read before anything else changes the log section.
QString xrayLogLevel(const QJsonObject& config);
bool checkXrayInbounds(const QJsonObject& config, QString* error);
void rewriteXrayInbounds(QJsonObject& config, Warnings* warnings);
// Replaces the log section by one that holds only a known level.
void rebuildXrayLog(QJsonObject& config, const QString& level);

bool checkXrayOutbounds(const QJsonObject& config, QString* error);
void rewriteXrayOutbounds(QJsonObject& config, Warnings* warnings);

// Rewrites routing, DNS, the observatories, policy, statistics, metrics and
// fake DNS; refuses a metrics listener outside the loopback address.
bool rewriteXrayServices(QJsonObject& config, QString* error, Warnings* warnings);
// String checks of routing, DNS and the observatories, then their probe URLs
// and the roads of their probes (`checkXrayProbeRoutes`).
bool checkXrayServiceValues(const QJsonObject& config, QString* error);
// Refuses encrypted DNS servers outside the public network, a "hosts" entry
// that sends a probe target or such a server there, and observatories that
// probe through a "freedom" outbound.
bool checkXrayProbeRoutes(const QJsonObject& config, QString* error);

// A local file-system path: a drive path, a UNC path or "//...", also behind "!".
bool looksLikePath(const QString& text);
// An "ext:" geodata reference that could reach outside the asset folder.
bool isUnsafeExternal(const QString& text);
// Refuses any text, key or value, that is path-like or an unsafe external reference.
bool checkXrayStrings(const QJsonValue& value, QString* error);

}  // namespace davad::detail
