// The records panel's texts.
#include "menu/records_panel.h"

#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

namespace {

// Minutes are not split into hours: 125 gives "2:05" and 3600 gives "60:00".
std::string clock_text(int seconds) {
    int s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace

// Refreshing here fills the texts at once, without waiting for the next update().
void records_panel::close_open_records() {
    object().set_active(!object().active_self());
    refresh();
}

void records_panel::refresh() {
    const ProfileStore& prefs = *services().prefs;
    const bool rus = prefs.get_string("lunguage") == "rus";
    const int played = prefs.get_int(record_key::played);
    const int won = prefs.get_int(record_key::won);
    // Adding half the divisor rounds to the nearest percent: 2 won of 3 gives (200 + 1) / 3 = 67.
    // The 64-bit product cannot overflow, and no matches played gives 0 instead of a division by
    // zero.
    const int rate = played > 0 ? int((int64_t(won) * 100 + played / 2) / played) : 0;
    struct Line {
        const char *eng, *rus;
        std::string value;
    } lines[] = {
        {"Matches played", "Сыграно матчей", std::to_string(played)},
        {"Won", "Побед", std::to_string(won)},
        {"Lost", "Поражений", std::to_string(prefs.get_int(record_key::lost))},
        {"Win rate", "Доля побед", std::to_string(rate) + "%"},
        {"Damage done", "Нанесено урона", std::to_string(prefs.get_int(record_key::damage))},
        {"Tiles captured", "Захвачено клеток", std::to_string(prefs.get_int(record_key::tiles))},
    };
    for (size_t i = 0; i < totals.size() && i < std::size(lines); ++i)
        if (totals[i])
            totals[i]->set_text(std::string(rus ? lines[i].rus : lines[i].eng) + ": " +
                                lines[i].value);
    // Won levels fill the rows in order; the rest stay hidden.
    size_t row = 0;
    for (int n = 1; n <= level_count; ++n) {
        int steps = prefs.get_int(record_key::best_steps(n));
        int time = prefs.get_int(record_key::best_time(n));
        // Either a positive step count or a positive time marks a level as won. If only levels 2
        // and 5 are won, they take rows 0 and 1.
        if ((steps <= 0 && time <= 0) || row >= levels.size()) continue;
        // A null row still uses up its turn, so that level is not listed.
        if (Text* t = levels[row++]) {
            t->object().set_active(true);
            t->set_text(std::string(rus ? "Уровень " : "Level ") + std::to_string(n) + ": " +
                        std::to_string(steps) + (rus ? " ходов, " : " steps, ") + clock_text(time));
        }
    }
    // Taken before the loop below, which moves row on to the end.
    const bool any = row > 0;
    for (; row < levels.size(); ++row)
        if (levels[row]) levels[row]->object().set_active(false);
    if (no_levels) {
        no_levels->object().set_active(!any);
        no_levels->set_text(rus ? "Пройденных уровней пока нет" : "No level won yet");
    }
}

}  // namespace sky
