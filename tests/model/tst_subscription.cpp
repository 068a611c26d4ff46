#include "model/models.h"
#include "recordcases.h"

using namespace davad;
using namespace Qt::StringLiterals;

class SubscriptionTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void freshRecordWritesThreeKeys() {
    const QJsonObject expected{{u"id"_s, u""_s}, {u"name"_s, u""_s}, {u"url"_s, u""_s}};
    QCOMPARE(Subscription().toJson(), expected);
    QCOMPARE(Subscription::fromJson({}), Subscription());
  }

  // Each case reads "in" and expects the written form of a fresh record
  // changed by "out"; reading that form again must give the same record.
  void reading_data() { test::addInOutRows(u"subscription_read.json"_s); }
  void reading() {
    QFETCH(QJsonObject, in);
    QFETCH(QJsonObject, out);
    const Subscription read = Subscription::fromJson(in);
    const QJsonObject written = read.toJson();
    QCOMPARE(written, test::overlaid(Subscription().toJson(), out));
    QCOMPARE(Subscription::fromJson(written), read);
  }

  void everyMemberFromItsKey() {
    const QJsonObject full = test::fixtureObject(u"subscription_full.json"_s);
    Subscription expected;
    expected.id = u"0123456789abcdef"_s;
    expected.name = u"Провайдер"_s;
    expected.url = u"https://sub.example.com/s/abc"_s;
    expected.updatedAt = 1765530000000;
    expected.updateInterval = 24;
    expected.upload = 1024;
    expected.download = 2048;
    expected.total = 107374182400;
    expected.expire = 1767225600;
    expected.supportUrl = u"https://t.me/support"_s;
    expected.webPageUrl = u"https://example.com/account"_s;
    expected.announce = u"Новости"_s;
    expected.lastError = u"Ошибка"_s;
    expected.hwidLimited = true;
    expected.customName = true;

    const Subscription read = Subscription::fromJson(full);
    QCOMPARE(read, expected);
    QCOMPARE(read.toJson(), full);
  }
};

DAVAD_TEST_MAIN(SubscriptionTest)
#include "tst_subscription.moc"
