#pragma once
// The desktop's notification service through libnotify. It asks the daemon who it is when
// opened (a D-Bus round trip), so a desktop without a session bus or a daemon is known at once.
#include <memory>

#include "platform/posix/reminder_queue.h"

namespace sky {

std::unique_ptr<NotificationService> make_libnotify_service();

}  // namespace sky
