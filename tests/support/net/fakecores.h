#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace davad::test {

// A cores folder for the runner and the backends: the fake core (see
// support/programs/fakecore.cpp) copied under the real cores' names, scripted
// by a control file beside it, and leaving a record of each run there.

// Fills `folder`, made when missing, with the fake core as each of `cores`;
// false when it cannot.
bool installFakeCores(const QString& folder,
                      const QStringList& cores = {QStringLiteral("sing-box"), QStringLiteral("xray")});

// How the fake cores in `folder` behave from their next start on.
void setFakeCoreControl(const QString& folder, const QJsonObject& control);

// What the fake `core` started as `role` saw; empty before such a run.
QJsonObject fakeCoreRecord(const QString& folder, const QString& role, const QString& core);
bool hasFakeCoreRecord(const QString& folder, const QString& role, const QString& core);

}  // namespace davad::test
