#pragma once

#include <QObject>

#include "platform/os/net.h"

class QTimer;

namespace davad::platform {

// Wake-ups and IP address changes of the machine as signals on the thread the
// object lives on. The system calls back on threads of its own; those calls
// only post queued calls here.
class SystemEvents : public QObject {
  Q_OBJECT

 public:
  explicit SystemEvents(QObject* parent = nullptr);
  ~SystemEvents() override;

 Q_SIGNALS:
  // The machine resumed from sleep.
  void resumed();
  // IP addresses changed; emitted once, 2 s after the last change of a burst.
  void networkChanged();

 private Q_SLOTS:
  // Entry for a power-event source that reports a coming sleep as true and a
  // wake-up as false.
  void onPrepareForSleep(bool starting);

 private:
  static void onPowerEvent(void* context, unsigned event);
  static void onAddressChange(void* context, bool initial);

  os::Subscription m_power = 0;
  os::Subscription m_addresses = 0;
  QTimer* m_debounce = nullptr;
};

}  // namespace davad::platform
