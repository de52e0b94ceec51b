#pragma once
// A headless menu scene with recording services, and stand-ins for the scenes it loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "menu/menu.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {

// Remembers the order of every write.
class OrderedStore final : public MemoryProfileStore {
public:
    void set_int(std::string_view key, int32_t value) override {
        written.emplace_back(key);
        MemoryProfileStore::set_int(key, value);
    }
    void set_string(std::string_view key, std::string_view value) override {
        written.emplace_back(key);
        MemoryProfileStore::set_string(key, value);
    }
    std::vector<std::string> written;
};

// The game's scenes, with empty stand-ins for the levels and the tutorial where they are missing.
inline const SceneRegistry& menu_test_scenes() {
    static const SceneRegistry registry = [] {
        SceneRegistry r = game_scenes();
        auto empty = [](Scene& s, std::string&) {
            s.create("stand-in");
            return true;
        };
        if (!r.find("lessons")) r.add(SceneRegistry::no_index, "lessons", empty);
        for (int n = 1; n <= 30; ++n)
            if (!r.find(n)) r.add(n, "level " + std::to_string(n), empty);
        return r;
    }();
    return registry;
}

struct MenuTest : ::testing::Test {
    HeadlessServices hs;
    OrderedStore store;
    Runtime rt{[this] {
                   Services s = hs.view();
                   s.prefs = &store;
                   return s;
               }(),
               menu_test_scenes()};

    // Loads the menu and runs its first frame.
    menu& open() {
        EXPECT_TRUE(rt.load(0));
        rt.frame(1.0 / 60);
        return the_menu();
    }
    menu& the_menu() { return *rt.scene()->find_with_tag("MainCamera")->get<menu>(); }
    // A profile as the first run leaves it, then these changes.
    void profile(std::initializer_list<std::pair<const char*, int>> changes) {
        open();
        for (auto& [k, v] : changes) store.set_int(k, v);
        store.written.clear();
    }
    Object& at(const std::string& path) {
        Object* o = rt.scene()->find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Copies of a sound template spawned and not yet removed.
    int sounds(const std::string& name) {
        int n = 0;
        for (auto& r : rt.scene()->roots()) n += r->name == name && !r->destroy_pending();
        return n;
    }
    int events(const std::string& name) {
        return int(std::count(hs.analytics.events.begin(), hs.analytics.events.end(), name));
    }
    static std::string text(Text* t) { return t ? t->text() : "(none)"; }
};

}  // namespace sky
