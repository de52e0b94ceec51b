// Objects: activation through the hierarchy, parents and children, transforms, components and
// finding them by class.
#include <glm/gtc/epsilon.hpp>

#include "engine_fixture.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

struct ObjectTest : EngineTest {};

bool near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-5f)); }

TEST_F(ObjectTest, HierarchyActivationAndReparentingKeepWorldPlacement) {
    Object *a = nullptr, *b = nullptr, *c = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        b = &s.create("b", a);
        c = &s.create("c");
    });
    a->local_position = {1, 2, 3};
    a->local_rotation = euler({0, 90, 0});
    a->local_scale = glm::vec3(2);
    b->local_position = {1, 0, 0};
    glm::vec3 world = b->position();
    EXPECT_TRUE(near(world, glm::vec3(1, 2, 1)));
    c->local_position = {-5, 0, 0};
    c->local_rotation = euler({0, -45, 0});
    b->set_parent(c);
    EXPECT_TRUE(near(b->position(), world));
    EXPECT_LT(angle_between(b->rotation(), euler({0, 90, 0})), 0.01f);
    EXPECT_TRUE(near(glm::vec3(b->world_matrix() * glm::vec4(1, 0, 0, 0)), glm::vec3(0, 0, -2)))
        << "the world scale of 2 is kept too";
    EXPECT_EQ(c->child(0), b);
    EXPECT_EQ(a->child_count(), 0);
    EXPECT_EQ(c->child(1), nullptr);
    EXPECT_EQ(c->child(-1), nullptr);
    EXPECT_EQ(b->path(), "/c/b");
    c->set_active(false);
    EXPECT_FALSE(b->active_in_hierarchy());
    EXPECT_TRUE(b->active_self());
}

TEST_F(ObjectTest, ReparentingWithoutKeepWorldKeepsTheLocalPlacementAndRefusesCycles) {
    Object *a = nullptr, *b = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        a->local_position = {10, 0, 0};
        b = &s.create("b");
        b->local_position = {1, 0, 0};
    });
    b->set_parent(a, false);
    EXPECT_EQ(b->local_position, glm::vec3(1, 0, 0));
    EXPECT_TRUE(near(b->position(), glm::vec3(11, 0, 0)));
    // A parent under its own child would leave the pair outside the scene: nothing changes.
    a->set_parent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    b->set_parent(nullptr);
    EXPECT_EQ(b->sibling_index(), 1);
    EXPECT_EQ(scene().roots().size(), 2u);
    EXPECT_TRUE(near(b->position(), glm::vec3(11, 0, 0)));
}

// Components of an object that is not active in hierarchy get no calls at all, whatever its
// own flag says; they come to life where a frame would first run them.
TEST_F(ObjectTest, InactiveInHierarchyGetsNoCallsUntilEveryAncestorIsActive) {
    Object *parent = nullptr, *child = nullptr, *other = nullptr;
    load([&](Scene& s) {
        parent = &s.create("parent");
        parent->set_active(false);
        child = &s.create("child", parent);
        add_probe(*child, "c");
        other = &s.create("other");
    });
    take();
    child->set_active(false);
    child->set_active(true);  // its own flag alone changes nothing while the parent is off
    for (int i = 0; i < 5; ++i) runtime->frame(0.02);
    EXPECT_EQ(take(), Journal{});
    parent->set_active(true);
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"c.enable", "c.start", "c.fixed", "c.update"}));
    // Moving under an inactive object disables; moving out enables again.
    other->set_active(false);
    child->set_parent(other);
    runtime->frame(0.02);
    EXPECT_EQ(take(), Journal{"c.disable"});
    child->set_parent(nullptr);
    EXPECT_EQ(take(), Journal{"c.enable"});
    EXPECT_EQ(child->get<probe>()->fixed, 1);
}

TEST_F(ObjectTest, ComponentsAddedToALiveObjectWakeAtOnceAndStartBeforeTheirFirstStep) {
    Object *live = nullptr, *off = nullptr;
    load([&](Scene& s) {
        live = &s.create("live");
        off = &s.create("off");
        off->set_active(false);
    });
    runtime->frame(0.02);
    add_probe(*live, "l");
    add_probe(*off, "o");
    EXPECT_EQ(take(), (Journal{"l.awake", "l.enable", "o.awake"}));
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"l.start", "l.fixed", "l.update"}));
    EXPECT_EQ(live->component_named("probe"), live->get<probe>());
    EXPECT_EQ(live->component_named("killer"), nullptr);
}

TEST(Transforms, VectorHelpers) {
    EXPECT_EQ(move_towards({0, 0, 0}, {3, 4, 0}, 1), glm::vec3(0.6f, 0.8f, 0));
    EXPECT_EQ(move_towards({0, 0, 0}, {3, 4, 0}, 5.01f), glm::vec3(3, 4, 0));  // never past
    EXPECT_FLOAT_EQ(distance({0, 0, 0}, {3, 4, 0}), 5);
    glm::quat q = rotate_towards(euler({0, 0, 0}), euler({0, 90, 0}), 30);
    EXPECT_NEAR(angle_between(q, euler({0, 30, 0})), 0, 0.01);
    EXPECT_NEAR(angle_between(rotate_towards(q, euler({0, 90, 0}), 100), euler({0, 90, 0})), 0,
                0.01);
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(300, 45, 5)}) {
        glm::vec3 back = euler_angles(euler(e));
        EXPECT_NEAR(angle_between(euler(back), euler(e)), 0, 0.05) << e.x << " " << e.y;
    }
}

TEST_F(ObjectTest, LookAtAndRotateAboutOwnAxes) {
    Object* o = nullptr;
    load([&](Scene& s) { o = &s.create("o"); });
    o->local_position = {1, 0, 1};
    o->look_at({1, 0, 5});
    EXPECT_TRUE(near(o->forward(), glm::vec3(0, 0, 1)));
    o->look_at({5, 3, 1});
    EXPECT_TRUE(near(o->forward(), glm::normalize(glm::vec3(4, 3, 0))));
    o->local_rotation = euler({0, 90, 0});
    o->rotate({0, 0, 90});  // rolls about its own forward (world +X), so forward stays
    EXPECT_TRUE(near(o->forward(), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(near(o->rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));
}

// A child keeps facing its target in the world while its parent walks and turns between
// looks, as a pawn's body does.
TEST_F(ObjectTest, LookAtUnderAParentThatMovesAndTurns) {
    Object *parent = nullptr, *body = nullptr;
    load([&](Scene& s) {
        parent = &s.create("parent");
        body = &s.create("body", parent);
    });
    body->local_position = {0, 1, 0};
    const glm::vec3 target(3, 1, 4);
    struct Pose {
        glm::vec3 position, euler;
    };
    for (Pose pose :
         {Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{0, 0, 1}, {0, 0, 0}}, Pose{{0, 0, 1}, {0, 90, 0}},
          Pose{{1, 0, 0}, {0, 90, 0}}, Pose{{1, 0, 0}, {30, 200, 10}}}) {
        parent->local_position = pose.position;
        parent->local_rotation = euler(pose.euler);
        body->look_at(target);
        EXPECT_TRUE(near(body->forward(), glm::normalize(target - body->position())))
            << pose.euler.y;
    }
}

class gauge final : public Behaviour<gauge> {
public:
    int reading = 0;
    static constexpr auto fields = reflect(SKY_FIELD(gauge, reading));
};

// A component class others build on: looked up, it finds them too.
class part : public Behaviour<part> {
public:
    int size = 0;
};
class wheel final : public part {};
class spoke final : public part {};

TEST_F(ObjectTest, GetFindsTheFirstOfItsClassOnTheObjectAndOnCopies) {
    Scene& s = load([](Scene&) {});
    Object& o = s.create("o");
    EXPECT_EQ(o.get<gauge>(), nullptr);
    auto& text = o.add<Text>();
    auto& first = o.add<gauge>();
    auto& second = o.add<gauge>();
    EXPECT_EQ(o.get<Text>(), &text);
    EXPECT_EQ(o.get<gauge>(), &first);
    EXPECT_NE(o.get<gauge>(), &second);
    EXPECT_EQ(o.get<Text3D>(), nullptr);
    EXPECT_EQ(o.get<Component>(), &text);

    // A copy's components are found on the copy, not on the original.
    Object& copy = s.instantiate(o);
    ASSERT_NE(copy.get<gauge>(), nullptr);
    EXPECT_NE(copy.get<gauge>(), &first);
    EXPECT_EQ(copy.get<gauge>(), copy.components()[1].get());
    EXPECT_EQ(copy.get<Text>(), copy.components()[0].get());
}

TEST_F(ObjectTest, ABaseClassFindsTheClassesDerivedFromIt) {
    Scene& s = load([](Scene&) {});
    Object& o = s.create("o");
    o.add<gauge>();
    auto& w = o.add<wheel>();
    auto& p = o.add<spoke>();
    EXPECT_EQ(o.get<part>(), &w);
    EXPECT_EQ(o.get<wheel>(), &w);
    EXPECT_EQ(o.get<spoke>(), &p);
    Object& bare = s.create("bare");
    auto& plain = bare.add<part>();
    EXPECT_EQ(bare.get<part>(), &plain);
    EXPECT_EQ(bare.get<wheel>(), nullptr);
}

}  // namespace
}  // namespace sky
