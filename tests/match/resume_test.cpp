// Saving a match and resuming it: a resumed match plays on exactly as the saved one would have,
// a save that does not fit is refused whole, and the save follows the match's life.
#include <functional>

#include "content/records.h"
#include "match_fixture.h"
#include "platform/core/snapshot.h"
#include "tools/bot.h"

namespace sky {
namespace {

constexpr double dt = 0.02;

// The first line where two descriptions differ, for a readable failure.
std::string first_difference(const std::string& a_bytes, const std::string& b_bytes) {
    std::string a, b, why;
    if (!describe_snapshot(a_bytes, a, why)) return "first: " + why;
    if (!describe_snapshot(b_bytes, b, why)) return "second: " + why;
    size_t pa = 0, pb = 0;
    while (pa < a.size() || pb < b.size()) {
        size_t ea = a.find('\n', pa), eb = b.find('\n', pb);
        std::string la = a.substr(pa, ea - pa), lb = b.substr(pb, eb - pb);
        if (la != lb) return "uninterrupted: " + la + "\nresumed:       " + lb;
        pa = ea + 1, pb = eb + 1;
    }
    return "same description, different bytes";
}

bool any_fight(const stats& st) {
    for (Object* pawn : st.all_players) {
        Component* c = pawn->get<main>();
        if (!c) c = pawn->get<AI>();
        if (c && equal(MatchTest::field(*c, "raschet_go"), Value(true)) &&
            MatchTest::field(*c, "a").number() > 0)
            return true;
    }
    return false;
}

struct Moment {
    const char* name;
    const char* scene;
    // True on the frame to save at; frame counts from 1.
    std::function<bool(stats&, main&, int frame)> reached;
    // Done to both the resumed and the uninterrupted match right after the save.
    std::function<void(stats&)> then = {};
};

bool lesson_stage(main& m, int k) { return m.hod_lessons == k; }

const Moment moments[] = {
    {"mid-walk", "qa", [](stats&, main& m, int) { return !m.standing_at_destination(); }},
    {"mid-fight", "qa", [](stats& st, main&, int) { return any_fight(st); }},
    {"tornado running", "qa", [](stats& st, main&, int) { return st.tornado_have; }},
    {"ice strike armed", "qa", [](stats&, main& m, int) { return m.vibor_ice; }},
    {"die animation", "qa", [](stats& st, main&, int) { return st.dice_change; }},
    {"an opponent knocked out", "qa", [](stats& st, main&, int) { return st.smertelno_skok > 0; }},
    {"paused", "qa",
     [](stats& st, main&, int frame) {
         if (frame == 300) st.btn_pause();
         return frame == 301;
     },
     [](stats& st) { st.btn_pause(); }},
    {"level 1", "1", [](stats& st, main&, int) { return st.who_go == 2; }},
    {"tutorial stage 1", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 1); }},
    {"tutorial stage 2", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 2); }},
    {"tutorial stage 3", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 3); }},
    {"tutorial stage 4", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 4); }},
    {"tutorial stage 5", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 5); }},
    {"tutorial stage 6", "lessons", [](stats&, main& m, int) { return lesson_stage(m, 6); }},
};

struct Resume : MatchTest {
    void fresh_services() {
        rt.reset();
        hs.prefs.clear();
        hs.save.remove();
        hs.save.writes = 0;
    }
    void load_scene(const std::string& scene) {
        // On the QA board the boosts are tried; on level 1 a tornado would end the match at once.
        int boosts = scene == "qa" ? 2 : 0;
        for (const char* key : {"tornado", "ice", "coins"}) hs.prefs.set_int(key, boosts);
        if (scene == "1")
            load(1);
        else
            load(scene);
    }
};

// Play to the moment, save, then play on twice: in the same runtime, and restored into a fresh
// one with the profile as it stood at the save. Both must end in the same state, every object
// and field, the clock and the generator alike, and with the same profile.
TEST_F(Resume, AResumedMatchPlaysOnExactlyAsTheUninterruptedOne) {
    constexpr int after = 1500;  // 30 s of game time
    for (const Moment& c : moments) {
        SCOPED_TRACE(c.name);
        fresh_services();
        load_scene(c.scene);
        auto bot = std::make_unique<MatchBot>(*rt, MatchBot::Style::greedy);
        int frame = 0;
        bool reached = false;
        while (frame < 20000 && !reached) {
            bot->frame(dt);
            reached = c.reached(*st, *m, ++frame);
        }
        ASSERT_TRUE(reached) << "the moment never came in " << frame << " frames; who_go "
                             << st->who_go << " steps " << st->steps_all << " presses "
                             << bot->presses() << " hod " << m->hod_lessons << " tornado "
                             << st->tornado_have << " paused " << rt->time().time_scale();
        std::string saved = take_snapshot(*rt);
        MemoryProfileStore profile_at_save = hs.prefs;
        // A press not yet seen by a fixed step is input, not match state.
        rt->input() = Input();

        auto play_on = [&](Runtime& runtime) {
            Object* eye = runtime.scene()->find_with_tag("MainCamera");
            if (c.then) c.then(*eye->get<stats>());
            MatchBot player(runtime, MatchBot::Style::greedy);
            for (int i = 0; i < after; ++i) player.frame(dt);
            return take_snapshot(runtime);
        };
        std::string uninterrupted = play_on(*rt);

        HeadlessServices other;
        static_cast<MemoryProfileStore&>(other.prefs) = profile_at_save;
        Runtime fresh(other.view(), game_scenes());
        fresh.random().reseed(99);  // whatever it held, the save's state replaces it
        std::string why;
        ASSERT_TRUE(restore_snapshot(fresh, saved, why)) << why;
        std::string restored = take_snapshot(fresh);
        EXPECT_TRUE(restored == saved) << "restored is not saved:\n"
                                       << first_difference(saved, restored);
        std::string resumed = play_on(fresh);

        EXPECT_NE(uninterrupted, saved) << "nothing happened after the save";
        EXPECT_TRUE(resumed == uninterrupted) << first_difference(uninterrupted, resumed);
        for (const std::string& key : hs.prefs.keys())
            EXPECT_EQ(other.prefs.get_int(key), hs.prefs.get_int(key)) << key;
        EXPECT_EQ(other.prefs.keys(), hs.prefs.keys());
    }
}

// Bytes that are not a whole save of this build are refused, and the runtime plays on with the
// scene it had, untouched.
TEST_F(Resume, ASaveThatDoesNotFitIsRefusedAndChangesNothing) {
    load();
    step(200);
    const std::string good = take_snapshot(*rt);
    auto reseal = [](std::string bytes) {
        bytes.resize(bytes.size() - 8);
        uint64_t sum = snapshot_format::checksum(bytes);
        for (int i = 0; i < 8; ++i) bytes.push_back(char(sum >> (8 * i)));
        return bytes;
    };
    auto with_tag = [&](const std::string& tag) {
        // The tag follows "SKYM" and the version; same length keeps the rest in place.
        std::string b = good;
        std::string_view here = snapshot_format::build_tag();
        EXPECT_EQ(tag.size(), here.size());
        b.replace(12, here.size(), tag);
        return reseal(b);
    };
    std::string other_version = good;
    other_version[4] = char(snapshot_format::version + 1);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string tag = std::string(snapshot_format::build_tag());
    tag[0] = tag[0] == 'x' ? 'y' : 'x';
    // A field that names no field of the class, sealed as if whole.
    std::string unknown_field = good;
    size_t at = unknown_field.find("hodit_mojet");
    ASSERT_NE(at, std::string::npos);
    unknown_field[at] = 'H';

    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
        bool header = true;  // the header alone shows the fault
    } cases[] = {
        {"empty", "", "not a match save"},
        {"cut short", good.substr(0, good.size() / 2), "checksum"},
        {"one bit flipped", flipped, "checksum"},
        {"another format version", reseal(other_version), "format version"},
        {"another build", with_tag(tag), "made by build"},
        {"a field this build lacks", reseal(unknown_field), "no field Hodit_mojet", false},
        {"cut and resealed", reseal(good.substr(0, good.size() - 40)), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* before = rt->scene();
        const std::string state = take_snapshot(*rt);
        std::string why;
        EXPECT_FALSE(restore_snapshot(*rt, c.bytes, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(rt->scene(), before);
        EXPECT_EQ(take_snapshot(*rt), state);
        snapshot_format::Header h;
        EXPECT_EQ(snapshot_format::read_header(c.bytes, h, why), !c.header);
    }
    // And the good one still restores.
    std::string why;
    EXPECT_TRUE(restore_snapshot(*rt, good, why)) << why;
}

// The save's life: a new match drops the old save, each hand-over writes one, the runtime saves
// on request between frames, and the end of the match drops it and writes the records once.
TEST_F(Resume, TheSaveFollowsTheMatchAndItsEndWritesTheRecordsOnce) {
    hs.save.write("an older match");
    load();
    step();
    EXPECT_FALSE(hs.save.has()) << "a new match keeps an older save";
    MatchBot bot(*rt, MatchBot::Style::greedy);
    int hand_overs = 0;
    for (int last = st->who_go, i = 0; i < 3000 && hand_overs < 3; ++i) {
        bot.frame(dt);
        if (st->who_go != last) ++hand_overs, last = st->who_go;
    }
    ASSERT_EQ(hand_overs, 3);
    EXPECT_GE(hs.save.writes, 3);
    std::string bytes;
    ASSERT_TRUE(hs.save.read(bytes));
    snapshot_format::Header h;
    std::string why;
    ASSERT_TRUE(snapshot_format::read_header(bytes, h, why)) << why;
    EXPECT_EQ(h.scene, "qa");

    // Between frames, as the window does on losing focus.
    int writes = hs.save.writes;
    EXPECT_TRUE(rt->save_match());
    EXPECT_EQ(hs.save.writes, writes + 1);

    // A win: the save goes, the records count it once, a resume of the won state pays nothing.
    for (int p = 1; p < 4; ++p) st->players_hp[size_t(p)] = 0;
    step();
    EXPECT_FALSE(hs.save.has());
    EXPECT_FALSE(rt->save_match()) << "a finished match is saved";
    step(100);
    EXPECT_EQ(hs.prefs.get_int(record_key::played), 1);
    EXPECT_EQ(hs.prefs.get_int(record_key::won), 1);
    EXPECT_EQ(hs.prefs.get_int(record_key::lost), 0);
    EXPECT_EQ(hs.prefs.get_int(record_key::best_steps(1)), st->steps_all);
    EXPECT_GT(hs.prefs.get_int(record_key::tiles), 0);
    int almaz = hs.prefs.get_int("almaz");
    EXPECT_EQ(almaz, 25);
    // Even a snapshot of the won match (the slot never holds one) pays and counts nothing more.
    std::string won = take_snapshot(*rt);
    ASSERT_TRUE(restore_snapshot(*rt, won, why)) << why;
    rt->time().set_time_scale(1);
    step(100);
    EXPECT_EQ(hs.prefs.get_int("almaz"), almaz);
    EXPECT_EQ(hs.prefs.get_int(record_key::played), 1);
}

TEST_F(Resume, ALossAndAnExitEndTheMatchToo) {
    struct Case {
        const char* name;
        std::function<void(stats&)> end;
        int lost;
    } cases[] = {
        {"loss", [](stats& st) { st.players_hp[0] = 0; }, 1},
        {"home", [](stats& st) { st.return_home(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_services();
        load();
        MatchBot bot(*rt, MatchBot::Style::greedy);
        for (int i = 0; i < 600; ++i) bot.frame(dt);
        ASSERT_TRUE(hs.save.has());
        c.end(*st);
        step();
        EXPECT_FALSE(hs.save.has());
        EXPECT_EQ(hs.prefs.get_int(record_key::played), 1);
        EXPECT_EQ(hs.prefs.get_int(record_key::lost), c.lost);
        EXPECT_EQ(hs.prefs.get_int(record_key::won), 0);
    }
}

TEST(Records, CountersSaturate) {
    MemoryProfileStore prefs;
    prefs.set_int(record_key::damage, INT32_MAX - 5);
    add_saturated(prefs, record_key::damage, 100);
    EXPECT_EQ(prefs.get_int(record_key::damage), INT32_MAX);
    keep_best(prefs, record_key::best_steps(2), 300);
    keep_best(prefs, record_key::best_steps(2), 320);
    keep_best(prefs, record_key::best_steps(2), 0);
    EXPECT_EQ(prefs.get_int(record_key::best_steps(2)), 300);
}

}  // namespace
}  // namespace sky
