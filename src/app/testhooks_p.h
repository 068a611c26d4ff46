#pragma once

class QUrl;

// Seams for tests only; the product never calls these.
namespace davad::testhooks {

// Replaces the connectivity-check URL of the controller; an empty URL restores the public one.
void setConnectivityCheckUrl(const QUrl& url);

}  // namespace davad::testhooks
