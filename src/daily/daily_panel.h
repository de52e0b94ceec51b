#pragma once
// The scene objects of the daily reward, the rewarded advert button and the analytics start-up,
// built under one parent so a scene (the menu) can hold them with a single call.
#include "daily/NotManager.h"
#include "services/ADS_Manager.h"
#include "services/FarebaseInit.h"

namespace sky {

struct DailyPanel {
    FarebaseInit* analytics = nullptr;
    NotManager* daily = nullptr;  // its deily_UI, icon_deily, hours_text and panel_notif are set
    Object* claim = nullptr;      // calls button_daily_rew
    Object* confirm = nullptr;    // permission panel: calls button_confirm
    Object* cancel = nullptr;     // permission panel: calls button_cancel
    ADS_Manager* ads = nullptr;   // its but is set
};

// Builds everything under `parent` (nullptr: the top level), the permission panel last, under
// `dialogs` when given: a scene puts it where it stands over every other control. Positions are
// UI rectangles of the 1080x1920 reference; a scene may move the returned objects' rectangles.
DailyPanel build_daily_panel(Scene& s, Object* parent, Object* dialogs = nullptr);

}  // namespace sky
