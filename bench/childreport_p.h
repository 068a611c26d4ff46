#pragma once

// What a child program of the start-up benchmark reports on its standard
// output: "shown" and the page faults it took so far when its first window is
// on screen, and "rss <kB> anon <kB>" for its resident memory. On a virtual
// machine each fault of a fresh page can cost more than the work that touches
// it, so the count tells where time went.

#include <sys/resource.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace davad::bench {

inline void writeLine(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// "VmRSS" or "RssAnon" of /proc/self/status, in kB.
inline qint64 statusKb(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
  return -1;
}

inline void writeMemory() {
  writeLine("rss " + QByteArray::number(statusKb("VmRSS")) + " anon " +
            QByteArray::number(statusKb("RssAnon")));
}

// Installed on the application: reports the first window shown, then hands
// it to `then`.
class FirstShow : public QObject {
 public:
  FirstShow(std::function<void(QWidget*)> then, QObject* parent) : QObject(parent), m_then(std::move(then)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || m_done)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
      return false;
    m_done = true;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    writeLine("shown " + QByteArray::number(qint64(usage.ru_minflt + usage.ru_majflt)));
    m_then(widget);
    return false;
  }

 private:
  std::function<void(QWidget*)> m_then;
  bool m_done = false;
};

}  // namespace davad::bench
