#include <QtTest>

#include "ui/pages/settingsupdate.h"
#include "ui/theme/colors.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

update::Release release(const QString& version, bool critical = false) {
  update::Release r;
  r.version = version;
  r.critical = critical;
  return r;
}

UpdateFacts offering(const QString& version, UpdateInstaller::State state, const QString& installerVersion) {
  UpdateFacts facts;
  facts.release = release(version);
  facts.hasInstaller = true;
  facts.installerState = state;
  facts.installerVersion = installerVersion;
  facts.installerText = u"installer says"_s;
  return facts;
}

}  // namespace

class SettingsUpdateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void withoutRelease_data() {
    QTest::addColumn<bool>("checking");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("checkText");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("never checked") << false << int(Updater::None) << QString() << u"Проверить обновления"_s
                                   << u"Проверка ещё не выполнялась"_s << theme::muted;
    QTest::addRow("checking") << true << int(Updater::None) << QString() << u"Проверяем…"_s
                              << u"Проверка ещё не выполнялась"_s << theme::muted;
    QTest::addRow("up to date") << false << int(Updater::UpToDate) << u"Установлена последняя версия"_s
                                << u"Проверить обновления"_s << u"Установлена последняя версия"_s
                                << theme::muted;
    QTest::addRow("failed") << false << int(Updater::Failed) << u"Нет связи с сервером обновлений"_s
                            << u"Проверить обновления"_s << u"Нет связи с сервером обновлений"_s
                            << theme::danger;
    // A failure restored without its text falls back to the neutral line.
    QTest::addRow("failed without text")
        << false << int(Updater::Failed) << QString() << u"Проверить обновления"_s
        << u"Проверка ещё не выполнялась"_s << theme::muted;
  }

  void withoutRelease() {
    QFETCH(bool, checking);
    QFETCH(int, outcome);
    QFETCH(QString, lastText);
    UpdateFacts facts;
    facts.checking = checking;
    facts.outcome = static_cast<Updater::Outcome>(outcome);
    facts.lastCheckText = lastText;
    facts.hasInstaller = true;
    const UpdateBlockView view = updateBlockView(facts);
    QCOMPARE(view.checkEnabled, !checking);
    QTEST(view.checkText, "checkText");
    QVERIFY(!view.releaseShown);
    QTEST(view.status, "status");
    QTEST(view.statusColour, "colour");
  }

  void withRelease_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("installerVersion");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour");
    const QString offer = u"Доступна версия 0.6.0"_s;
    QTest::addRow("idle") << int(UpdateInstaller::Idle) << QString() << true << u"Обновить"_s << offer
                          << theme::green;
    QTest::addRow("downloading") << int(UpdateInstaller::Downloading) << u"0.6.0"_s << false
                                 << u"Обновляем…"_s << u"installer says"_s << theme::green;
    QTest::addRow("verifying") << int(UpdateInstaller::Verifying) << u"0.6.0"_s << false << u"Обновляем…"_s
                               << u"installer says"_s << theme::green;
    QTest::addRow("ready") << int(UpdateInstaller::Ready) << u"0.6.0"_s << true << u"Обновить"_s << offer
                           << theme::green;
    QTest::addRow("launching") << int(UpdateInstaller::Launching) << u"0.6.0"_s << false << u"Обновляем…"_s
                               << u"installer says"_s << theme::green;
    QTest::addRow("installing") << int(UpdateInstaller::Installing) << u"0.6.0"_s << false << u"Обновляем…"_s
                                << u"installer says"_s << theme::green;
    QTest::addRow("failed") << int(UpdateInstaller::Failed) << u"0.6.0"_s << true << u"Повторить"_s
                            << u"installer says"_s << theme::danger;
    // The installer still works on an earlier offer: this one is untouched.
    QTest::addRow("downloading another version")
        << int(UpdateInstaller::Downloading) << u"0.5.9"_s << true << u"Обновить"_s << offer << theme::green;
    QTest::addRow("failed on another version")
        << int(UpdateInstaller::Failed) << u"0.5.9"_s << true << u"Обновить"_s << offer << theme::green;
  }

  void withRelease() {
    QFETCH(int, state);
    QFETCH(QString, installerVersion);
    const UpdateBlockView view =
        updateBlockView(offering(u"0.6.0"_s, static_cast<UpdateInstaller::State>(state), installerVersion));
    QVERIFY(view.releaseShown);
    QTEST(view.updateEnabled, "enabled");
    QTEST(view.updateText, "button");
    QTEST(view.status, "status");
    QTEST(view.statusColour, "colour");
  }

  void criticalRelease() {
    UpdateFacts facts = offering(u"0.6.0"_s, UpdateInstaller::Idle, QString());
    facts.release->critical = true;
    const UpdateBlockView view = updateBlockView(facts);
    QCOMPARE(view.status, u"Доступна версия 0.6.0 — важное обновление"_s);
    QCOMPARE(view.statusColour, theme::warn);
  }

  void noInstaller() {
    UpdateFacts facts;
    facts.release = release(u"0.6.0"_s);
    const UpdateBlockView view = updateBlockView(facts);
    QVERIFY(view.releaseShown);
    QVERIFY(!view.updateEnabled);
    QCOMPARE(view.updateText, u"Обновить"_s);
    QCOMPARE(view.status, u"Доступна версия 0.6.0"_s);
  }

  void lastCheck_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("line");
    QTest::addRow("invalid") << QDateTime() << QString();
    QTest::addRow("this morning") << QDateTime(QDate(2026, 3, 10), QTime(0, 1))
                                  << u"Последняя проверка: сегодня в 00:01"_s;
    QTest::addRow("yesterday, last minute")
        << QDateTime(QDate(2026, 3, 9), QTime(23, 59)) << u"Последняя проверка: вчера в 23:59"_s;
    QTest::addRow("yesterday, first minute")
        << QDateTime(QDate(2026, 3, 9), QTime(0, 0)) << u"Последняя проверка: вчера в 00:00"_s;
    QTest::addRow("two days ago") << QDateTime(QDate(2026, 3, 8), QTime(23, 59))
                                  << u"Последняя проверка: 08.03.2026 23:59"_s;
    // A clock set back leaves a check "in the future": shown with its date.
    QTest::addRow("tomorrow") << QDateTime(QDate(2026, 3, 11), QTime(9, 0))
                              << u"Последняя проверка: 11.03.2026 09:00"_s;
  }

  void lastCheck() {
    QFETCH(QDateTime, when);
    QTEST(lastCheckLine(when, QDateTime(QDate(2026, 3, 10), QTime(8, 30))), "line");
  }
};

DAVAD_UI_TEST_MAIN(SettingsUpdateTest)
#include "tst_settingsupdate.moc"
