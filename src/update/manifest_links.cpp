#include "update/manifest.h"

#include "import/netpolicy.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

const QString kTelegramHost = u"t.me"_s;
const QString kTelegramPrefix = u"https://t.me/"_s;

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

bool isSha256Hex(const QString& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), isHexDigit);
}

bool isTrustedDownloadUrl(const QString& url) {
  return netpolicy::isTrustedSubscriptionUrl(url);
}

bool isTelegramChannelUrl(const QString& url) {
  return netpolicy::strictHttpsHost(url) == kTelegramHost &&
         url.startsWith(kTelegramPrefix, Qt::CaseInsensitive) && url.size() > kTelegramPrefix.size();
}

}  // namespace davad::update
