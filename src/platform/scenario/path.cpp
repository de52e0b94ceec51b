// Scenario paths: reading their text, and resolving, reading and writing what they name.
#include "platform/scenario/path.h"

#include <algorithm>

#include "platform/scenario/iso_time.h"
#include "platform/ui/widgets.h"

namespace sky::scenario {

namespace {

// invalid() is for a line that is wrong in itself, absent() for something the line names that is
// not there now. The flag matters to test(), which takes absent as null for "present" and
// "missing" and passes the other kind on.
[[noreturn]] void invalid(std::string why) { throw ScriptError{std::move(why), false}; }
[[noreturn]] void absent(std::string why) { throw ScriptError{std::move(why), true}; }

// Plain ASCII, whatever the locale. Names after '.', ':', '&' and '#' are made of these; tags and
// object names are not limited to them.
bool ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits a path into one base step and any number of postfix steps. Each step consumes at least
// one character, so read() comes to an end, and text that fits no step is an error. Nothing is
// looked up here: whether a tag or class exists shows only in resolve().
class PathReader {
public:
    explicit PathReader(std::string_view text) : s_(text) {}

    Path read() {
        Path p;
        p.text = std::string(s_);
        if (s_.empty()) invalid("expected a path");
        p.steps.push_back(base());
        while (pos_ < s_.size()) p.steps.push_back(postfix());
        return p;
    }

private:
    // Call this only once the step's text has been consumed: end is taken from pos_, and error
    // messages later quote the path up to there.
    PathStep step(PathStep::Kind kind, std::string name) {
        PathStep st{kind, std::move(name)};
        st.end = pos_;
        return st;
    }

    std::string ident(const char* what) {
        size_t b = pos_;
        while (pos_ < s_.size() && ident_char(s_[pos_])) ++pos_;
        if (pos_ == b) invalid("expected " + std::string(what) + " at \"" + rest(b) + "\"");
        return std::string(s_.substr(b, pos_ - b));
    }

    std::string rest(size_t from) const { return std::string(s_.substr(from)); }

    // A name ends at '.', ':' or '/' (and a tag at '.' or ':').
    std::string name_until(std::string_view stops) {
        size_t b = pos_;
        while (pos_ < s_.size() && stops.find(s_[pos_]) == std::string_view::npos) ++pos_;
        return std::string(s_.substr(b, pos_ - b));
    }

    int index() {
        ++pos_;  // '['
        size_t b = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        // At most nine digits, so that stoi cannot overflow an int: 999999999 still fits.
        // Resolving also relies on an index never being negative.
        if (pos_ == b || pos_ >= s_.size() || s_[pos_] != ']' || pos_ - b > 9)
            invalid("expected [INDEX] with a non-negative index at \"" + rest(b - 1) + "\"");
        int i = std::stoi(std::string(s_.substr(b, pos_ - b)));
        ++pos_;
        return i;
    }

    PathStep base() {
        char c = s_[0];
        // Reading s_[0] needs the check for empty text in read(), which comes first.
        pos_ = 1;
        if (c == '@') {
            // Only '.' and ':' end a tag, so blanks, slashes and brackets belong to it: "@Row[1]"
            // is the tag "Row[1]", not an index.
            std::string tag = name_until(".:");
            if (tag.empty()) invalid("expected a tag after @");
            return step(PathStep::Kind::tag, tag);
        }
        if (c == '/') {
            // Goes back to the first slash so that the loop can take one "/name" each round.
            // "/Hud/Score.text" gives the root "/Hud/Score" and leaves ".text"; "/Hud/" fails on
            // the empty last name.
            pos_ = 0;
            while (pos_ < s_.size() && s_[pos_] == '/') {
                ++pos_;
                if (name_until("./:").empty()) invalid("empty object name in \"" + rest(0) + "\"");
            }
            return step(PathStep::Kind::root, std::string(s_.substr(0, pos_)));
        }
        if (c == '&') {
            std::string cls = ident("a class name after &");
            // The index is optional, "&Coin" meaning "&Coin[0]". It is read before step() is
            // called so that the step's end covers it too.
            int i = pos_ < s_.size() && s_[pos_] == '[' ? index() : 0;
            PathStep st = step(PathStep::Kind::nth, cls);
            st.index = i;
            return st;
        }
        if (c == '#') {
            std::string name = ident("a name after #");
            if (name != "prefs") return step(PathStep::Kind::special, name);
            // The key is all the remaining text, dots and brackets included: "#prefs.audio.volume"
            // has the key "audio.volume". No further step can follow it.
            if (pos_ >= s_.size() || s_[pos_] != '.' || pos_ + 1 >= s_.size())
                invalid("expected #prefs.KEY");
            PathStep st{PathStep::Kind::special, name, rest(pos_ + 1)};
            pos_ = s_.size();
            st.end = pos_;
            return st;
        }
        invalid("a path starts with @, /, & or #, not \"" + rest(0) + "\"");
    }

    PathStep postfix() {
        char c = s_[pos_];
        // An index may follow any base but a profile key, or another postfix; whether it makes
        // sense is decided in index_step().
        if (c == '[') {
            int i = index();
            PathStep st = step(PathStep::Kind::index, "");
            st.index = i;
            return st;
        }
        if (c == '.' || c == ':') {
            ++pos_;
            std::string name = ident(c == '.' ? "a name after '.'" : "a class name after ':'");
            return step(c == '.' ? PathStep::Kind::member : PathStep::Kind::component, name);
        }
        invalid("unexpected \"" + rest(pos_) + "\" in path");
    }

    std::string_view s_;
    size_t pos_ = 0;
};

// The names member_step() lets through without an argument; "anim" and "anim_trigger" are handled
// apart because a parameter name follows them. A name added here needs its own branch in
// read_property(), which takes whatever it does not recognize for "anim_trigger".
constexpr std::string_view object_properties[] = {"active",   "active_self", "child_count",
                                                  "name",     "text",        "value",
                                                  "position", "local_scale", "texture"};

bool is_object_property(std::string_view name) {
    return std::find(std::begin(object_properties), std::end(object_properties), name) !=
           std::end(object_properties);
}

Scene& scene_of(Session& s) {
    // Counts as absent, so a presence test made while no scene is loaded answers "missing" instead
    // of failing.
    if (!s.runtime.scene()) absent("no scene is loaded");
    return *s.runtime.scene();
}

// The ref holds a bare pointer and does not keep the object alive.
Ref object_ref(Object* o) {
    Ref r;
    r.kind = Ref::Kind::object;
    r.object = o;
    return r;
}

Ref component_ref(Component* c) {
    Ref r;
    r.kind = Ref::Kind::component;
    r.component = c;
    return r;
}

// Sets no kind, and so depends on a fresh Ref being of kind value, which index_step() looks for
// before it indexes a list.
Ref value_ref(Value v) {
    Ref r;
    r.value = std::move(v);
    return r;
}

// Before a further step, a readable ref stands for what it holds: an object or a component to
// go on from, or a plain value.
Ref settle(const Ref& r, Session& s, const std::string& so_far) {
    switch (r.kind) {
        case Ref::Kind::field:
        case Ref::Kind::element:
        case Ref::Kind::property:
        case Ref::Kind::pref: {
            Value v = read(r, s);
            if (auto o = v.as<Object*>()) return object_ref(*o);
            if (auto c = v.as<Component*>()) return component_ref(*c);
            // Going on from a null is absent, not invalid, so a presence test of a longer path
            // answers "missing" when a link on the way is null.
            if (v.is_null())
                absent(so_far + " is " + (r.kind == Ref::Kind::pref ? "missing" : "null"));
            return value_ref(std::move(v));
        }
        // Objects, components, plain values and notifications are already what they stand for.
        default:
            return r;
    }
}

Ref base(const PathStep& st, Session& s) {
    using K = PathStep::Kind;
    if (st.kind == K::tag) {
        Object* o = scene_of(s).find_with_tag(st.name);
        if (!o) absent("no active object tagged \"" + st.name + "\"");
        return object_ref(o);
    }
    if (st.kind == K::root) {
        Object* o = scene_of(s).find_path(st.name);
        if (!o) absent("no object " + st.name);
        return object_ref(o);
    }
    if (st.kind == K::nth) {
        // Counts objects, not components: one carrying the class twice counts once. For index 1
        // the first carrier raises seen to 1 and the second matches. Counting stops at the match,
        // so when nothing is found seen is the total the message gives.
        int seen = 0;
        Object* found = nullptr;
        scene_of(s).for_each_object([&](Object& o) {
            if (!found && o.component_named(st.name) && seen++ == st.index) found = &o;
        });
        if (!found)
            absent("only " + std::to_string(seen) + " objects carry " + st.name + ", no [" +
                   std::to_string(st.index) + "]");
        return object_ref(found);
    }
    HeadlessServices& hs = s.services;
    if (st.name == "prefs") {
        Ref r;
        r.kind = Ref::Kind::pref;
        r.name = st.key;
        return r;
    }
    // Copies the texts into a list while the path is resolved; lines added later appear only when
    // it is resolved again.
    auto strings = [](const auto& items, auto text) {
        Value::List out;
        for (auto& i : items) out.emplace_back(text(i));
        return value_ref(std::move(out));
    };
    if (st.name == "events") return strings(hs.analytics.events, [](auto& e) { return e; });
    if (st.name == "log") return strings(hs.log.lines, [](auto& l) { return l.text; });
    // The address opened last, or null when none was opened.
    if (st.name == "url")
        return hs.browser.opened.empty() ? value_ref({}) : value_ref(hs.browser.opened.back());
    if (st.name == "scene") {
        Scene* sc = s.runtime.scene();
        if (!sc) return value_ref({});
        // A scene with a negative build index is known by its name, so "#scene" is compared with a
        // number or with a string depending on the scene.
        return sc->build_index() >= 0 ? value_ref(sc->build_index()) : value_ref(sc->name());
    }
    if (st.name == "timescale") return value_ref(double(s.runtime.time().time_scale()));
    if (st.name == "notifications") {
        // Not a value of its own: read() refuses it, and only ".count" or an index leads on.
        Ref r;
        r.kind = Ref::Kind::notifications;
        return r;
    }
    // The reader accepts any name after '#', so an unknown one is noticed only here, when the line
    // runs.
    invalid("unknown #" + st.name);
}

Ref member_step(Ref cur, const Path& p, size_t& i, Session& s) {
    // The caller has settled cur, so a field or key arrives as what it holds. The index is a
    // reference because ".child[2]" and ".anim.NAME" use up the next step as well; resolve() must
    // then not see that step again.
    const PathStep& st = p.steps[i];
    std::string so_far = p.text.substr(0, p.steps[i - 1].end);
    const std::string* class_name = nullptr;
    if (cur.kind == Ref::Kind::component) {
        const ClassInfo& info = cur.component->info();
        // The component's own fields come first: a field called "name" hides the object's property
        // of that name.
        if (const Field* f = info.field(st.name)) {
            Ref r = cur;
            r.kind = Ref::Kind::field;
            r.field = f;
            return r;
        }
        // A component stands for its object where the name is none of its fields.
        class_name = &info.name;
        // The class name is kept so that a name neither side knows is reported as a missing field
        // of the class the line named.
        cur = object_ref(&cur.component->object());
    }
    if (cur.kind == Ref::Kind::object) {
        Object* o = cur.object;
        if (st.name == "parent") {
            if (!o->parent()) absent(so_far + " has no parent");
            return object_ref(o->parent());
        }
        if (st.name == "child") {
            // Leaving out the index is a mistake in the line, but a child that does not exist is
            // merely absent, so "/List.child[3] missing" can be tested.
            if (i + 1 >= p.steps.size() || p.steps[i + 1].kind != PathStep::Kind::index)
                invalid("expected .child[INDEX] after " + so_far);
            int c = p.steps[++i].index;
            if (!o->child(c))
                absent(so_far + " has no child [" + std::to_string(c) + "] (it has " +
                       std::to_string(o->child_count()) + ")");
            return object_ref(o->child(c));
        }
        Ref r = cur;
        r.kind = Ref::Kind::property;
        r.name = st.name;
        if (st.name == "anim" || st.name == "anim_trigger") {
            // The parameter name is required and is taken from the following member step:
            // "@Player.anim.run" leaves "run" in param.
            if (i + 1 >= p.steps.size() || p.steps[i + 1].kind != PathStep::Kind::member)
                invalid("expected ." + st.name + ".NAME after " + so_far);
            r.param = p.steps[++i].name;
            return r;
        }
        // Only the name is checked here. Whether the object has the widget behind ".value" or
        // ".texture" shows when the property is read or written.
        if (is_object_property(st.name)) return r;
        if (class_name) invalid(*class_name + " has no field \"" + st.name + "\"");
        invalid("an object has no property \"" + st.name + "\" (a component is OBJECT:Class)");
    }
    if (cur.kind == Ref::Kind::notifications && st.name == "count")
        return value_ref(int(s.services.notifications.scheduled.size()));
    if (cur.kind == Ref::Kind::notification &&
        (st.name == "title" || st.name == "body" || st.name == "time")) {
        const Notification& n = s.services.notifications.scheduled[size_t(cur.index)];
        // The text carries no zone, since the delivery time is local to the device.
        if (st.name == "time") return value_ref(format_iso(n.deliver_local_ms));
        return value_ref(st.name == "title" ? n.title : n.body);
    }
    // ".count" is all a plain list offers by name; its items are reached by index.
    if (auto l = cur.value.as<Value::List>();
        l && cur.kind == Ref::Kind::value && st.name == "count")
        return value_ref(int(l->size()));
    invalid(so_far + " has no ." + st.name);
}

Ref index_step(Ref cur, const Path& p, size_t i, Session& s) {
    int at = p.steps[i].index;
    std::string so_far = p.text.substr(0, p.steps[i - 1].end);
    auto out_of_range = [&](size_t size) {
        absent(so_far + " has no [" + std::to_string(at) + "] (its size is " +
               std::to_string(size) + ")");
    };
    // Comes before settle(), which would read the array into a plain value: kept as an element of
    // the field, the ref can still be written by write().
    if (cur.kind == Ref::Kind::field && cur.field->is_array()) {
        int size = cur.field->size(*cur.component);
        if (at >= size) out_of_range(size_t(size));
        cur.kind = Ref::Kind::element;
        cur.index = at;
        return cur;
    }
    cur = settle(cur, s, so_far);
    if (cur.kind == Ref::Kind::notifications) {
        size_t size = s.services.notifications.scheduled.size();
        // The cast to unsigned is sound because the reader accepts only digits in an index.
        if (size_t(at) >= size) out_of_range(size);
        cur.kind = Ref::Kind::notification;
        cur.index = at;
        return cur;
    }
    if (auto l = cur.value.as<Value::List>(); l && cur.kind == Ref::Kind::value) {
        if (size_t(at) >= l->size()) out_of_range(l->size());
        // The item is copied out, so the result can be read but not set.
        return value_ref((*l)[size_t(at)]);
    }
    invalid(so_far + " is not a list");
}

template <class W>
W& widget(Object* o, const char* what) {
    // A widget the object lacks is absent, so testing ".value" for presence on an object without a
    // Slider answers "missing". The text in what goes into the message only.
    W* w = o->get<W>();
    if (!w) absent(o->path() + " has no " + what);
    return *w;
}

Value read_property(const Ref& r) {
    Object* o = r.object;
    const std::string& n = r.name;
    // "active" asks about the object together with those above it, "active_self" about the object
    // alone.
    if (n == "active") return o->active_in_hierarchy();
    if (n == "active_self") return o->active_self();
    if (n == "child_count") return o->child_count();
    if (n == "name") return o->name;
    if (n == "position") return detail::scalar<glm::vec3>::get(o->position());
    if (n == "local_scale") return detail::scalar<glm::vec3>::get(o->local_scale);
    if (n == "text") {
        // Text is preferred when an object has both; only without it is Text3D tried, and the
        // error names both.
        if (auto t = o->get<Text>()) return t->text();
        return widget<Text3D>(o, "Text or Text3D").text;
    }
    if (n == "value") return double(widget<Slider>(o, "Slider").value);
    if (n == "texture") return widget<MeshRenderer>(o, "MeshRenderer").texture.name;
    if (n == "anim") return widget<Animator>(o, "Animator").get_bool(r.param);
    // Reached by elimination, so r.name must be one that member_step() let through.
    return widget<Animator>(o, "Animator").trigger_count(r.param);  // anim_trigger
}

// A write reflection refused ends the line, naming what was written and why.
void check(bool written, const std::string& why, const std::string& what) {
    // The reason is taken by reference because callers fill it in another argument of the same
    // call. Arguments may be evaluated in any order, so a copy could be made before the reason is
    // there.
    if (!written) invalid(what + " " + why);
}

void write_property(const Ref& r, const Value& v) {
    Object* o = r.object;
    const std::string& n = r.name;
    std::string why;
    // Both names set the object through the same call, although they read differently.
    if (n == "active" || n == "active_self") {
        bool b = false;
        check(detail::scalar<bool>::set(b, v, why), why, "." + n);
        o->set_active(b);
    } else if (n == "position" || n == "local_scale") {
        // The value is converted into a local first. check() throws on a refused value, so the
        // object keeps its old position or scale.
        glm::vec3 p{0.0f};
        check(detail::scalar<glm::vec3>::set(p, v, why), why, "." + n);
        if (n == "position")
            o->set_position(p);
        else
            o->local_scale = p;
    } else if (n == "text") {
        if (auto t = o->get<Text>()) {
            std::string text = t->text();
            check(detail::scalar<std::string>::set(text, v, why), why, ".text");
            // Goes through the setter with a finished string, while Text3D below has its text
            // member written in place.
            t->set_text(text);
        } else
            check(
                detail::scalar<std::string>::set(widget<Text3D>(o, "Text or Text3D").text, v, why),
                why, ".text");
    } else if (n == "value") {
        check(detail::scalar<float>::set(widget<Slider>(o, "Slider").value, v, why), why, ".value");
    } else {
        // The other properties, such as "name", "child_count", "texture" and the animator's, can
        // only be read.
        invalid("." + n + " cannot be set");
    }
}

}  // namespace

// These marks must stay the same as those PathReader::base() accepts: parse_operand() uses this to
// tell a path from a value.
bool starts_path(std::string_view text) {
    return !text.empty() && std::string_view("@/&#").find(text[0]) != std::string_view::npos;
}

Path parse_path(std::string_view text) { return PathReader(text).read(); }

// Goes through the steps from left to right, cur standing for the path so far.
// "@Player:Mover.speeds[2]" becomes an object, its component, a field and then an element. The
// last ref is not settled, so a field stays a field that write() can set.
Ref resolve(const Path& p, Session& s) {
    Ref cur = base(p.steps[0], s);
    for (size_t i = 1; i < p.steps.size(); ++i) {
        const PathStep& st = p.steps[i];
        // An index is handled before cur is settled, because index_step() must still see an array
        // field as a field.
        if (st.kind == PathStep::Kind::index) {
            cur = index_step(cur, p, i, s);
            continue;
        }
        std::string so_far = p.text.substr(0, p.steps[i - 1].end);
        cur = settle(cur, s, so_far);
        if (st.kind == PathStep::Kind::member) {
            // May move i past a step it used as an argument.
            cur = member_step(cur, p, i, s);
            continue;
        }
        // :ClassName
        Object* o = cur.kind == Ref::Kind::object      ? cur.object
                    : cur.kind == Ref::Kind::component ? &cur.component->object()
                                                       : nullptr;
        if (!o) invalid(so_far + " is not an object");
        Component* c = o->component_named(st.name);
        if (!c) absent(so_far + " has no component " + st.name);
        cur = component_ref(c);
    }
    return cur;
}

Object& resolve_object(const Path& p, Session& s) {
    // Settling the end as well lets a path finish in a field that holds an object; if that field
    // is null the error is an absent one.
    Ref r = settle(resolve(p, s), s, p.text);
    if (r.kind == Ref::Kind::object) return *r.object;
    if (r.kind == Ref::Kind::component) return r.component->object();
    invalid(p.text + " is not an object");
}

Component& resolve_component(const Path& p, Session& s) {
    Ref r = settle(resolve(p, s), s, p.text);
    if (r.kind == Ref::Kind::component) return *r.component;
    // An object is not enough here, since nothing says which of its components is meant.
    if (r.kind == Ref::Kind::object)
        invalid(p.text + " is an object; name a component: OBJECT:Class");
    invalid(p.text + " is not a component");
}

Value read(const Ref& r, Session& s) {
    switch (r.kind) {
        case Ref::Kind::value:
            return r.value;
        case Ref::Kind::object:
            return r.object;
        case Ref::Kind::component:
            return r.component;
        case Ref::Kind::field:
            return r.field->get(*r.component);
        case Ref::Kind::element:
            return r.field->get_at(*r.component, r.index);
        case Ref::Kind::property:
            return read_property(r);
        case Ref::Kind::pref: {
            const MemoryProfileStore::Stored* v = s.services.prefs.find(r.name);
            // A missing key reads as null rather than 0 or "", so that presence can be tested;
            // comparisons replace the null later, in test().
            if (!v) return {};
            if (auto i = std::get_if<int32_t>(v)) return int(*i);
            // Anything but an int32_t is taken for a string; std::get would throw if the store
            // held a third type.
            return std::get<std::string>(*v);
        }
        case Ref::Kind::notifications:
            invalid("#notifications reads as .count or [i].title, .body, .time");
        case Ref::Kind::notification:
            invalid("a notification reads as .title, .body or .time");
    }
    return {};
}

void write(const Ref& r, const Value& v, Session&) {
    std::string why;
    // Fields and elements are set through reflection, which converts the value or says why it
    // cannot.
    if (r.kind == Ref::Kind::field)
        return check(r.field->set(*r.component, v, why), why, std::string(r.field->name));
    if (r.kind == Ref::Kind::element)
        return check(r.field->set_at(*r.component, r.index, v, why), why,
                     std::string(r.field->name) + "[" + std::to_string(r.index) + "]");
    if (r.kind == Ref::Kind::property) return write_property(r, v);
    // Profile keys, notifications, and whole objects or components end here: a path can read them
    // or lead through them but not set them.
    invalid(
        "only fields, array elements and .active, .active_self, .position, .local_scale, "
        ".text, .value can be set");
}

}  // namespace sky::scenario
