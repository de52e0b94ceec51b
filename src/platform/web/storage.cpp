#include "platform/web/storage.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace sky {
namespace {

std::function<void(bool)> mounted;
bool kept = false;

// Copies out, one at a time; asks arriving meanwhile fold into one more copy. Module.skySaves
// counts the copies finished, for tests that wait for one.
EM_JS(void, sky_js_save, (), {
    var s = Module.skySave || (Module.skySave = {busy : false, again : false});
    Module.skySaves = Module.skySaves || 0;
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    FS.syncfs(
        false, function done(err) {
            if (err) {
                console.warn("storage: cannot write to IndexedDB: " + err);
            } else if (Module.skySaves++ == 0 && navigator.storage && navigator.storage.persist) {
                // Once there is progress to keep, ask the browser not to evict it.
                Module.skyPersist = "asked";
                navigator.storage.persist().then(function(granted) {
                    Module.skyPersist = granted ? "granted" : "refused";
                });
            }
            if (s.again) {
                s.again = false;
                FS.syncfs(false, done);
                return;
            }
            s.busy = false;
        });
});

EM_JS(void, sky_js_mount, (const char* path), {
    var dir = UTF8ToString(path);
    var ready = function(ok) {
        if (!ok) {
            var note = document.getElementById("storage-note");
            if (note) note.hidden = false;
        }
        _sky_web_mounted(ok ? 1 : 0);
    };
    var db = null;
    try {
        FS.mkdirTree(dir);
        db = window.indexedDB;  // may throw where storage is forbidden
    } catch (e) {
        console.warn("storage: " + e);
    }
    // IDBFS aborts the whole program when it finds no IndexedDB, so it is never asked then.
    if (!db) {
        console.warn("storage: this window has no IndexedDB");
        ready(false);
        return;
    }
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(
        true, function(err) {
            if (err) {
                console.warn("storage: IndexedDB is not available here: " + err);
                ready(false);
                return;
            }
            setInterval(sky_js_save, 5000);
            document.addEventListener(
                "visibilitychange", function() {
                    if (document.visibilityState == "hidden") sky_js_save();
                });
            ready(true);
        });
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void sky_web_mounted(int ok) {
    kept = ok != 0;
    auto done = std::exchange(mounted, nullptr);
    if (done) done(kept);
}

void PersistentFolder::mount(const std::string& path, std::function<void(bool kept)> done) {
    mounted = std::move(done);
    sky_js_mount(path.c_str());
}

void PersistentFolder::save() {
    if (kept) sky_js_save();
}

}  // namespace sky
