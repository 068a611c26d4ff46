#pragma once

#include <QtGlobal>

#include <functional>

class QUrl;

// Seams for tests only; the product never calls these.
namespace davad::testhooks {

// Replaces the connectivity-check URL of the controller; an empty URL restores the public one.
void setConnectivityCheckUrl(const QUrl& url);

// Told each time a reply's body collector has taken what the reply held, in
// one turn of the event loop: the bytes taken, and how many of the body's
// bytes still wait for their line to end. An empty function stops it.
void setReplyPieceObserver(std::function<void(qsizetype taken, qsizetype waiting)> observer);

}  // namespace davad::testhooks
