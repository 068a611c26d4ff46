#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace davad::test {

// The signals of several objects as one ordered list of texts, so a test
// compares the whole sequence at once.
class SignalLog : public QObject {
 public:
  // Logs `text` each time `sender` emits `signal`.
  template <typename Sender, typename Signal>
  void watch(const Sender* sender, Signal signal, const QString& text) {
    connect(sender, signal, this, [this, text] { m_entries << text; });
  }

  // Logs what `describe` makes of the signal's arguments.
  template <typename Sender, typename Signal, typename Describe>
  void watch(const Sender* sender, Signal signal, Describe describe) {
    connect(sender, signal, this, [this, describe](auto&&... args) {
      m_entries << describe(std::forward<decltype(args)>(args)...);
    });
  }

  QStringList entries() const { return m_entries; }

 private:
  QStringList m_entries;
};

}  // namespace davad::test
