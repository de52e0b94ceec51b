/*
 * Shows reminders through the browser's Notification API and reports how each attempt went. The
 * class keeps no state: open(), queued() and show() each go back to the browser's current
 * permission, so an answer given between two calls counts from the next one.
 */
#include "platform/web/browser_notifications.h"

#include <emscripten/emscripten.h>

#include <string>

namespace sky {
namespace {

// 0: no Notification API or refused; 1: not answered yet; 2: allowed.
EM_JS(int, sky_js_notification_permission, (), {
    if (typeof Notification != "function") return 0;
    return Notification.permission == "granted" ? 2 : Notification.permission == "denied" ? 0 : 1;
});

// Does nothing once the player has answered, so it may be called for each reminder queued. Old
// browsers return no promise here, hence the test before catch, which keeps a rejection from
// surfacing as unhandled.
EM_JS(void, sky_js_ask_notification_permission, (), {
    if (typeof Notification != "function" || Notification.permission != "default") return;
    var asked = Notification.requestPermission();
    if (asked) asked.catch(function(){});
});

// 1 when shown; 0 when the browser shows them only through a service worker (phones).
EM_JS(int, sky_js_show_notification, (const char* title, const char* body, const char* tag), {
    try {
        new Notification(UTF8ToString(title),
                         {body : UTF8ToString(body), tag : UTF8ToString(tag), icon : "icon.svg"});
        return 1;
    } catch (e) {
        return 0;
    }
});

class BrowserNotificationService final : public NotificationService {
public:
    bool open(const std::string&, std::string& why) override {
        // An unanswered question (1) passes too, since it is put to the player only later, from
        // queued().
        if (sky_js_notification_permission() != 0) return true;
        why = "the browser has no notifications or they were refused";
        return false;
    }
    void queued() override { sky_js_ask_notification_permission(); }
    ShowResult show(const Notification& n, std::string& why) override {
        switch (sky_js_notification_permission()) {
            case 0:
                why = "notifications were refused";
                return ShowResult::no_service;
            case 1:
                why = "the player has not answered the browser's question yet";
                // Unlike a refusal, this state can still change: once the player allows
                // notifications, the same call goes on to show the reminder.
                return ShowResult::failed;
            default:
                break;
        }
        // A browser's channel is its tag: a newer reminder replaces the one still on screen.
        if (sky_js_show_notification(n.title.c_str(), n.body.c_str(), n.channel.c_str()))
            return ShowResult::shown;
        why = "this browser shows notifications only from a service worker";
        return ShowResult::no_service;
    }
};

}  // namespace

std::unique_ptr<NotificationService> make_browser_notification_service() {
    return std::make_unique<BrowserNotificationService>();
}

}  // namespace sky
