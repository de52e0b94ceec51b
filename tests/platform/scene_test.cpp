// Scenes: queries, instantiating templates, destroying at the end of the frame, raycasts.
#include <glm/gtc/epsilon.hpp>

#include "engine_fixture.h"
#include "platform/core/collider.h"
#include "platform/ui/cached_text.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

// Scenes are built inside load's callback and looked at through scene(). Pointers to objects taken
// there stay good until the object is destroyed at the end of a frame or another scene is loaded.
struct SceneTest : EngineTest {};

TEST_F(SceneTest, FindWithTagTakesTheFirstActiveDepthFirstAndNeverATemplate) {
    Object *first = nullptr, *deep = nullptr;
    load([&](Scene& s) {
        // The template, the inactive object and its tagged child come before the expected match in
        // creation order, so a search that failed to skip them would return the wrong object.
        s.create_template("t").tag = "pick";
        Object& off = s.create("off");
        off.set_active(false);
        s.create("under off", &off).tag = "pick";
        Object& a = s.create("a");
        deep = &s.create("deep", &a);
        // deep is found before first because the search goes down into a before it reaches the
        // next root, b.
        deep->tag = "pick";
        first = &s.create("b");
        first->tag = "pick";
    });
    EXPECT_EQ(scene().find_with_tag("pick"), deep);
    deep->set_active(false);
    EXPECT_EQ(scene().find_with_tag("pick"), first);
    EXPECT_EQ(scene().find_with_tag("none"), nullptr);
    EXPECT_EQ(scene().find_path("/a/deep"), deep);
    EXPECT_EQ(scene().find_path("/a/dee"), nullptr);
    EXPECT_EQ(scene().find_path("/t"), nullptr);
}

TEST_F(SceneTest, InstantiateCopiesSubtreeAndRedirectsInnerReferences) {
    Object *tmpl = nullptr, *outside = nullptr, *holder = nullptr;
    probe *t = nullptr, *k = nullptr, *out = nullptr;
    load([&](Scene& s) {
        outside = &s.create("outside");
        out = &add_probe(*outside, "out");
        holder = &s.create("holder");
        // The holder at x 10 and the template at x 1 give the copy a world position of 11, checked
        // below.
        holder->local_position = {10, 0, 0};
        tmpl = &s.create_template("tmpl");
        tmpl->local_position = {1, 0, 0};
        Object& kid = s.create("kid", tmpl);
        kid.tag = "kid";
        Object& sleeper = s.create("sleeper", tmpl);
        sleeper.set_active(false);
        t = &add_probe(*tmpl, "t");
        k = &add_probe(kid, "k");
        t->other = &kid;
        // A mix of a child, an object outside the template and the template's root: in the copy
        // the first and last must point to the copy's own parts, while outside is kept as it is.
        t->others = {&kid, outside, tmpl};
        t->peer = k;
        t->peers = {k, out, t};
        k->other = tmpl;  // up to the copy's own root
    });
    EXPECT_EQ(scene().find_path("/tmpl"), nullptr);  // templates stay out of sight
    // Drops the entries written while the scene loaded, so the wake-up order checked below is the
    // copy's alone.
    take();
    Object& copy = scene().instantiate(*tmpl, *holder);
    auto* p = copy.get<probe>();
    ASSERT_NE(p, nullptr);
    Object* kid = copy.child(0);
    EXPECT_EQ(p->other, kid);
    EXPECT_EQ(p->others, (std::vector<Object*>{kid, outside, &copy}));
    EXPECT_EQ(p->peer, kid->get<probe>());
    EXPECT_EQ(p->peers, (std::vector<probe*>{kid->get<probe>(), out, p}));
    EXPECT_EQ(kid->get<probe>()->other, &copy);
    EXPECT_EQ(kid->tag, "kid");
    EXPECT_FALSE(copy.child(1)->active_self()) << "the copy keeps each object's own flag";
    // The template itself is untouched and still refers to its own parts.
    EXPECT_EQ(t->other, tmpl->child(0));
    EXPECT_EQ(t->peer, k);
    EXPECT_EQ(copy.parent(), holder);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(copy.position(), glm::vec3(11, 0, 0), 1e-5f)));
    // Everything wakes before anything is enabled, as in a freshly loaded scene.
    EXPECT_EQ(take(), (Journal{"t.awake", "k.awake", "t.enable", "k.enable"}));
    runtime->frame(0.02);
    EXPECT_EQ(p->fixed, 1);
    EXPECT_EQ(t->fixed, 0) << "a template never runs";
    // Given a position and rotation, the copy takes them instead of the template's own offset of 1
    // in x, and becomes a root.
    Object& at = scene().instantiate(*tmpl, glm::vec3(0, 5, 0), euler({0, 0, 0}));
    EXPECT_EQ(at.position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(at.parent(), nullptr);
}

TEST_F(SceneTest, CopiesMadeWhileBuildingWakeWithTheRestOfTheScene) {
    load([&](Scene& s) {
        Object& tmpl = s.create_template("tmpl");
        add_probe(tmpl, "t");
        // The copy joins the scene before the object named after, so it also comes first in
        // waking. The template's own probe writes nothing.
        s.instantiate(tmpl, glm::vec3(0), euler({0, 0, 0}));
        add_probe(s.create("after"), "a");
        EXPECT_EQ(journal, Journal{}) << "nothing wakes while the scene is being built";
    });
    EXPECT_EQ(take(), (Journal{"t.awake", "a.awake", "t.enable", "a.enable"}));
}

// Destroys its target in a fixed step and notes whether it is still there in the frame step.
struct killer final : Behaviour<killer> {
    // Listed in fields below, which is how the scene can reach this pointer and null it once the
    // target is gone; without that the next fixed step would destroy through a dangling pointer.
    Object* target = nullptr;
    bool still_there = false;
    void fixed_update() override {
        if (target) destroy(*target);
    }
    // update follows the fixed steps of the same frame, so it sees whether the destroy has already
    // taken effect.
    void update() override { still_there = scene().find_path("/victim") != nullptr; }
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(killer, target));
    // clang-format on
};

TEST_F(SceneTest, DestroyWaitsForTheEndOfTheFrameAndClearsReferences) {
    Object *victim = nullptr, *keeper = nullptr;
    load([&](Scene& s) {
        victim = &s.create("victim");
        auto& v = add_probe(*victim, "v");
        auto& c = add_probe(s.create("child", victim), "c");
        keeper = &s.create("keeper");
        auto& p = add_probe(*keeper, "keeper");
        p.other = victim->child(0);
        p.others = {victim, keeper};
        p.peer = &c;
        p.peers = {&v, &p};
    });
    // keeper was created after victim, so in the single fixed step v has its turn before the
    // killer marks it. That is why v.fixed is counted once below.
    auto& k = keeper->add<killer>();
    k.target = victim;
    take();
    runtime->frame(0.02);
    EXPECT_TRUE(k.still_there);
    EXPECT_EQ(scene().find_path("/victim"), nullptr);
    auto* p = keeper->get<probe>();
    EXPECT_EQ(p->other, nullptr);
    // Lists keep their length and order: the entry of the destroyed object becomes null, and the
    // reader has to expect that.
    EXPECT_EQ(p->others, (std::vector<Object*>{nullptr, keeper}));
    EXPECT_EQ(p->peer, nullptr);
    EXPECT_EQ(p->peers, (std::vector<probe*>{nullptr, p}));
    EXPECT_EQ(k.target, nullptr);
    // Destroyed in a fixed step, the victim runs no more steps that frame; each of its
    // components ends once.
    EXPECT_EQ(count("v.fixed"), 1);
    EXPECT_EQ(count("v.update"), 0);
    EXPECT_EQ(count("c.destroy"), 1);
    EXPECT_EQ(count("v.destroy"), 1);
    EXPECT_LT(std::find(journal.begin(), journal.end(), "c.disable") - journal.begin(),
              std::find(journal.begin(), journal.end(), "c.destroy") - journal.begin());
}

// A Text found down a path of children once stays found until the hierarchy changes: then the
// path is followed again, so a moved or destroyed child is never written through.
TEST_F(SceneTest, TextAtFollowsThePathAgainAfterMovesAndDestroys) {
    Object *hud = nullptr, *first = nullptr, *second = nullptr, *other = nullptr;
    const auto texted = [](Scene& s, const char* name, Object* parent) -> Object& {
        Object& o = s.create(name, parent);
        // Each Text shows its object's name, so the expected strings tell which object a path led
        // to.
        o.add<Text>().set_text(name);
        return o;
    };
    load([&](Scene& s) {
        hud = &s.create("hud");
        first = &texted(s, "first", hud);
        second = &texted(s, "second", hud);
        texted(s, "inside", second);
        other = &s.create("other");
        texted(s, "elsewhere", other);
    });
    // Each text_at is kept across the changes below, so a result remembered from an earlier call
    // would show if it were used too long.
    text_at second_child, inside_it;
    const auto shown = [](const Text* t) { return t ? t->text() : std::string("none"); };
    const auto expect = [&](const char* second_text, const char* inside_text) {
        EXPECT_EQ(shown(second_child(hud, {1})), second_text);
        EXPECT_EQ(shown(inside_it(hud, {1, 0})), inside_text);
    };
    expect("second", "inside");
    second->set_parent(nullptr);  // hud keeps only its first child
    expect("none", "none");
    second->set_parent(hud);  // back as the last child
    expect("second", "inside");
    first->set_parent(second);  // hud: second, then nothing; second: inside, first
    expect("none", "none");
    text_at moved_one, first_child;
    EXPECT_EQ(shown(moved_one(hud, {0, 1})), "first");
    EXPECT_EQ(shown(first_child(hud, {0})), "second");
    scene().destroy(*first);
    // The destroy takes effect only here, at the frame's end; the path must then come out empty
    // instead of giving the old Text.
    runtime->frame(0.02);
    EXPECT_EQ(shown(moved_one(hud, {0, 1})), "none");
    EXPECT_EQ(shown(first_child(hud, {0})), "second");
    EXPECT_EQ(shown(first_child(other, {0})), "elsewhere");  // asked from another object
    EXPECT_EQ(shown(first_child(nullptr, {0})), "none");
}

// What on_destroy destroys goes in the same frame's end.
struct chain final : Behaviour<chain> {
    Object* next = nullptr;
    void on_destroy() override {
        // Called while the frame's end is already destroying objects, so the scene has to go on
        // until no new requests come.
        if (next) destroy(*next);
    }
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(chain, next));
    // clang-format on
};

TEST_F(SceneTest, DestroyingTwiceOrAParentWithItsChildOrFromOnDestroyEndsEachOnce) {
    Object *parent = nullptr, *kid = nullptr, *last = nullptr;
    load([&](Scene& s) {
        parent = &s.create("parent");
        kid = &s.create("kid", parent);
        add_probe(*kid, "k");
        last = &s.create("last");
        add_probe(*last, "l");
        parent->add<chain>().next = last;
    });
    runtime->frame(0.02);
    take();
    // kid is named on its own and again as part of parent, and parent twice, yet each component
    // may write its destroy only once.
    scene().destroy(*kid);
    scene().destroy(*parent);
    scene().destroy(*parent);
    runtime->frame(0.02);
    EXPECT_EQ(count("k.destroy"), 1);
    EXPECT_EQ(count("l.destroy"), 1);
    // Empty after one frame shows that last went too, although only the chain on parent asked for
    // it.
    EXPECT_TRUE(scene().roots().empty());
}

// The components of one class, asked for before and after copies come and go: each live one
// once, in running order, never a destroyed one or one of another class.
TEST_F(SceneTest, EachComponentKeepsItsClassThroughCopiesAndDestroys) {
    Object *tmpl = nullptr, *first = nullptr;
    load([&](Scene& s) {
        tmpl = &s.create_template("tmpl");
        add_probe(*tmpl, "copy");
        first = &s.create("first");
        add_probe(*first, "first");
        s.create("between").add<chain>();
        add_probe(s.create("second"), "second");
    });
    auto labels = [&] {
        Journal out;
        scene().each_component<probe>([&](const probe& p) { out.push_back(p.label); });
        return out;
    };
    auto chains = [&] {
        int n = 0;
        scene().each_component<chain>([&](const chain&) { ++n; });
        return n;
    };
    EXPECT_EQ(labels(), (Journal{"first", "second"}));
    Object& a = scene().instantiate(*tmpl);
    // The copy starts with the label copy; a new one tells it from later copies of the same
    // template.
    a.get<probe>()->label = "a";
    EXPECT_EQ(labels(), (Journal{"first", "second", "a"}));
    scene().destroy(*first);
    runtime->frame(0.02);
    EXPECT_EQ(labels(), (Journal{"second", "a"}));
    EXPECT_EQ(chains(), 1) << "asked for first after the others were made and destroyed";
    Object& b = scene().instantiate(*tmpl);
    b.get<probe>()->label = "b";
    scene().destroy(a);
    runtime->frame(0.02);
    EXPECT_EQ(labels(), (Journal{"second", "b"}));
    // Placed under b, so destroying b must also take this probe out of the listing.
    scene().instantiate(*tmpl, b).get<probe>()->label = "under b";
    scene().destroy(b);
    runtime->frame(0.02);
    EXPECT_EQ(labels(), (Journal{"second"}));
    EXPECT_EQ(chains(), 1);
}

TEST_F(SceneTest, RaycastHitsTheNearestActiveCollider) {
    Object *near = nullptr, *far = nullptr;
    load([&](Scene& s) {
        near = &s.create("near");
        near->tag = "stand";
        // At scale 2 the box reaches one unit to each side of z 5, so the ray from the origin
        // meets it at z 4: a limit of 100 finds it, a limit of 3 does not.
        near->local_position = {0, 0, 5};
        near->local_scale = {2, 2, 2};
        near->add<BoxCollider>();
        far = &s.create("far");
        far->local_position = {0, 0, 10};
        far->add<BoxCollider>();
        Object& cam = s.create("cam");
        cam.tag = "MainCamera";
        cam.add<Camera>();
    });
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    RaycastHit hit = scene().raycast(ray, 100);
    EXPECT_EQ(hit.object, near);
    EXPECT_EQ(hit.tag(), "stand");
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_FALSE(scene().raycast(ray, 3));
    near->set_active(false);
    EXPECT_EQ(scene().raycast(ray, 100).object, far);
    // The camera's ray through the projection of a point passes through that point.
    auto* cam = scene().find_with_tag("MainCamera")->get<Camera>();
    // A point straight ahead lands in the middle of the screen, at 640 by 360; the ray back
    // through it must hit far, as near is switched off.
    glm::vec3 sp = cam->world_to_screen({0, 0, 10});
    EXPECT_NEAR(sp.x, 640, 1e-3);
    EXPECT_NEAR(sp.y, 360, 1e-3);
    EXPECT_EQ(scene().raycast(cam->screen_point_to_ray({sp.x, sp.y}), 100).object, far);
}

}  // namespace
}  // namespace sky
