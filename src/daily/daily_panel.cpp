// The daily reward's strip and reminder question, and the rewarded-advert button, on the menu.
#include "daily/daily_panel.h"

#include <string>

#include "scene_utils/lung.h"
#include "scene_utils/press_look.h"
#include "scene_utils/scene_parts.h"

namespace sky {

namespace {

// A button whose face carries its own label.
Object& button(Scene& s, Object& parent, const char* name, Component& target, const char* method,
               glm::vec2 anchor, glm::vec2 size, glm::vec4 color, const std::string& eng,
               const std::string& rus) {
    Object& o = ui_box(s, parent, name, {0, 0, size.x, size.y, anchor}, color);
    bind(o, target, method);
    add_label(o, eng, rus, 44);
    return o;
}

const glm::vec4 panel_color{0.10f, 0.14f, 0.28f, 0.92f};
const glm::vec4 shade_color{0.0f, 0.0f, 0.0f, 0.65f};
const glm::vec4 go_color{0.20f, 0.62f, 0.30f, 1.0f};
const glm::vec4 stop_color{0.62f, 0.22f, 0.20f, 1.0f};
const glm::vec4 advert_color{0.85f, 0.55f, 0.10f, 1.0f};

void build_daily(Scene& s, Object& root, DailyPanel& out) {
    Object& holder = ui_layer(s, &root, "daily");
    NotManager& nm = holder.add<NotManager>();
    out.daily = &nm;
    nm.audio_claim = &sound_template(s, "claim_sound", "daily_claim", 2);

    // A strip under the menu's title, clear of the hero below it: the case, the time left and
    // the claim button side by side. Placed from the middle of the screen, as the title and the
    // hero are, so a tall phone's extra height moves none of them onto another.
    Object& ui = s.create("deily_UI", &holder);
    add_rect(ui, {0.5f, 0.5f}, {0.5f, 0.5f}, {-500, -615}, {500, -375}, panel_color);
    ui.set_active(false);  // shown once trusted time has arrived
    nm.deily_UI = &ui;

    Object& title = s.create("title", &ui);
    add_rect(title, {0, 0}, {1, 0}, {20, 10}, {-20, 70});
    add_label(title, "DAILY REWARD", "ЕЖЕДНЕВНАЯ НАГРАДА", 44);

    for (int k = 0; k < 4; ++k)
        nm.icon_deily[size_t(k)] =
            &hidden(image(s, ui, "case_" + std::to_string(k + 1), {0, 0, 140, 140, {0.12f, 0.62f}},
                          "case_" + std::to_string(k + 1)));

    // English whatever the language: NotManager writes it.
    Text& t = value_text(s, ui, "hours_text", {0, 0, 420, 60, {0.45f, 0.62f}}, 44);
    t.set_text("FREE");
    nm.hours_text = &t;

    out.claim = &button(s, ui, "claim", nm, "button_daily_rew", {0.82f, 0.62f}, {300, 130},
                        go_color, "CLAIM", "ЗАБРАТЬ");
    // Only a look: a press while the case is spent still asks for the time again.
    look_of_press(*out.claim, [&nm] { return nm.claim_ready(); });
}

void build_advert_button(Scene& s, Object& root, DailyPanel& out) {
    // The manager sits apart from its button: hiding the button must not stop the manager.
    Object& holder = ui_layer(s, &root, "ads");
    ADS_Manager& ads = holder.add<ADS_Manager>();
    out.ads = &ads;
    Object& b =
        button(s, holder, "ads_button", ads, "button_play_ads", {0.5f, 0.5f}, {520, 130},
               advert_color, "WATCH AN ADVERT: +10 DIAMONDS", "СМОТРЕТЬ РЕКЛАМУ: +10 АЛМАЗОВ");
    // Over PLAY, under the hero's feet (row 1035 of the reference, 75 below its middle), on the
    // left: a saved match's Continue may stand on the right.
    b.get<UiRect>()->offset_min += glm::vec2(-275, 145);
    b.get<UiRect>()->offset_max += glm::vec2(-275, 145);
    b.set_active(false);  // shown while an advert is ready
    ads.but = &b;
}

// The reminder question: a shade over the whole of its parent, which takes the pointer, with the
// question and its two answers. Built last, so it stands over the strip and the advert button.
void build_permission_panel(Scene& s, Object& parent, DailyPanel& out) {
    NotManager& nm = *out.daily;
    Object& ask = panel(s, parent, "panel_notif", shade_color);
    nm.panel_notif = &ask;

    Object& box = ui_box(s, ask, "window", {0, 0, 860, 520}, panel_color);
    Object& question = s.create("question", &box);
    add_rect(question, {0, 0}, {1, 0.6f}, {40, 40}, {-40, 0});
    add_label(question, "Shall we remind you when the next free case is ready?",
              "Напомнить вам, когда следующий бесплатный кейс будет готов?", 44);
    out.confirm = &button(s, box, "confirm", nm, "button_confirm", {0.28f, 0.8f}, {320, 130},
                          go_color, "YES", "ДА");
    out.cancel = &button(s, box, "cancel", nm, "button_cancel", {0.72f, 0.8f}, {320, 130},
                         stop_color, "NO", "НЕТ");
    back(*out.cancel);  // Escape and the back gesture answer No
}

}  // namespace

DailyPanel build_daily_panel(Scene& s, Object* parent, Object* dialogs) {
    DailyPanel out;
    Object& root = ui_layer(s, parent, "daily_and_services");
    Object& analytics = s.create("analytics", &root);
    out.analytics = &analytics.add<FarebaseInit>();
    build_daily(s, root, out);
    build_advert_button(s, root, out);
    build_permission_panel(s, dialogs ? *dialogs : root, out);
    return out;
}

}  // namespace sky
