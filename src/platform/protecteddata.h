#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// The envelope of the client's protected store file: the tag "DPAPI1" and the
// bytes sealed for the current Windows user. "PLAIN1" and the plain bytes are
// still read, never written.
namespace davad::platform {

// The envelope of `plain`; empty when the system refuses to seal it, and then
// the caller must keep the file it has.
QByteArray protectData(const QByteArray& plain);

// The bytes inside an envelope. `ok`, when given, tells success: an empty
// result may be empty data as well as a failure.
QByteArray unprotectData(const QByteArray& data, bool* ok = nullptr);

// Hands the bytes inside an envelope to `read` without copying them: they are
// valid only during the call. False, without a call, where unprotectData fails.
bool readProtectedData(QByteArrayView data, const std::function<void(QByteArrayView plain)>& read);

}  // namespace davad::platform
