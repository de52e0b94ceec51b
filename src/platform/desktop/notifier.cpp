/*
 * Puts notifications on the desktop and tells a missing daemon apart from a notification that
 * merely failed. open starts libnotify and then probes for a daemon, so it has to come before
 * show, which builds, sends and releases one notification per call. The destructor shuts the
 * library down if open got as far as starting it.
 */
#include "platform/desktop/notifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <string>

namespace sky {
namespace {

class LibnotifyService final : public NotificationService {
public:
    ~LibnotifyService() override {
        if (initialised_) notify_uninit();
    }

    bool open(const std::string& app_name, std::string& why) override {
        if (!notify_init(app_name.c_str())) {
            why = "libnotify could not start";
            return false;
        }
        // Set before the daemon is asked, so the destructor still undoes notify_init when open
        // returns false below.
        initialised_ = true;
        // Asking the daemon who it is fails at once without a session bus or a daemon.
        char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
        if (!notify_get_server_info(&name, &vendor, &version, &spec)) {
            why = "no notification daemon on the session bus";
            return false;
        }
        g_free(name), g_free(vendor), g_free(version), g_free(spec);
        return true;
    }

    ShowResult show(const Notification& n, std::string& why) override {
        NotifyNotification* note = notify_notification_new(
            n.title.c_str(), n.body.c_str(), n.large_icon.empty() ? nullptr : n.large_icon.c_str());
        GError* error = nullptr;
        bool ok = notify_notification_show(note, &error);
        g_object_unref(note);
        if (ok) return ShowResult::shown;
        why = error ? error->message : "unknown error";
        // Decided while the error still exists, since g_clear_error frees it; a G_IO_ERROR of any
        // code counts as the service being gone.
        bool gone =
            error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                      error->domain == G_IO_ERROR);
        g_clear_error(&error);
        return gone ? ShowResult::no_service : ShowResult::failed;
    }

private:
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<NotificationService> make_libnotify_service() {
    return std::make_unique<LibnotifyService>();
}

}  // namespace sky
