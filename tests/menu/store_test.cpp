#include "content/store_prices.h"
#include "menu/button_buy.h"
#include "menu/open_case.h"
#include "menu_fixture.h"

namespace sky {
namespace {

struct item {
    void (menu::*buy)();
    int type;
    int price;
    const char* key;
    const char* event;
};
const item items[] = {
    {&menu::buy_case_1, 1, 10, "box_lvl1", "box_lvl1_buy"},
    {&menu::buy_case_2, 2, 20, "box_lvl2", "box_lvl2_buy"},
    {&menu::buy_case_3, 3, 30, "box_lvl3", "box_lvl3_buy"},
    {&menu::buy_case_4, 4, 40, "box_lvl4", "box_lvl4_buy"},
    {&menu::buy_boost_1, 5, 20, "tornado", "boost_1_buy"},
    {&menu::buy_boost_2, 6, 15, "ice", "boost_2_buy"},
    {&menu::buy_boost_3, 7, 15, "coins", "boost_3_buy"},
};

TEST_F(MenuTest, EachBuyTakesItsExactPriceAndNothingWhenShort) {
    for (const item& it : items) {
        profile({{"almaz", it.price - 1}});
        menu& m = open();
        int before = store.get_int(it.key);
        (m.*it.buy)();
        EXPECT_EQ(m.almaz, it.price - 1) << it.event;
        EXPECT_TRUE(store.written.empty()) << it.event;
        EXPECT_EQ(sounds("buy_sound"), 0);
        EXPECT_EQ(events(it.event), 0);

        store.set_int("almaz", it.price);
        rt.frame(1.0 / 60);
        (m.*it.buy)();
        rt.frame(1.0 / 60);  // the refresh keeps what was saved
        EXPECT_EQ(m.almaz, 0) << it.event;
        EXPECT_EQ(store.get_int("almaz"), 0);
        EXPECT_EQ(store.get_int(it.key), before + 1) << it.event;
        EXPECT_EQ(sounds("buy_sound"), 1);
        EXPECT_EQ(events(it.event), 1);
    }
}

// The generic store button buys like the dedicated operation of its type, at its own price.
TEST_F(MenuTest, TheGenericStoreButtonBuysAndSavesLikeItsItem) {
    for (const item& it : items) {
        profile({{"almaz", 33}});
        open();
        auto& b = rt.scene()->create("offer").add<button_buy>();
        b.cam = rt.scene()->find_with_tag("MainCamera");
        b.price = 33;
        b.type = it.type;
        int before = store.get_int(it.key);
        rt.frame(1.0 / 60);
        b.button_cost();
        rt.frame(1.0 / 60);
        EXPECT_EQ(the_menu().almaz, 0) << it.type;
        EXPECT_EQ(store.get_int(it.key), before + 1) << it.type;
        EXPECT_EQ(sounds("buy_sound"), 1);
        EXPECT_EQ(events(it.event), 1);
    }
    for (int type : {0, 8, -1}) {
        profile({{"almaz", 33}});
        open();
        auto& b = rt.scene()->create("offer").add<button_buy>();
        b.cam = rt.scene()->find_with_tag("MainCamera");
        b.price = 5;
        b.type = type;
        rt.frame(1.0 / 60);
        b.button_cost();
        EXPECT_EQ(the_menu().almaz, 33) << type;
        EXPECT_TRUE(store.written.empty()) << type;
        EXPECT_EQ(sounds("buy_sound"), 0);
    }
}

struct CaseTest : MenuTest {
    menu* m = nullptr;
    open_case* oc = nullptr;
    void SetUp() override {
        profile({{"box_lvl1", 1}, {"box_lvl4", 1}});
        m = &open();
        oc = m->panel_case->get<open_case>();
    }
    bool deal() { return press(at("/ui/panel_case/card_button")); }
    static std::string amount(Object* card) {
        return card->child(card_part::face)->child(face_part::amount)->get<Text>()->text();
    }
};

TEST_F(CaseTest, ACaseOfKindOneDealsTwoCardsAndTheThirdPressCloses) {
    EXPECT_FALSE(deal());  // the panel is hidden while no case is open
    m->button_case(1);
    EXPECT_TRUE(m->case_open);
    EXPECT_EQ(m->case_id, 1);
    EXPECT_TRUE(m->panel_case->active_self());
    EXPECT_EQ(store.get_int("box_lvl1"), 0);  // spent on opening, and saved
    EXPECT_EQ(events("open_box_1"), 1);
    rt.frame(1.0 / 60);
    EXPECT_EQ(oc->kolvo_cards, 2);
    EXPECT_TRUE(oc->cases_UI[0]->active_self());
    EXPECT_FALSE(oc->cases_UI[3]->active_self());

    for (int i = 1; i <= 2; ++i) {
        store.written.clear();
        ASSERT_TRUE(deal());
        EXPECT_EQ(oc->give_cards, i);
        EXPECT_FALSE(store.written.empty());  // every card is saved when dealt
        rt.frame(1.0 / 60);
    }
    store.written.clear();
    ASSERT_TRUE(deal());
    EXPECT_FALSE(m->panel_case->active_self());
    EXPECT_FALSE(m->case_open);
    EXPECT_EQ(m->case_id, 0);
    EXPECT_EQ(oc->give_cards, 0);
    EXPECT_FALSE(oc->cases_UI[0]->active_self());
    EXPECT_FALSE(store.written.empty());
    // The opening plays the button sound, each card its own; closing is silent.
    EXPECT_EQ(sounds("button_sound"), 1);
    EXPECT_EQ(sounds("card_sound"), 2);

    m->button_case(1);  // none left: only the sound and a save
    EXPECT_FALSE(m->case_open);
    EXPECT_EQ(events("open_box_1"), 1);
    EXPECT_EQ(sounds("button_sound"), 2);
}

TEST_F(CaseTest, AKindFourCaseDealsTwelveCards) {
    m->button_case(4);
    rt.frame(1.0 / 60);
    int dealt = 0;
    while (m->case_open && dealt < 20) {
        deal();
        rt.frame(1.0 / 60);
        ++dealt;
    }
    EXPECT_EQ(dealt, 13);
}

TEST_F(CaseTest, EachCardKindGivesItsReward) {
    struct card {
        int kind;
        int amount_draw;  // -1: the kind draws no amount
        const char* key;  // where the reward is saved
        int gain;
    };
    for (const card& c :
         {card{0, 1, "skin_score_7", 5}, card{2, 4, "skin_score_7", 20},
          card{3, 2, "weapon_score_11", 10}, card{5, 3, "weapon_score_11", 15},
          card{6, 1, "almaz", 5}, card{6, 2, "almaz", 10}, card{7, -1, "tornado", 1},
          card{8, -1, "ice", 1}, card{9, -1, "coins", 1}}) {
        store.set_int("box_lvl2", 1);
        rt.frame(1.0 / 60);
        m->button_case(2);
        rt.frame(1.0 / 60);
        int before = store.get_int(c.key);
        for (int v : {c.kind, 7, 11}) rt.random().queue(v);  // kind, skin, weapon, in this order
        if (c.amount_draw >= 0) rt.random().queue(c.amount_draw);
        ASSERT_TRUE(deal());
        EXPECT_EQ(rt.random().queued(), 0u) << c.kind;
        EXPECT_TRUE(rt.random().fault().empty()) << rt.random().fault();
        EXPECT_EQ(store.get_int(c.key), before + c.gain) << c.kind;
        EXPECT_EQ(oc->card_now, oc->cards[size_t(c.kind)]);
        EXPECT_TRUE(oc->card_now->active_self());
        EXPECT_EQ(amount(oc->card_now), std::to_string(c.gain));
        EXPECT_EQ(oc->skins_now, oc->skins[7]);  // shown with every card
        EXPECT_EQ(oc->weapons_now, oc->weapons[11]);
        EXPECT_TRUE(oc->weapons_now->active_self());
        while (m->case_open) deal();
    }
}

TEST_F(CaseTest, AScoreCardMakesASkinOwnedInTheNextFrame) {
    m->skins_score[7] = 5;
    m->button_case(1);
    rt.frame(1.0 / 60);
    for (int v : {1, 7, 0, 1}) rt.random().queue(v);  // a skin card of 5 for skin 7
    deal();
    EXPECT_EQ(m->skins_lvl[7], 0);
    rt.frame(1.0 / 60);
    EXPECT_EQ(m->skins_lvl[7], 1);
    EXPECT_EQ(m->skins_score[7], 0);
}

// A damaged or long-played profile may hold a counter at the 32-bit limit: what is added there
// stops at the limit instead of wrapping round to a debt.
TEST_F(MenuTest, APurchaseAtTheCounterLimitKeepsTheLimit) {
    for (const item& it : items) {
        profile({{"almaz", INT32_MAX}, {it.key, INT32_MAX}});
        menu& m = open();
        (m.*it.buy)();
        rt.frame(1.0 / 60);
        EXPECT_EQ(store.get_int(it.key), INT32_MAX) << it.event;
        EXPECT_EQ(store.get_int("almaz"), INT32_MAX - it.price) << it.event;
        EXPECT_EQ(events(it.event), 1);
    }
}

TEST_F(CaseTest, ACardAtTheCounterLimitKeepsTheLimit) {
    struct card {
        int kind;
        int amount_draw;  // -1: the kind draws no amount
        const char* key;
        int* working;  // the menu's copy where the store is not re-read every frame
    };
    for (const card& c : {card{2, 4, "skin_score_7", &m->skins_score[7]},
                          card{5, 3, "weapon_score_11", &m->weapon_score[11]},
                          card{6, 2, "almaz", nullptr}, card{7, -1, "tornado", nullptr},
                          card{8, -1, "ice", nullptr}, card{9, -1, "coins", nullptr}}) {
        store.set_int("box_lvl2", 1);
        store.set_int(c.key, INT32_MAX);
        rt.frame(1.0 / 60);
        m->button_case(2);
        rt.frame(1.0 / 60);
        if (c.working) *c.working = INT32_MAX;
        for (int v : {c.kind, 7, 11}) rt.random().queue(v);
        if (c.amount_draw >= 0) rt.random().queue(c.amount_draw);
        ASSERT_TRUE(deal());
        EXPECT_EQ(store.get_int(c.key), INT32_MAX) << c.kind;
        while (m->case_open) deal();
        if (c.working) *c.working = 0;  // no level-ups left over for the next row
    }
}

// Every store button shows before it is pressed whether a press would act; the look never takes
// a press away from its handler.
TEST_F(MenuTest, StoreButtonsLookSpentWhileAPressWouldDoNothing) {
    profile({{"almaz", 14}});
    open();
    press(at("/ui/main_menu/store"));
    rt.frame(1.0 / 60);
    struct row {
        const char* path;
        bool affordable;  // with 14 diamonds
    };
    for (const row& r : {row{"/ui/store/case_1/buy", true}, row{"/ui/store/case_2/buy", false},
                         row{"/ui/store/case_4/buy", false}, row{"/ui/store/boost_1/buy", false},
                         row{"/ui/store/boost_2/buy", false}}) {
        Object& b = at(r.path);
        EXPECT_EQ(b.get<Button>()->dimmed, !r.affordable) << r.path;
        EXPECT_EQ(b.child(0)->get<Text>()->color.g < 0.5f, !r.affordable) << r.path;
    }
    Object& note = at("/ui/store/not_enough");
    EXPECT_FALSE(note.active_self());

    // A press too dear: nothing is bought, and the note says why, for two seconds.
    EXPECT_TRUE(press(at("/ui/store/case_2/buy")));
    rt.frame(1.0 / 60);
    EXPECT_EQ(store.get_int("almaz"), 14);
    EXPECT_EQ(store.get_int("box_lvl2"), 0);
    EXPECT_TRUE(note.active_self());
    EXPECT_EQ(note.child(0)->get<Text>()->text(), "NOT ENOUGH DIAMONDS");
    for (int i = 0; i < 125 && note.active_self(); ++i) rt.frame(1.0 / 60);
    EXPECT_FALSE(note.active_self());

    // A press that buys shows no note; the next price out of reach turns red at once.
    EXPECT_TRUE(press(at("/ui/store/case_1/buy")));
    rt.frame(1.0 / 60);
    EXPECT_EQ(store.get_int("box_lvl1"), 1);
    EXPECT_FALSE(note.active_self());
    EXPECT_TRUE(at("/ui/store/case_1/buy").get<Button>()->dimmed);

    // OPEN looks spent exactly while no case of its kind waits; a press still clicks and saves.
    EXPECT_FALSE(at("/ui/store/case_1/open").get<Button>()->dimmed);
    EXPECT_TRUE(at("/ui/store/case_3/open").get<Button>()->dimmed);
    store.written.clear();
    EXPECT_TRUE(press(at("/ui/store/case_3/open")));
    EXPECT_EQ(sounds("button_sound"), 1);
    EXPECT_FALSE(store.written.empty());
    EXPECT_FALSE(the_menu().case_open);
}

// Each row of the store charges the price its button shows, the store's own price for the item,
// and a press in the frame the store opens already buys.
TEST_F(MenuTest, EveryStoreRowChargesThePriceItShows) {
    struct row {
        const char* name;
        int price;
        const char* key;
    };
    const row rows[] = {{"case_1", store_prices::cases[0], "box_lvl1"},
                        {"case_2", store_prices::cases[1], "box_lvl2"},
                        {"case_3", store_prices::cases[2], "box_lvl3"},
                        {"case_4", store_prices::cases[3], "box_lvl4"},
                        {"boost_1", store_prices::boosts[0], "tornado"},
                        {"boost_2", store_prices::boosts[1], "ice"},
                        {"boost_3", store_prices::boosts[2], "coins"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        profile({{"almaz", r.price}});
        store.set_string("lunguage", "usa");
        open();
        const int before = store.get_int(r.key);
        const std::string buy = std::string("/ui/store/") + r.name + "/buy";
        press(at("/ui/main_menu/store"));
        EXPECT_TRUE(press(at(buy)));
        rt.frame(1.0 / 60);
        EXPECT_EQ(store.get_int("almaz"), 0);
        EXPECT_EQ(store.get_int(r.key), before + 1);
        EXPECT_EQ(at(buy).child(0)->get<Text>()->text(), "BUY " + std::to_string(r.price));

        store.set_int("almaz", r.price - 1);
        rt.frame(1.0 / 60);
        EXPECT_TRUE(press(at(buy)));
        rt.frame(1.0 / 60);
        EXPECT_EQ(store.get_int("almaz"), r.price - 1);
        EXPECT_EQ(store.get_int(r.key), before + 1);
        EXPECT_EQ(sounds("buy_sound"), 1);
    }
}

TEST_F(MenuTest, TheNoteSpeaksTheProfilesLanguage) {
    profile({{"almaz", 0}});
    store.set_string("lunguage", "rus");
    open();
    press(at("/ui/main_menu/store"));
    rt.frame(1.0 / 60);
    press(at("/ui/store/boost_3/buy"));
    rt.frame(1.0 / 60);
    rt.frame(1.0 / 60);  // a label takes its language in its first frame shown
    EXPECT_EQ(at("/ui/store/not_enough").child(0)->get<Text>()->text(), "НЕ ХВАТАЕТ АЛМАЗОВ");
}

// "Open all" deals the rest through the card button's operation, one card a frame, each saved
// as it is dealt; the press that closes then reads "Close".
TEST_F(CaseTest, OpenAllDealsTheRestOneAFrameAndTheLastPressReadsClose) {
    m->button_case(4);
    rt.frame(1.0 / 60);
    auto label = [&] { return at("/ui/panel_case/card_button").child(0)->get<Text>()->text(); };
    EXPECT_EQ(label(), "TAP FOR A CARD");
    ASSERT_TRUE(deal());
    rt.frame(1.0 / 60);
    ASSERT_TRUE(press(at("/ui/panel_case/open_all")));
    for (int dealt = 2; dealt <= 12; ++dealt) {
        store.written.clear();
        rt.frame(1.0 / 60);
        EXPECT_EQ(oc->give_cards, dealt);
        EXPECT_FALSE(store.written.empty()) << "card " << dealt << " is saved as it is dealt";
    }
    rt.frame(1.0 / 60);
    EXPECT_EQ(oc->give_cards, 12);
    EXPECT_TRUE(m->case_open) << "the closing press is the player's";
    EXPECT_EQ(label(), "CLOSE");
    EXPECT_FALSE(at("/ui/panel_case/open_all").active_self());
    const std::string skin = at("/ui/panel_case/skin_name").get<Text>()->text();
    auto it = std::find(oc->skins.begin(), oc->skins.end(), oc->skins_now);
    EXPECT_EQ(skin, "SKIN " + std::to_string(it - oc->skins.begin() + 1));
    ASSERT_TRUE(deal());
    EXPECT_FALSE(m->case_open);
}

}  // namespace
}  // namespace sky
