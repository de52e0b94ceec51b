// Finding an object's components by class: the first of that class, copies included, and a base
// class finding the classes derived from it.
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"
#include "support/built_scene.h"

namespace sky {
namespace {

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

TEST(Components, GetFindsTheFirstOfItsClass) {
    BuiltScene b;
    Scene& s = b.load([](Scene&) {});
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

TEST(Components, ABaseClassFindsTheClassesDerivedFromIt) {
    BuiltScene b;
    Scene& s = b.load([](Scene&) {});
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
