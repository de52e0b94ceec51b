// The props around a board: clear of every tile on every board, and of their own theme's kinds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/scenes.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

// Loads one scene on headless services and gathers what the tests compare. The services are
// declared before the runtime because members are built in declaration order and the runtime takes
// a view of them.
struct Board {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};
    std::vector<glm::vec3> tiles, props;
    // A set, so ten props of one kind count the same as one: boards compare by which parts they
    // use, not by how many.
    std::set<std::tuple<std::string, float, float, float>> kinds;  // mesh and colour of parts

    explicit Board(const std::string& scene) {
        EXPECT_TRUE(rt.load(scene));
        rt.scene()->for_each_object([&](Object& o) {
            if (const MeshRenderer* r = o.get<MeshRenderer>(); r && r->mesh == "slab")
                tiles.push_back(o.position());
        });
        Object* scenery = rt.scene()->find_path("/scenery");
        // Without a /scenery object props and kinds stay empty, which the minimum of six props
        // below then reports.
        if (!scenery) return;
        for (int i = 0; i < scenery->child_count(); ++i) {
            Object& prop = *scenery->child(i);
            props.push_back(prop.position());
            for (int p = 0; p < prop.child_count(); ++p)
                if (const MeshRenderer* r = prop.child(p)->get<MeshRenderer>())
                    kinds.insert({r->mesh, r->color.r, r->color.g, r->color.b});
        }
    }
};

std::vector<std::string> boards() {
    std::vector<std::string> names = {"lessons"};
    // The number is padded to two digits: 7 gives "level_07", 10 gives "level_10". With the
    // lessons that makes 31 boards.
    for (int n = 1; n <= 30; ++n)
        names.push_back((n < 10 ? "level_0" : "level_") + std::to_string(n));
    return names;
}

TEST(Scenery, PropsStandClearOfEveryTileOnEveryBoard) {
    for (const std::string& name : boards()) {
        Board b(name);
        ASSERT_FALSE(b.tiles.empty()) << name;
        ASSERT_GE(b.props.size(), 6u) << name;
        // Distance is measured on the ground, height left out: a prop 1 aside and 0.5 behind a
        // tile is about 1.12 away and fails, 1 and 1 is about 1.41 and passes.
        for (glm::vec3 p : b.props)
            for (glm::vec3 t : b.tiles)
                EXPECT_GT(glm::length(glm::vec2(p.x - t.x, p.z - t.z)), 1.2f)
                    << name << ": a prop at " << p.x << ", " << p.z << " stands on a tile";
    }
}

// Levels 1, 6, 11, 16, 21 and 26 open the meadow, desert, ocean, snow, night and lava.
TEST(Scenery, EachThemeHasPropsOfItsOwn) {
    std::map<std::string, std::string> seen;  // kinds, as text, by the level that showed them
    for (const char* name :
         {"level_01", "level_06", "level_11", "level_16", "level_21", "level_26"}) {
        std::string kinds;
        // Binding the range to a member of the temporary Board keeps the whole Board alive for the
        // loop. The set is sorted, so equal kinds give equal text.
        for (const auto& [mesh, r, g, b] : Board(name).kinds)
            kinds += mesh + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                     std::to_string(b) + "; ";
        // emplace keeps an entry already there, so on a repeat `at` names the earlier level with
        // the same props.
        auto [at, fresh] = seen.emplace(kinds, name);
        EXPECT_TRUE(fresh) << name << " has the props of " << at->second;
    }
    EXPECT_EQ(Board("level_02").kinds, Board("level_05").kinds) << "one theme, one set of props";
}

}  // namespace
}  // namespace sky
