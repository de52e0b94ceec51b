// Match snapshots: writing the scene, the clock and the generator, and restoring them.
#include "platform/core/snapshot.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/runtime.h"

#ifndef SKYLOOP_BUILD_TAG
// Builds compiled without a tag share this one, so decode's build check lets each read the others'
// saves and only the format version tells their layouts apart.
#define SKYLOOP_BUILD_TAG "dev"
#endif

namespace sky {

namespace snapshot_format {

std::string_view build_tag() { return SKYLOOP_BUILD_TAG; }

// Word by word rather than byte by byte: a byte's round waits on the last one's multiply, and
// a match is some hundred kilobytes. Each round is a one-to-one map of the running value, so a
// change to any one word always changes the sum.
uint64_t checksum(std::string_view bytes) {
    // Odd, so multiplying by it modulo 2^64 can be undone; an even factor would drop the top bits
    // and let different sums meet.
    constexpr uint64_t prime = 1099511628211ull;
    // Puts up to 8 bytes together lowest first, so the sum is the same whatever the machine's byte
    // order. A shorter tail leaves the high bytes zero.
    auto word = [&](size_t at, size_t n) {
        uint64_t w = 0;
        for (size_t k = 0; k < n; ++k) w |= uint64_t(uint8_t(bytes[at + k])) << (8 * k);
        return w;
    };
    uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) h = (h ^ word(i, 8)) * prime;
    // The tail gets its round even when it is empty. A text of 20 bytes gives two full words, one
    // word of the last 4 bytes, then the round for the length.
    h = (h ^ word(i, bytes.size() - i)) * prime;
    // Zero padding turns a tail of "a" and a tail of "a" plus a zero byte into the same word; the
    // length keeps their sums apart.
    return (h ^ uint64_t(bytes.size())) * prime;
}

}  // namespace snapshot_format

namespace {

constexpr std::string_view magic = "SKYM";
// Bits of one saved byte: 3 is a component awoken and started, 1 is one awoken that still waits
// for its start.
constexpr uint8_t flag_awoken = 1, flag_started = 2;
// The numbers go into the save as the byte before each value, so moving a kind to another place
// changes the format. read_item turns down a byte past kind_list.
enum Kind : uint8_t {
    kind_none,
    kind_bool,
    kind_int,
    kind_number,
    kind_string,
    kind_object,
    kind_component,
    kind_list
};

// Appends values to out with nothing between them to tell them apart. The reading side must
// therefore ask for the same widths in the same order.
class Writer {
public:
    std::string out;
    void u8(uint8_t v) { out.push_back(char(v)); }
    void u32(uint32_t v) { le(v, 4); }
    // By way of uint32_t, so -1 becomes four bytes of ff, which Reader::i32 turns back into -1.
    void i32(int32_t v) { le(uint32_t(v), 4); }
    void u64(uint64_t v) { le(v, 8); }
    void i64(int64_t v) { le(uint64_t(v), 8); }
    // Copies the bits instead of rounding through text, so a restored match goes on from exactly
    // the same number.
    void f32(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        u32(b);
    }
    void f64(double d) {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        u64(b);
    }
    // The length goes first, so the text may hold any byte, zero included.
    void str(std::string_view s) {
        u32(uint32_t(s.size()));
        out.append(s);
    }

private:
    // Whole numbers at a time: a snapshot is some hundred thousand of them.
    void le(uint64_t v, int bytes) {
        char b[8];
        for (int i = 0; i < bytes; ++i) b[i] = char(v >> (8 * i));
        out.append(b, size_t(bytes));
    }
};

// Hands out the body's bytes; any read past the end fails and keeps failing.
class Reader {
public:
    // Keeps a view and not a copy: the bytes must outlive the Reader.
    explicit Reader(std::string_view b) : b_(b) {}
    // After a failure each read gives zero or an empty string without moving on, so decode can
    // read a long run of values and test this once at the end.
    bool ok = true;
    size_t left() const { return b_.size() - pos_; }
    uint8_t u8() { return uint8_t(le(1)); }
    uint32_t u32() { return uint32_t(le(4)); }
    int32_t i32() { return int32_t(uint32_t(le(4))); }
    uint64_t u64() { return le(8); }
    int64_t i64() { return int64_t(le(8)); }
    float f32() {
        uint32_t b = u32();
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    double f64() {
        uint64_t b = u64();
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    }
    std::string str() {
        uint32_t n = u32();
        // The length is held against what is left before the string is made, so a damaged length
        // of four billion costs no memory.
        if (!ok || n > left()) return ok = false, "";
        std::string s(b_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // A count of items of at least `min_bytes` each that can still be in the body.
    uint32_t count(size_t min_bytes) {
        // Dividing cannot overflow as n * min_bytes could in a narrow type. With 100 bytes left
        // and items of 9, a count of 11 passes and 12 fails; a failure gives 0, so the caller's
        // resize makes nothing.
        uint32_t n = u32();
        if (ok && n > left() / min_bytes) ok = false;
        return ok ? n : 0;
    }
    bool at_end() const { return pos_ == b_.size(); }

private:
    // A number that does not fit is not read in part: with 3 bytes left, u32 gives 0 and pos_
    // stays where it was.
    uint64_t le(int bytes) {
        if (!ok || size_t(bytes) > left()) return ok = false, 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(b_[pos_ + size_t(i)])) << (8 * i);
        pos_ += size_t(bytes);
        return v;
    }
    std::string_view b_;
    size_t pos_ = 0;
};

// A saved value before its references are resolved.
struct Item {
    // Decides which of the members below count; the others keep their defaults.
    Kind kind = kind_none;
    bool b = false;
    int64_t i = 0;  // int, or the serial of an object or of a component's object
    double d = 0;
    uint32_t index = 0;  // a component's place on its object
    std::string s;
    std::vector<Item> list;
};

// Kept by name, since apply looks the field up in the class by name and not by its place.
struct SavedField {
    std::string name;
    Item value;
};
struct SavedComponent {
    std::string cls;
    uint8_t flags = 0;
    std::vector<SavedField> fields;
};
// serial is what saved references name. origin is negative for an object the scene's builder made,
// otherwise the serial of the object it was copied from. parent is a place in Saved::objects, -1
// for a root.
struct SavedObject {
    int64_t serial = 0, origin = -1;
    int32_t parent = -1;
    std::string name, tag;
    bool active = true;
    glm::vec3 position{0.0f}, scale{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<SavedComponent> components;
};
// All that decode gets out of the bytes, without a pointer into any scene, so a save can be
// checked or described with no scene at hand.
struct Saved {
    snapshot_format::Header header;
    float time_scale = 1, frame_time = 0, unscaled_frame_time = 0;
    int64_t accumulator_us = 0, unscaled_us = 0, frames = 0, fixed_steps = 0;
    uint64_t random_state = 0, random_inc = 0;
    std::vector<int> queued;
    std::string random_fault;
    int64_t next_serial = 0;
    bool starts_pending = false, keeps_save = false;
    std::vector<SavedObject> objects;
    // Each pair is a place in objects and a place among that object's components; the pairs stand
    // in the order of the scene's own component list.
    std::vector<std::pair<uint32_t, uint32_t>> order;
};

constexpr int max_depth = 16;  // lists in lists: reflection makes one level

// depth counts the lists around this value; a field's own value is read at 0.
bool read_item(Reader& r, Item& it, int depth) {
    it.kind = Kind(r.u8());
    switch (it.kind) {
        case kind_none:
            break;
        case kind_bool:
            it.b = r.u8() != 0;
            break;
        case kind_int:
            it.i = r.i64();
            break;
        case kind_number:
            it.d = r.f64();
            break;
        case kind_string:
            it.s = r.str();
            break;
        case kind_object:
            it.i = r.i64();
            break;
        case kind_component:
            it.i = r.i64();
            it.index = r.u32();
            break;
        case kind_list: {
            // Bounds the recursion, whatever the bytes say: 16 lists inside one another are read,
            // the 17th, at depth 16, is refused.
            if (depth >= max_depth) return r.ok = false;
            // The shortest item is a lone kind byte, as written for kind_none.
            uint32_t n = r.count(1);
            it.list.resize(n);
            for (Item& e : it.list)
                if (!read_item(r, e, depth + 1)) return false;
            break;
        }
        default:
            return r.ok = false;
    }
    return r.ok;
}

// Returns an empty string for a whole save and the reason otherwise. Checksum, version and build
// are settled before the rest is read, because the layout that follows is only known to fit when
// they match. After a refusal s may be partly filled.
std::string decode(std::string_view bytes, Saved& s) {
    using namespace snapshot_format;
    if (bytes.size() > max_bytes) return "larger than any match";
    // These 16 bytes are the magic, the version and the checksum; with fewer, the cuts below would
    // run outside the bytes.
    if (bytes.size() < magic.size() + 4 + 8 || bytes.substr(0, magic.size()) != magic)
        return "not a match save";
    std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader tail(bytes.substr(bytes.size() - 8));
    if (tail.u64() != checksum(body)) return "damaged (checksum mismatch)";
    Reader r(body.substr(magic.size()));
    s.header.version = r.u32();
    if (s.header.version != version)
        return "made by format version " + std::to_string(s.header.version) +
               ", this build reads " + std::to_string(version);
    s.header.build = r.str();
    // If the tag itself could not be read, the comparison is skipped and the save is reported as
    // cut short at the end.
    if (r.ok && s.header.build != build_tag())
        return "made by build " + s.header.build + ", this is build " + std::string(build_tag());
    s.header.build_index = r.i32();
    s.header.scene = r.str();
    s.time_scale = r.f32();
    s.frame_time = r.f32();
    s.unscaled_frame_time = r.f32();
    s.accumulator_us = r.i64();
    s.unscaled_us = r.i64();
    s.frames = r.i64();
    s.fixed_steps = r.i64();
    s.random_state = r.u64();
    s.random_inc = r.u64();
    s.queued.resize(r.count(4));
    for (int& q : s.queued) q = r.i32();
    s.random_fault = r.str();
    s.next_serial = r.i64();
    s.starts_pending = r.u8() != 0;
    s.keeps_save = r.u8() != 0;
    // An object without name, tag or components takes 73 bytes, so a floor of 60 lets every true
    // count through and still keeps the resize in proportion to the save.
    s.objects.resize(r.count(60));
    for (size_t i = 0; i < s.objects.size() && r.ok; ++i) {
        SavedObject& o = s.objects[i];
        o.serial = r.i64();
        o.origin = r.i64();
        o.parent = r.i32();
        // A parent stands before its children: object 3 may name -1, 0, 1 or 2. This rules out
        // cycles, and apply and describe_snapshot index by parent without another check.
        if (r.ok && (o.parent < -1 || o.parent >= int32_t(i))) return "damaged (object order)";
        o.name = r.str();
        o.tag = r.str();
        o.active = r.u8() != 0;
        for (int k = 0; k < 3; ++k) o.position[k] = r.f32();
        o.rotation.w = r.f32();
        o.rotation.x = r.f32();
        o.rotation.y = r.f32();
        o.rotation.z = r.f32();
        for (int k = 0; k < 3; ++k) o.scale[k] = r.f32();
        // 9 bytes are the least a component takes: 4 for the length of its class name, 1 for the
        // flags, 4 for the count of fields.
        o.components.resize(r.count(9));
        for (SavedComponent& c : o.components) {
            c.cls = r.str();
            c.flags = r.u8();
            // 5 bytes are the least a field takes: 4 for the length of its name and 1 for the
            // kind.
            c.fields.resize(r.count(5));
            for (SavedField& f : c.fields) {
                f.name = r.str();
                // Leaves the field loop only. The components still to come then read as empty, and
                // the object loop stops on r.ok.
                if (!read_item(r, f.value, 0)) break;
            }
        }
    }
    s.order.resize(r.count(8));
    for (auto& [o, c] : s.order) o = r.u32(), c = r.u32();
    // The one test for all the reads above. It comes before at_end, since a failed read stops
    // short of the end too and would get the wrong reason.
    if (!r.ok) return "damaged (cut short)";
    if (!r.at_end()) return "damaged (bytes after the end)";
    return "";
}

// References print as they are saved: #12 is an object, #12.0 the first component on it.
std::string item_text(const Item& it) {
    switch (it.kind) {
        case kind_none:
            return "none";
        case kind_bool:
            return it.b ? "true" : "false";
        case kind_int:
            return std::to_string(it.i);
        case kind_number:
            return format_number(it.d);
        case kind_string:
            return "\"" + it.s + "\"";
        case kind_object:
            return "#" + std::to_string(it.i);
        case kind_component:
            return "#" + std::to_string(it.i) + "." + std::to_string(it.index);
        case kind_list: {
            std::string t = "[";
            for (size_t i = 0; i < it.list.size(); ++i)
                t += (i ? ", " : "") + item_text(it.list[i]);
            return t + "]";
        }
    }
    return "?";
}

std::string vec_text(const float* v, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += (i ? " " : "") + format_number(v[i]);
    return t;
}

}  // namespace

// The engine's side of snapshots: it reads and writes what objects, scenes and the loop keep
// private.
class SnapshotAccess {
public:
    static std::string take(Runtime& rt);
    static std::string restore(Runtime& rt, std::string_view bytes);

private:
    static void write_value(Writer& w, const Value& v);
    static std::string apply(Scene& s, const Saved& saved);
};

// Tries the types one after another and writes the kind before the value. Addresses mean nothing
// in another run, so an object is written as its serial.
void SnapshotAccess::write_value(Writer& w, const Value& v) {
    if (auto b = v.as<bool>()) return w.u8(kind_bool), w.u8(*b ? 1 : 0);
    if (auto i = v.as<int64_t>()) return w.u8(kind_int), w.i64(*i);
    if (auto d = v.as<double>()) return w.u8(kind_number), w.f64(*d);
    if (auto s = v.as<std::string>()) return w.u8(kind_string), w.str(*s);
    if (auto o = v.as<Object*>()) return w.u8(kind_object), w.i64((*o)->serial_);
    if (auto c = v.as<Component*>()) {
        const Object& owner = (*c)->object();
        // A component has no serial of its own, so its place on its owner stands for it: the
        // second one on object 12 is written as 12 and 1.
        uint32_t at = 0;
        while (at < owner.components_.size() && owner.components_[at].get() != *c) ++at;
        return w.u8(kind_component), w.i64(owner.serial_), w.u32(at);
    }
    if (auto l = v.as<Value::List>()) {
        w.u8(kind_list);
        w.u32(uint32_t(l->size()));
        for (const Value& e : *l) write_value(w, e);
        return;
    }
    w.u8(kind_none);
}

// Returns an empty string when no scene is running, and only reads the runtime. The order and
// widths of these writes are the format: decode reads them back one for one, so a change here
// needs the same change there.
std::string SnapshotAccess::take(Runtime& rt) {
    Scene* scene = rt.scene();
    if (!scene) return "";
    const Time& t = rt.time_;
    const Random& rnd = rt.random_;
    Writer w;
    w.out.append(magic);
    w.u32(snapshot_format::version);
    w.str(snapshot_format::build_tag());
    w.i32(scene->build_index());
    w.str(scene->name());
    w.f32(t.time_scale_);
    w.f32(t.frame_time_);
    w.f32(t.unscaled_frame_time_);
    w.i64(t.accumulator_us_);
    w.i64(t.unscaled_us_);
    w.i64(t.frames_);
    w.i64(t.fixed_steps_);
    w.u64(rnd.state_);
    w.u64(rnd.inc_);
    w.u32(uint32_t(rnd.queued_.size()));
    for (int q : rnd.queued_) w.i32(q);
    w.str(rnd.fault_);
    w.i64(scene->next_serial_);
    w.u8(scene->starts_pending_ ? 1 : 0);
    w.u8(scene->keeps_save ? 1 : 0);

    // The hierarchy depth-first, each object beside its parent's place in the list.
    std::vector<std::pair<const Object*, int32_t>> list;
    // An object enters the list before its children, which gives decode the smaller parent place
    // it insists on. Roots A, with child B, and C give A -1, B 0, C -1. Siblings keep their order,
    // and apply appends them in it.
    std::function<void(const Object&, int32_t)> walk = [&](const Object& o, int32_t parent) {
        const int32_t at = int32_t(list.size());
        list.emplace_back(&o, parent);
        for (const auto& ch : o.children_) walk(*ch, at);
    };
    for (const auto& r : scene->roots_) walk(*r, -1);
    // Only an estimate to spare regrowth; a larger scene still fits.
    w.out.reserve(w.out.size() + list.size() * 160);
    w.u32(uint32_t(list.size()));
    for (const auto& [o, parent] : list) {
        w.i64(o->serial_);
        w.i64(o->origin_);
        w.i32(parent);
        w.str(o->name);
        w.str(o->tag);
        w.u8(o->active_ ? 1 : 0);
        for (int k = 0; k < 3; ++k) w.f32(o->local_position[k]);
        w.f32(o->local_rotation.w);
        w.f32(o->local_rotation.x);
        w.f32(o->local_rotation.y);
        w.f32(o->local_rotation.z);
        for (int k = 0; k < 3; ++k) w.f32(o->local_scale[k]);
        w.u32(uint32_t(o->components_.size()));
        for (const auto& c : o->components_) {
            const ClassInfo& info = c->info();
            // The class name is saved with each component so that apply can tell when the freshly
            // built scene has another class in that place.
            w.str(info.name);
            w.u8(uint8_t((c->awoken_ ? flag_awoken : 0) | (c->started() ? flag_started : 0)));
            w.u32(uint32_t(info.fields.size()));
            for (const auto& f : info.fields) {
                w.str(f->name);
                write_value(w, f->get(*c));
            }
        }
    }
    // Sorted by address, so the loop below finds an owner's place by halving instead of walking
    // the list for each component. The addresses decide the search alone; what is written is the
    // place.
    std::vector<std::pair<const Object*, uint32_t>> index(list.size());
    for (size_t i = 0; i < list.size(); ++i) index[i] = {list[i].first, uint32_t(i)};
    std::sort(index.begin(), index.end());
    w.u32(uint32_t(scene->components_.size()));
    // This order runs across objects and cannot be told from the hierarchy, so it is saved on its
    // own. The lookup relies on each owner being in the list: components_ holds components of the
    // hierarchy only.
    for (const Component* c : scene->components_) {
        const Object& owner = c->object();
        uint32_t at = 0;
        while (at < owner.components_.size() && owner.components_[at].get() != c) ++at;
        auto found = std::lower_bound(index.begin(), index.end(), &owner,
                                      [](const auto& e, const Object* o) { return e.first < o; });
        w.u32(found->second);
        w.u32(at);
    }
    // The sum is worked out before its own 8 bytes are appended, so it covers the magic and
    // everything after it, just what decode sums.
    w.u64(snapshot_format::checksum(w.out));
    // out is a member of w, so a plain return would copy the whole save.
    return std::move(w.out);
}

// Lays the saved state over a scene freshly built and not yet brought to life. Returns why it
// does not fit; the scene is then fit only for unloading.
std::string SnapshotAccess::apply(Scene& s, const Saved& saved) {
    // Nothing in a scene still loading has been awoken: the lists are rebuilt from the save.
    s.components_.clear();
    s.of_class_.clear();
    s.updaters_.clear();
    s.fixed_updaters_.clear();
    ++s.runner_changes_;
    s.referrers_.clear();
    s.text_sleepers_.clear();
    s.unstarted_.clear();
    // Must come before the track calls below, which enter the components afresh in the saved
    // order.
    s.next_order_ = 0;
    // Whatever was found down the old hierarchy is out of date once it is taken apart, and this
    // count is how its finders learn of it.
    ++s.hierarchy_changes_;

    // These plain pointers stay good through take_apart, which moves the owning pointers and not
    // the objects.
    std::unordered_map<int64_t, Object*> built;
    std::function<void(Object&)> collect = [&](Object& o) {
        built[o.serial_] = &o;
        for (auto& ch : o.children_) collect(*ch);
    };
    for (auto& r : s.roots_) collect(*r);
    std::unordered_map<int64_t, Object*> templates;
    std::function<void(Object&)> collect_templates = [&](Object& o) {
        templates[o.serial_] = &o;
        for (auto& ch : o.children_) collect_templates(*ch);
    };
    collect_templates(*s.templates_);

    // Take the hierarchy apart; each saved object then takes its place again.
    std::unordered_map<int64_t, std::unique_ptr<Object>> pool;
    // Empties the tree from the leaves up, so each object ends alone in the pool, without parent
    // or children. Objects the save does not claim stay there and are destroyed when apply
    // returns.
    std::function<void(std::unique_ptr<Object>)> take_apart = [&](std::unique_ptr<Object> o) {
        for (auto& ch : o->children_) take_apart(std::move(ch));
        o->children_.clear();
        o->parent_ = nullptr;
        int64_t serial = o->serial_;
        pool[serial] = std::move(o);
    };
    for (auto& r : s.roots_) take_apart(std::move(r));
    s.roots_.clear();

    std::vector<Object*> placed(saved.objects.size(), nullptr);
    // Templates are not among the saved objects but saved fields may refer to them, so their
    // serials are known from the start.
    std::unordered_map<int64_t, Object*> by_serial = templates;
    for (size_t i = 0; i < saved.objects.size(); ++i) {
        const SavedObject& so = saved.objects[i];
        std::unique_ptr<Object> o;
        if (so.origin < 0) {
            auto it = pool.find(so.serial);
            // An entry with no object left has been claimed already by an earlier saved object
            // with the same serial.
            if (it == pool.end() || !it->second)
                return "object " + so.name + " #" + std::to_string(so.serial) +
                       " is not in the scene";
            o = std::move(it->second);
        } else {
            // A copy is made again from its original, which may be missing from the save: the pool
            // still owns it. Its components are cloned with the fields as built, since saved
            // fields are laid on only after all objects are placed.
            Object* from = nullptr;
            if (auto t = templates.find(so.origin); t != templates.end())
                from = t->second;
            else if (auto b = built.find(so.origin); b != built.end())
                from = b->second;
            // The original must be one the builder made itself; an object that is a copy in its
            // turn is refused.
            if (!from || from->origin_ >= 0)
                return "copy " + so.name + " comes from #" + std::to_string(so.origin) +
                       ", which the scene does not build";
            o = std::make_unique<Object>(s, so.name);
            // Saved references name the copy by this serial, so it replaces the one the new object
            // came with.
            o->serial_ = so.serial;
            o->origin_ = so.origin;
            for (auto& c : from->components_) {
                auto copy = c->clone();
                copy->attach_fresh(*o);
                o->keep(std::move(copy));
            }
        }
        // Also refuses a serial that belongs to a template, which would make a reference
        // ambiguous.
        if (by_serial.count(so.serial)) return "object #" + std::to_string(so.serial) + " twice";
        o->name = so.name;
        o->tag = so.tag;
        o->active_ = so.active;
        // active_ is written directly here, so the count that switches_on() promises is kept by
        // hand.
        if (so.active) ++s.switches_on_;
        // take writes no pending destroys, so marks left from building must not carry over.
        o->destroy_pending_ = false;
        for (auto& c : o->components_) c->hold(Component::held_leaving, false);
        o->local_position = so.position;
        o->local_rotation = so.rotation;
        o->local_scale = so.scale;
        // This and the class check below let the field loop use one k for both the saved and the
        // built components.
        if (o->components_.size() != so.components.size())
            return "object " + so.name + " has " + std::to_string(o->components_.size()) +
                   " components, the save " + std::to_string(so.components.size());
        for (size_t k = 0; k < so.components.size(); ++k)
            if (o->components_[k]->info().name != so.components[k].cls)
                return "object " + so.name + " has a " + o->components_[k]->info().name +
                       " where the save has a " + so.components[k].cls;
        // decode has made sure the parent stands earlier in the list, so it is already placed.
        Object* parent = so.parent < 0 ? nullptr : placed[size_t(so.parent)];
        o->parent_ = parent;
        // Noted before the owning pointer is moved into the tree; the object itself stays put.
        placed[i] = o.get();
        by_serial[so.serial] = o.get();
        (parent ? parent->children_ : s.roots_).push_back(std::move(o));
    }

    // Turns a saved item into a live value and returns the reason if it cannot. It runs once every
    // object is placed, so a reference may point to an object later in the list.
    std::function<std::string(const Item&, Value&)> resolve = [&](const Item& it,
                                                                  Value& v) -> std::string {
        switch (it.kind) {
            case kind_none:
                v = Value();
                break;
            case kind_bool:
                v = it.b;
                break;
            case kind_int:
                v = it.i;
                break;
            case kind_number:
                v = it.d;
                break;
            case kind_string:
                v = it.s;
                break;
            case kind_object:
            case kind_component: {
                auto o = by_serial.find(it.i);
                if (o == by_serial.end())
                    return "a reference to #" + std::to_string(it.i) + ", which is gone";
                if (it.kind == kind_object) {
                    v = o->second;
                    break;
                }
                if (it.index >= o->second->components_.size())
                    return "a reference to a component the object lacks";
                v = o->second->components_[it.index].get();
                break;
            }
            case kind_list: {
                Value::List l(it.list.size());
                for (size_t i = 0; i < l.size(); ++i)
                    if (auto why = resolve(it.list[i], l[i]); !why.empty()) return why;
                v = std::move(l);
                break;
            }
        }
        return std::string();
    };
    for (size_t i = 0; i < saved.objects.size(); ++i) {
        const SavedObject& so = saved.objects[i];
        for (size_t k = 0; k < so.components.size(); ++k) {
            Component& c = *placed[i]->components_[k];
            const ClassInfo& info = c.info();
            const SavedComponent& sc = so.components[k];
            // The count catches a field the save lacks, the lookup by name below one the class
            // lacks.
            if (sc.fields.size() != info.fields.size())
                return info.name + " has " + std::to_string(info.fields.size()) +
                       " fields, the save " + std::to_string(sc.fields.size());
            for (const SavedField& sf : sc.fields) {
                const Field* f = info.field(sf.name);
                if (!f) return info.name + " has no field " + sf.name;
                Value v;
                std::string why = resolve(sf.value, v);
                // An empty reason means success here, so a set that fails without giving one gets
                // a word of its own.
                if (why.empty() && !f->set(c, v, why) && why.empty()) why = "refused";
                if (!why.empty()) return so.name + " " + info.name + "." + sf.name + ": " + why;
            }
            // Both marks go in for every component before the pass that brings them to life, which
            // reads them.
            c.awoken_ = (sc.flags & flag_awoken) != 0;
            c.hold(Component::held_unstarted, (sc.flags & flag_started) == 0);
            c.tracked_ = true;
        }
    }

    size_t total = 0;
    for (Object* o : placed) total += o->components_.size();
    // Equal counts, places in range and no pair twice together mean that each component is tracked
    // exactly once.
    if (saved.order.size() != total) return "damaged (component order)";
    std::vector<bool> seen(total);
    std::vector<size_t> first(placed.size());
    // first[i] is the number of components on the objects before i, which gives each pair its own
    // slot in seen. Objects with 2, 0 and 3 components start at 0, 2 and 2, so pair (2, 1) is slot
    // 3.
    for (size_t i = 0, n = 0; i < placed.size(); n += placed[i]->components_.size(), ++i)
        first[i] = n;
    for (auto [oi, ci] : saved.order) {
        if (oi >= placed.size() || ci >= placed[oi]->components_.size() || seen[first[oi] + ci])
            return "damaged (component order)";
        seen[first[oi] + ci] = true;
        s.track(placed[oi]->components_[ci].get());
    }
    // Bring to life without the engine calls: the saved state already is what they made of it.
    for (Component* c : s.components_) {
        // Keeps the rule that an awoken component is live exactly when its object is active in the
        // hierarchy. It needs the whole tree, as a parent switched off counts too.
        s.set_live(*c, c->awoken_ && c->object().active_in_hierarchy());
        if (saved.starts_pending && c->live_ && !c->started()) s.await_start(c);
    }
    s.loading_ = false;
    s.starts_pending_ = saved.starts_pending;
    // Replaces whatever building reached, so objects made from now on go on from the saved serial.
    s.next_serial_ = saved.next_serial;
    s.keeps_save = saved.keeps_save;
    return "";
}

// Decodes, builds the scene anew, lays the save over it and only then touches the clock and hands
// the scene over. Up to that point a refusal leaves the running scene in place.
std::string SnapshotAccess::restore(Runtime& rt, std::string_view bytes) {
    Saved saved;
    if (auto why = decode(bytes, saved); !why.empty()) return why;
    const SceneRegistry& reg = rt.registry();
    // A negative index marks a scene loaded by name only. For the others the name is compared as
    // well, since an index may belong to another scene.
    const SceneRegistry::Entry* e = saved.header.build_index >= 0
                                        ? reg.find(saved.header.build_index)
                                        : reg.find(saved.header.scene);
    if (!e || e->name != saved.header.scene)
        return "no scene \"" + saved.header.scene + "\" in this build";
    // Builders may draw from the generator: a refused save leaves it as it was.
    Random before = rt.random_;
    auto next = std::make_unique<Scene>(rt, e->name, e->build_index);
    std::string why;
    if (!e->build(*next, why))
        why = "scene refused: " + why;
    else
        why = apply(*next, saved);
    if (!why.empty()) {
        // The scene goes before the generator is put back, so draws made while it is torn down are
        // undone too.
        next.reset();
        rt.random_ = before;
        return why;
    }
    // Set after the build, so that nothing the builder did to the clock or the generator survives.
    Time& t = rt.time_;
    t.time_scale_ = saved.time_scale;
    t.frame_time_ = saved.frame_time;
    t.unscaled_frame_time_ = saved.unscaled_frame_time;
    t.accumulator_us_ = saved.accumulator_us;
    t.unscaled_us_ = saved.unscaled_us;
    t.frames_ = saved.frames;
    t.fixed_steps_ = saved.fixed_steps;
    // Not part of the save: a restored match goes on from between fixed steps.
    t.in_fixed_step_ = false;
    Random& r = rt.random_;
    r.state_ = saved.random_state;
    r.inc_ = saved.random_inc;
    r.queued_.assign(saved.queued.begin(), saved.queued.end());
    r.fault_ = saved.random_fault;
    // Comes last, when the clock and the generator already hold the saved state the scene belongs
    // to.
    rt.adopt(std::move(next));
    return "";
}

namespace snapshot_format {

// Decodes the whole save and not just its start, so a header is given only for one that passes
// every check of decode; otherwise out is reset.
bool read_header(std::string_view bytes, Header& out, std::string& why) {
    Saved s;
    why = decode(bytes, s);
    out = why.empty() ? s.header : Header{};
    return why.empty();
}

}  // namespace snapshot_format

std::string take_snapshot(Runtime& rt) { return SnapshotAccess::take(rt); }
// True when the match was restored; why is then empty, and otherwise holds the reason.
bool restore_snapshot(Runtime& rt, std::string_view bytes, std::string& why) {
    why = SnapshotAccess::restore(rt, bytes);
    return why.empty();
}

// Writes the save out as lines of text, one for each object, component and field, so two saves can
// be compared as text. It needs no runtime; on failure out is empty and why holds the reason.
bool describe_snapshot(std::string_view bytes, std::string& out, std::string& why) {
    Saved s;
    out.clear();
    why = decode(bytes, s);
    if (!why.empty()) return false;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    line("scene " + s.header.scene + " (" + std::to_string(s.header.build_index) + ")");
    line("time scale " + format_number(s.time_scale) + " frame " + format_number(s.frame_time) +
         " unscaled " + format_number(s.unscaled_frame_time) + " accumulator " +
         std::to_string(s.accumulator_us) + " us, " + std::to_string(s.unscaled_us) + " us, " +
         std::to_string(s.frames) + " frames, " + std::to_string(s.fixed_steps) + " fixed steps");
    std::string queued;
    for (int q : s.queued) queued += " " + std::to_string(q);
    line("random " + std::to_string(s.random_state) + " " + std::to_string(s.random_inc) +
         " queued" + queued + " fault \"" + s.random_fault + "\"");
    line("next serial " + std::to_string(s.next_serial) + (s.starts_pending ? " starts" : "") +
         (s.keeps_save ? " keeps save" : ""));
    // Full paths by place in the list. The parent's is ready when a child needs it, because
    // parents come first: B under A becomes "/A/B".
    std::vector<std::string> path(s.objects.size());
    for (size_t i = 0; i < s.objects.size(); ++i) {
        const SavedObject& o = s.objects[i];
        path[i] = (o.parent < 0 ? "" : path[size_t(o.parent)]) + "/" + o.name;
        const float rot[4] = {o.rotation.w, o.rotation.x, o.rotation.y, o.rotation.z};
        line(path[i] + " #" + std::to_string(o.serial) +
             (o.origin >= 0 ? " from #" + std::to_string(o.origin) : "") +
             (o.tag.empty() ? "" : " tag " + o.tag) + (o.active ? " on" : " off") + " at " +
             vec_text(&o.position.x, 3) + " turn " + vec_text(rot, 4) + " scale " +
             vec_text(&o.scale.x, 3));
        for (const SavedComponent& c : o.components) {
            line(path[i] + " " + c.cls + ((c.flags & flag_started) ? " started" : ""));
            for (const SavedField& f : c.fields)
                line(path[i] + " " + c.cls + "." + f.name + " = " + item_text(f.value));
        }
    }
    // Pairs as saved: 2.1 is the second component of the third object listed.
    std::string order;
    for (auto [o, c] : s.order) order += " " + std::to_string(o) + "." + std::to_string(c);
    line("order" + order);
    return true;
}

}  // namespace sky
