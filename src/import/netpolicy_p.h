#pragma once

// Lets tests put other domains in place of the trusted ones; the product never
// calls these.

#include <QStringList>

namespace davad::netpolicy::testhooks {

void setTrustedDomains(const QStringList& domains);
void resetTrustedDomains();

}  // namespace davad::netpolicy::testhooks
