// Reflection: fields read and written by name for every supported type, the refusals that leave
// a field as it was, method calls, and the values reflection trades in.
#include "engine_fixture.h"

namespace sky {
namespace {

// Declares no fields of its own. It sits on the same object as the probe so that a live component
// of the wrong class can be offered to a probe reference.
struct other_kind final : Behaviour<other_kind> {};

// Holds one field for each kind of value the tests write. The order in the table below is the
// order ClassInfo must list them in, so a field added or moved here also changes the expected
// lists in the class info test.
struct every_type final : Behaviour<every_type> {
    bool flag = false;
    int count = 0;
    float speed = 0;
    double exact = 0;
    std::string name;
    glm::vec3 where{0.0f};
    // Reflection trades this as a plain string: writing "wood" sets skin.name, and reading gives
    // "wood" back.
    Texture skin;
    Object* target = nullptr;
    // The pointer's class is part of the check: a probe or null is accepted, while another
    // component class is refused with a reason that names probe.
    probe* helper = nullptr;
    std::vector<bool> flags;
    std::vector<int> counts;
    std::vector<glm::vec3> points;
    std::vector<probe*> helpers;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(every_type, flag),
        SKY_FIELD(every_type, count),
        SKY_FIELD(every_type, speed),
        SKY_FIELD(every_type, exact),
        SKY_FIELD(every_type, name),
        SKY_FIELD(every_type, where),
        SKY_FIELD(every_type, skin),
        SKY_FIELD(every_type, target),
        SKY_FIELD(every_type, helper),
        SKY_FIELD(every_type, flags),
        SKY_FIELD(every_type, counts),
        SKY_FIELD(every_type, points),
        SKY_FIELD(every_type, helpers));
    // clang-format on
};

// Puts all three components on one object, so e->object() and p->object() are the same Object. The
// pointers are set anew for each test, once the base SetUp has run and the scene is loaded.
struct ReflectTest : EngineTest {
    every_type* e = nullptr;
    probe* p = nullptr;
    other_kind* stranger = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        load([&](Scene& s) {
            Object& o = s.create("o");
            e = &o.add<every_type>();
            p = &add_probe(o, "p");
            stranger = &o.add<other_kind>();
        });
    }
    // The name must be in every_type's table, since the result of the lookup is dereferenced to
    // give the reference.
    const Field& field(std::string_view name) {
        const Field* f = e->info().field(name);
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
};

// The cases run in order on one component, so a later case overwrites an earlier one: target first
// takes the object, and the empty Value then clears it.
TEST_F(ReflectTest, EveryTypeIsWrittenAndReadBackByName) {
    Object* o = &e->object();
    struct Case {
        const char* field;
        Value written;
        // Kept apart from the written value because the field's type decides what comes back: 3
        // written to a float reads as 3.0, and integers in a vec3 list come back as floating-point
        // numbers.
        Value read;  // as get() gives it back
    } cases[] = {
        {"flag", true, true},
        {"count", -7, -7},
        {"count", int64_t(INT32_MAX), INT32_MAX},
        {"speed", 2.5, 2.5},
        {"speed", 3, 3.0},  // an integer is a number too
        {"exact", 0.1, 0.1},
        {"name", "Ann Lee", "Ann Lee"},
        {"where", Value::List{1, 2.5, -3}, Value::List{1.0, 2.5, -3.0}},
        {"skin", "wood", "wood"},
        {"target", o, o},
        {"target", Value(), Value()},
        {"helper", static_cast<Component*>(p), static_cast<Component*>(p)},
        {"helper", Value(), Value()},
        {"flags", Value::List{true, false, true}, Value::List{true, false, true}},
        {"counts", Value::List{}, Value::List{}},
        // A list of one list, spelt with Value(): clang reads List{List{...}} as a copy.
        {"points", Value::List{Value(Value::List{1, 2, 3})},
         Value::List{Value(Value::List{1.0, 2.0, 3.0})}},
        {"helpers", Value::List{static_cast<Component*>(p), Value()},
         Value::List{static_cast<Component*>(p), Value()}},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_TRUE(field(c.field).set(*e, c.written, why)) << c.field << ": " << why;
        EXPECT_TRUE(equal(field(c.field).get(*e), c.read))
            << c.field << " reads " << to_text(field(c.field).get(*e));
    }
    // Looks at the members themselves, because a set and a get that agreed with each other but
    // missed the member would pass the loop above.
    EXPECT_EQ(e->skin.name, "wood");
    EXPECT_EQ(e->where, glm::vec3(1, 2.5f, -3));
    EXPECT_EQ(e->helpers, (std::vector<probe*>{p, nullptr}));
}

// A value that does not fit is refused with a reason, and the field keeps what it held; a list
// with one bad element changes none of the array.
TEST_F(ReflectTest, RefusalsSayWhyAndLeaveTheFieldAsItWas) {
    // Starting values differ from the defaults, so a refused write that reset one of these fields
    // would show. The pointers are non-null for the same reason.
    e->flag = true;
    e->count = 5;
    e->speed = 1.5f;
    e->name = "kept";
    e->where = {1, 1, 1};
    e->target = &e->object();
    e->helper = p;
    e->counts = {1, 2};
    struct Case {
        const char* field;
        Value written;
        // The whole text is compared, so rewording a refusal means changing it here too.
        const char* why;
    } cases[] = {
        {"flag", 1, "expects true or false"},
        {"count", 2.5, "expects an integer"},
        {"count", int64_t(INT32_MAX) + 1, "integer out of 32-bit range"},
        {"count", int64_t(INT32_MIN) - 1, "integer out of 32-bit range"},
        {"speed", "fast", "expects a number"},
        {"name", 3, "expects a string"},
        {"where", Value::List{1, 2}, "expects [x, y, z]"},
        {"where", Value::List{1, 2, "x"}, "expects [x, y, z]"},
        {"skin", true, "expects a texture name"},
        {"target", static_cast<Component*>(p), "expects an object"},
        {"helper", &e->object(), "expects a component"},
        {"helper", static_cast<Component*>(stranger), "expects a component of class probe"},
        {"counts", 3, "expects a list"},
        {"counts", Value::List{7, "eight", 9}, "element 1 expects an integer"},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, so no case depends on what an earlier one left behind.
        Value before = field(c.field).get(*e);
        std::string why;
        EXPECT_FALSE(field(c.field).set(*e, c.written, why)) << c.field;
        EXPECT_EQ(why, c.why) << c.field;
        EXPECT_TRUE(equal(field(c.field).get(*e), before)) << c.field;
    }
    // The last case puts a good 7 ahead of the bad "eight". Storing elements as they were checked
    // would have left 7 at the front, so {1, 2} shows that nothing is stored until the whole list
    // fits.
    EXPECT_EQ(e->counts, (std::vector<int>{1, 2}));
}

TEST_F(ReflectTest, ArrayElementsAreReadAndWrittenOneByOne) {
    e->counts = {1, 2, 3};
    e->flags = {false, false};
    const Field& counts = field("counts");
    EXPECT_TRUE(counts.is_array());
    EXPECT_EQ(counts.size(*e), 3);
    std::string why;
    // Indexes count from zero, so index 2 of three is the last element and only the 3 becomes 30.
    EXPECT_TRUE(counts.set_at(*e, 2, 30, why)) << why;
    // A std::vector<bool> packs its elements and hands out proxies instead of bool references, so
    // element writes to it need their own check.
    EXPECT_TRUE(field("flags").set_at(*e, 1, true, why)) << why;
    EXPECT_EQ(e->counts, (std::vector<int>{1, 2, 30}));
    EXPECT_EQ(e->flags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(equal(counts.get_at(*e, 1), 2));
    EXPECT_FALSE(counts.set_at(*e, 0, "one", why));
    // The reason is the element's own, without the "element 0" prefix that a refused whole-list
    // write adds.
    EXPECT_EQ(why, "expects an integer");
    EXPECT_EQ(e->counts[0], 1);
    // A scalar field has no elements.
    EXPECT_FALSE(field("count").is_array());
    // Index 0 of a scalar is refused and does not stand for the field itself.
    EXPECT_FALSE(field("count").set_at(*e, 0, 1, why));
    EXPECT_EQ(why, "is not an array");
}

TEST_F(ReflectTest, ClassInfoListsFieldsInTableOrderAndKnowsWhichHoldReferences) {
    const ClassInfo& info = e->info();
    EXPECT_EQ(info.name, "every_type");
    std::vector<std::string_view> names;
    for (auto& f : info.fields) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"flag", "count", "speed", "exact", "name",
                                                    "where", "skin", "target", "helper", "flags",
                                                    "counts", "points", "helpers"}));
    EXPECT_EQ(info.field("missing"), nullptr);
    EXPECT_EQ(info.method("missing"), nullptr);
    // Destroys and copies walk only the fields that hold references.
    std::vector<std::string_view> referring;
    for (const Field* f : info.reference_fields) referring.push_back(f->name);
    // helpers is listed because its elements are references, while points, also a list, holds
    // plain vectors and stays out.
    EXPECT_EQ(referring, (std::vector<std::string_view>{"target", "helper", "helpers"}));
    // A class without a field table still has a ClassInfo, with both lists empty.
    EXPECT_TRUE(stranger->info().reference_fields.empty());
    EXPECT_TRUE(stranger->info().fields.empty());
}

TEST_F(ReflectTest, ReflectionReadsAndWritesFieldsAndCallsMethods) {
    const ClassInfo& info = p->info();
    EXPECT_EQ(info.name, "probe");
    ASSERT_NE(info.field("fixed"), nullptr);
    std::string why;
    EXPECT_TRUE(info.field("fixed")->set(*p, Value(7), why));
    EXPECT_EQ(p->fixed, 7);
    EXPECT_FALSE(info.field("fixed")->set(*p, Value("x"), why));
    // 2^40 has all of its low 32 bits zero, so cutting it down to an int would store 0. The 7 that
    // remains rules that out, as well as a write by the "x" case.
    EXPECT_FALSE(info.field("fixed")->set(*p, Value(int64_t(1) << 40), why));
    EXPECT_EQ(p->fixed, 7);
    EXPECT_EQ(to_text(info.field("label")->get(*p)), "\"p\"");
    // A null element is a valid reference and keeps its place, so the size is 2 and not 1.
    EXPECT_TRUE(info.field("others")->set(*p, Value(Value::List{&p->object(), Value()}), why));
    EXPECT_EQ(info.field("others")->size(*p), 2);
    EXPECT_TRUE(equal(info.field("others")->get_at(*p, 0), Value(&p->object())));
    // The argument reaches the method: the probe labelled "p" journals the 4 it was given.
    // takes_int tells a caller which methods expect such a number.
    info.method("poke_n")->call(*p, 4);
    EXPECT_EQ(journal.back(), "p.poke4");
    EXPECT_TRUE(info.method("poke_n")->takes_int);
    EXPECT_FALSE(info.method("poke")->takes_int);
}

TEST(Values, EqualityAndText) {
    EXPECT_TRUE(equal(Value(3), Value(3.0)));
    // 0.1f widened to double is off from 0.1 by about 1.5e-9, which equal lets pass, while the
    // 0.001 gap on the next line is too wide.
    EXPECT_TRUE(equal(Value(0.1f), Value(0.1)));  // a float field read back against its text
    EXPECT_FALSE(equal(Value(1.0), Value(1.001)));
    // A bool is not a number here, although C++ itself would convert true to 1.
    EXPECT_FALSE(equal(Value(1), Value(true)));
    EXPECT_FALSE(equal(Value("1"), Value(1)));
    // Elements are compared by the same rules as single values, so 1 matches 1.0 inside a list
    // too, and the lengths must agree.
    EXPECT_TRUE(equal(Value(Value::List{1, "a"}), Value(Value::List{1.0, "a"})));
    EXPECT_FALSE(equal(Value(Value::List{1}), Value(Value::List{1, 1})));
    // Whole doubles print without a decimal point, a quote inside a string is escaped, and an
    // empty Value prints as null.
    EXPECT_EQ(to_text(Value(Value::List{12.0, 7.5, "a\"b", true, Value()})),
              "[12, 7.5, \"a\\\"b\", true, null]");
}

}  // namespace
}  // namespace sky
