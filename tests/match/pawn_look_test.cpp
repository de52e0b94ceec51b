// Pawns as the player sees them: characters that wear a skin and hold a weapon, all of it under
// the animated model so that its poses (walk, swing, hit, knock-out) move and tint the whole.
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "match_fixture.h"

namespace sky {
namespace {

using PawnLook = MatchTest;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The models named `prefix`N under `o` that show.
void shown_models(const Object& o, const char* prefix, std::vector<const Object*>& out) {
    for (int i = 0; i < o.child_count(); ++i) {
        const Object& c = *o.child(i);
        if (!c.active_self()) continue;
        if (starts_with(c.name, prefix)) out.push_back(&c);
        shown_models(c, prefix, out);
    }
}

// Whether `p` lies within one of the skin's hands (spheres: half their scale across).
bool in_a_hand(const Object& skin, glm::vec3 p) {
    for (int k = 0; k < skin.child_count(); ++k) {
        const Object& part = *skin.child(k);
        if (part.name != "hand_left" && part.name != "hand_right") continue;
        const glm::mat4 w = part.world_matrix();
        if (glm::distance(p, glm::vec3(w[3])) <= 0.5f * glm::length(glm::vec3(w[0]))) return true;
    }
    return false;
}

TEST_F(PawnLook, EveryPawnShowsOneSkinAndAWeaponInItsHandUnderItsAnimatedModel) {
    hs.prefs.set_int("skin", 37);
    hs.prefs.set_int("weapon", 11);
    for (std::string_view board : {"qa", "level_01"}) {
        load(board);
        step();
        for (int p = 0; p < 4; ++p) {
            const Object& model = *animated_model(pawn(p));
            std::vector<const Object*> skins, weapons;
            shown_models(model, "skin_", skins);
            shown_models(model, "weapon_", weapons);
            ASSERT_EQ(skins.size(), 1u) << board << " pawn " << p;
            ASSERT_EQ(weapons.size(), 1u) << board << " pawn " << p;
            EXPECT_TRUE(in_a_hand(*skins[0], weapons[0]->position())) << board << " pawn " << p;
            // Opponents wear their players' own skins; the human what his profile says.
            if (p == st->id_pers) {
                EXPECT_EQ(skins[0]->name, "skin_37");
                EXPECT_EQ(weapons[0]->name, "weapon_11");
            }
            for (int q = 0; q < p; ++q) {
                std::vector<const Object*> other;
                shown_models(*animated_model(pawn(q)), "skin_", other);
                EXPECT_NE(other[0]->name, skins[0]->name) << board << " pawns " << q << ", " << p;
            }
        }
    }
}

// Whichever skin and weapon the profile names, the weapon's grip is in a hand.
TEST_F(PawnLook, TheHumansWeaponGripIsInTheHandOfEverySkin) {
    load();
    step();
    const glm::vec3 grip = m->weapon->position();
    ASSERT_EQ(m->skin->child_count(), 60);
    for (int id = 0; id < 60; ++id) EXPECT_TRUE(in_a_hand(*m->skin->child(id), grip)) << id;
    for (int i = 2; i < m->weapon->child_count(); ++i)
        EXPECT_EQ(m->weapon->child(i)->position(), grip) << "weapon " << 17 - i;
}

}  // namespace
}  // namespace sky
