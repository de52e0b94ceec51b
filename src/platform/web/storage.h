#pragma once
// The player's files in the browser: a folder of emscripten's file system kept in IndexedDB
// (IDBFS). Its contents are copied in once, before the game starts, and copied out after every
// durable write; a copy asked for while one runs is made again after it, so the last write
// always reaches IndexedDB. A copy at page close may never finish, so none is relied on; the
// event log, which has no hook of its own, is copied out every few seconds and when the page is
// hidden.
//
// Browsers that refuse IndexedDB (private windows) still get the folder, in memory only: the
// game plays on, the page says that progress will not be kept, and nothing is copied out.
#include <functional>
#include <string>

namespace sky {

class PersistentFolder {
public:
    // Mounts `path` and copies IndexedDB's contents into it; `done(kept)` runs once, later,
    // from the browser's event loop, with kept false when the folder lives in memory only.
    static void mount(const std::string& path, std::function<void(bool kept)> done);
    // Copies the folder out to IndexedDB; nothing when it lives in memory only.
    static void save();
};

}  // namespace sky
