/*
 * Runs an opened case from the first card to closing. While the menu marks a case as open,
 * update() shows the matching case picture and sets how many cards it deals. Each press of
 * button_cards() then deals one card, which adds a random reward to the menu's own fields, and the
 * press after the last card closes the panel. The save follows the deal or the close, so it runs
 * on the updated fields.
 */
#include "menu/open_case.h"

#include "platform/core/assert.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"

namespace sky {

namespace {

Object* at(const std::vector<Object*>& list, int i) {
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : nullptr;
}

// Hides what was shown before and shows `next` in its place.
void replace_shown(Object*& now, Object* next) {
    // Hiding comes first so that drawing the same object twice in a row still leaves it shown.
    set_shown(now, false);
    now = next;
    set_shown(now, true);
}

}  // namespace

void open_case::update() {
    if (!jj || !jj->case_open) {
        kolvo_cards = 0;
        give_cards = 0;
        return;
    }
    for (size_t k = 0; k < cases_UI.size(); ++k) set_shown(cases_UI[k], jj->case_id == int(k) + 1);
    static constexpr int cards_by_kind[] = {2, 4, 8, 12};
    // Case 3 deals 8 cards; an id outside 1 to 4 leaves the count as it was.
    if (jj->case_id >= 1 && jj->case_id <= 4) kolvo_cards = cards_by_kind[jj->case_id - 1];
}

void open_case::button_cards() {
    if (!jj || !jj->case_open) return;
    // A case of 2 cards takes three presses: two deal, the third closes.
    if (give_cards < kolvo_cards)
        deal();
    else
        close();
    jj->save_system();
}

void open_case::deal() {
    if (button_audio) scene().instantiate(*button_audio);
    int a = random().range(0, 9);
    int b = random().range(0, menu::skin_count - 1);
    int c = random().range(0, menu::weapon_count - 1);
    replace_shown(card_now, at(cards, a));
    give_cards += 1;
    replace_shown(skins_now, at(skins, b));
    replace_shown(weapons_now, at(weapons, c));
    int amount = reward(a, b, c);
    Object* face = card_now ? card_now->child(card_part::face) : nullptr;
    Object* label = face ? face->child(face_part::amount) : nullptr;
    SKY_ASSERT(label && label->get<Text>(), "open_case: a card has no face with an amount text");
    set_text(label->get<Text>(), std::to_string(amount));
}

// Kinds 0 to 2 pay skin score, 3 to 5 weapon score, in multiples of five; sums saturate instead of
// overflowing.
int open_case::reward(int kind, int skin, int weapon) {
    switch (kind) {
        case 0:
        case 1:
        case 2: {
            int amount = random().range(1, 4) * 5;
            jj->skins_score[size_t(skin)] = add_saturated(jj->skins_score[size_t(skin)], amount);
            return amount;
        }
        case 3:
        case 4:
        case 5: {
            int amount = random().range(1, 4) * 5;
            jj->weapon_score[size_t(weapon)] =
                add_saturated(jj->weapon_score[size_t(weapon)], amount);
            return amount;
        }
        case 6: {
            int amount = random().range(1, 2) * 5;
            jj->almaz = add_saturated(jj->almaz, amount);
            return amount;
        }
        // The boosts: one each.
        case 7:
            jj->tornado = add_saturated(jj->tornado, 1);
            break;
        case 8:
            jj->ice = add_saturated(jj->ice, 1);
            break;
        default:
            jj->coins = add_saturated(jj->coins, 1);
            break;
    }
    return 1;
}

void open_case::close() {
    for (Object* c : cases_UI) set_shown(c, false);
    kolvo_cards = 0;
    give_cards = 0;
    jj->case_id = 0;
    jj->case_open = false;
    object().set_active(false);
}

}  // namespace sky
