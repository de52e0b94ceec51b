#include "daily/daily_panel.h"

#include <string>

#include "scene_utils/lung.h"

namespace sky {

namespace {

Object& button(Scene& s, Object& parent, const char* name, Component& target, const char* method,
               glm::vec2 anchor, glm::vec2 size, glm::vec4 color, const std::string& eng,
               const std::string& rus) {
    Object& o = s.create(name, &parent);
    add_centred(o, anchor, {0, 0}, size, color);
    auto& b = o.add<Button>();
    b.target = &target;
    b.method = method;
    add_label(o, eng, rus, 44);
    return o;
}

const glm::vec4 panel_color{0.10f, 0.14f, 0.28f, 0.92f};
const glm::vec4 shade_color{0.0f, 0.0f, 0.0f, 0.65f};
const glm::vec4 go_color{0.20f, 0.62f, 0.30f, 1.0f};
const glm::vec4 stop_color{0.62f, 0.22f, 0.20f, 1.0f};
const glm::vec4 advert_color{0.85f, 0.55f, 0.10f, 1.0f};

void build_daily(Scene& s, Object& root, DailyPanel& out) {
    Object& holder = s.create("daily", &root);
    add_fill(holder);
    NotManager& nm = holder.add<NotManager>();
    out.daily = &nm;

    // A strip under the menu's title, clear of the hero below it: the case, the time left and
    // the claim button side by side.
    Object& ui = s.create("deily_UI", &holder);
    add_rect(ui, {0.5f, 0.0f}, {0.5f, 0.0f}, {-500, 330}, {500, 570}, panel_color);
    ui.set_active(false);  // shown once trusted time has arrived
    nm.deily_UI = &ui;

    Object& title = s.create("title", &ui);
    add_rect(title, {0, 0}, {1, 0}, {20, 10}, {-20, 70});
    add_label(title, "Daily reward", "Ежедневная награда", 44);

    for (int k = 0; k < 4; ++k) {
        Object& icon = s.create("case_" + std::to_string(k + 1), &ui);
        add_centred(icon, {0.12f, 0.62f}, {0, 0}, {140, 140});
        icon.add<Image>().sprite = "case_" + std::to_string(k + 1);
        icon.set_active(false);
        nm.icon_deily[size_t(k)] = &icon;
    }

    Object& hours = s.create("hours_text", &ui);
    add_centred(hours, {0.45f, 0.62f}, {0, 0}, {420, 60});
    auto& t = hours.add<Text>();  // English whatever the language: NotManager writes it
    t.text = "FREE";
    t.font_size = 44;
    nm.hours_text = &t;

    out.claim = &button(s, ui, "claim", nm, "button_daily_rew", {0.82f, 0.62f}, {300, 100},
                        go_color, "Claim", "Забрать");

    Object& ask = s.create("panel_notif", &holder);
    add_fill(ask, shade_color).blocks_pointer = true;
    ask.set_active(false);
    nm.panel_notif = &ask;

    Object& box = s.create("window", &ask);
    add_centred(box, {0.5f, 0.5f}, {0, 0}, {860, 520}, panel_color);
    Object& question = s.create("question", &box);
    add_rect(question, {0, 0}, {1, 0.6f}, {40, 40}, {-40, 0});
    add_label(question, "Shall we remind you when the next free case is ready?",
              "Напомнить вам, когда следующий бесплатный кейс будет готов?", 44);
    out.confirm = &button(s, box, "confirm", nm, "button_confirm", {0.28f, 0.8f}, {320, 100},
                          go_color, "Yes", "Да");
    out.cancel = &button(s, box, "cancel", nm, "button_cancel", {0.72f, 0.8f}, {320, 100},
                         stop_color, "No", "Нет");
}

void build_advert_button(Scene& s, Object& root, DailyPanel& out) {
    // The manager sits apart from its button: hiding the button must not stop the manager.
    Object& holder = s.create("ads", &root);
    add_fill(holder);
    ADS_Manager& ads = holder.add<ADS_Manager>();
    out.ads = &ads;
    Object& b =
        button(s, holder, "ads_button", ads, "button_play_ads", {0.5f, 0.0f}, {560, 110},
               advert_color, "Watch an advert: +10 diamonds", "Смотреть рекламу: +10 алмазов");
    // Over PLAY, under the hero's feet.
    b.get<UiRect>()->offset_min += glm::vec2(0, 1100);
    b.get<UiRect>()->offset_max += glm::vec2(0, 1100);
    b.set_active(false);  // shown while an advert is ready
    ads.but = &b;
}

}  // namespace

DailyPanel build_daily_panel(Scene& s, Object* parent) {
    DailyPanel out;
    Object& root = s.create("daily_and_services", parent);
    add_fill(root);
    Object& analytics = s.create("analytics", &root);
    out.analytics = &analytics.add<FarebaseInit>();
    build_daily(s, root, out);
    build_advert_button(s, root, out);
    return out;
}

}  // namespace sky
