#include "platform/systemevents.h"

#include <QTimer>

namespace davad::platform {

SystemEvents::SystemEvents(QObject* parent) : QObject(parent), m_debounce(new QTimer(this)) {
  m_debounce->setObjectName(QStringLiteral("networkDebounce"));
  m_debounce->setSingleShot(true);
  m_debounce->setInterval(2000);
  connect(m_debounce, &QTimer::timeout, this, &SystemEvents::networkChanged);
  m_power = os::subscribePowerEvents(&SystemEvents::onPowerEvent, this);
  m_addresses = os::subscribeAddressChanges(&SystemEvents::onAddressChange, m_debounce);
}

SystemEvents::~SystemEvents() {
  // Before the timer goes, so no callback can reach it any more.
  os::unsubscribePowerEvents(m_power);
  os::unsubscribeAddressChanges(m_addresses);
}

void SystemEvents::onPrepareForSleep(bool starting) {
  if (!starting)
    Q_EMIT resumed();
}

void SystemEvents::onPowerEvent(void* context, unsigned event) {
  if (event != os::kPowerResumeAutomatic)
    return;
  auto* events = static_cast<SystemEvents*>(context);
  QMetaObject::invokeMethod(
      events, [events] { events->onPrepareForSleep(false); }, Qt::QueuedConnection);
}

void SystemEvents::onAddressChange(void* context, bool initial) {
  if (initial)
    return;
  auto* debounce = static_cast<QTimer*>(context);
  QMetaObject::invokeMethod(debounce, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

}  // namespace davad::platform
