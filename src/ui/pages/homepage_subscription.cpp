#include "ui/pages/homepage.h"

#include "app/appcontroller.h"
#include "model/models.h"
#include "model/util_ids.h"
#include "ui/pages/announcebanner.h"
#include "ui/pages/subscriptioncard.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/visibility.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

// The subscription of the selected server, else the first one.
const Subscription* shownSubscription(const AppController& controller) {
  if (const Profile* profile = controller.profileById(controller.selectedId())) {
    if (const Subscription* own = controller.subscriptionById(profile->groupId))
      return own;
  }
  const QList<Subscription>& all = controller.subscriptions();
  return all.isEmpty() ? nullptr : &all.first();
}

}  // namespace

void HomePage::refreshSubscription() {
  const Subscription* subscription = shownSubscription(*m_controller);
  const QString text = subscription && subscription->announce ? subscription->announce->trimmed() : QString();
  m_announceId = text.isEmpty() ? QString() : hashId(text);

  const bool bannerShown = !text.isEmpty() &&
                           uiState()->value(uikey::dismissedAnnounce).toString() != m_announceId &&
                           !m_twoColumn;
  setShown(m_announceBanner, bannerShown);
  if (!text.isEmpty())
    m_announceBanner->setText(text);

  setShown(m_subscriptionCard, subscription != nullptr);
  if (!subscription)
    return;
  m_subscriptionCard->setSubscription(*subscription, m_controller->settings().subUpdateHours,
                                      bannerShown ? QString() : text);
}

void HomePage::dismissAnnouncement() {
  uiState()->setValue(uikey::dismissedAnnounce, m_announceId);
  refreshSubscription();
}

}  // namespace davad::ui
