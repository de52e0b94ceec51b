#pragma once
// Reminders shown by the browser's Notification API, behind the same durable queue as on the
// desktop (its file lives in the IndexedDB-backed data folder): a page shows nothing while it is
// closed, so a reminder that fell due meanwhile is shown when the game opens again.
//
// The browser is asked for its permission when the first reminder is queued, never earlier: the
// game queues one only after the player agreed on its own panel. Until the player answers,
// due reminders wait; a refusal ends them.
#include <memory>

#include "platform/posix/reminder_queue.h"

namespace sky {

std::unique_ptr<NotificationService> make_browser_notification_service();

}  // namespace sky
