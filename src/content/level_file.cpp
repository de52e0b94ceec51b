// Level files: the reader, which treats a file as untrusted, and the checks a board must pass.
#include "content/level_file.h"

#include "match/board.h"
#include "match/main.h"  // tornado.h reflects a main*: the class must be complete
#include "match/tornado.h"
#include "platform/core/value.h"
#include "platform/services/files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>

namespace sky {
namespace {

using json = nlohmann::json;

// A level file is small; anything bigger is not one of ours and is refused before parsing.
constexpr std::size_t max_file_bytes = 1 << 20;
constexpr int min_tiles = 8;  // below this a lap is over in two rolls
// Caps the tiles, owners and levels lists while they are read; check_board_shape tests the tile
// count again, because check_level also takes a LevelData that did not come through the reader.
constexpr int max_tiles = 256;
constexpr int min_hod = 10;  // the lessons move on once ten scripted rolls are used
constexpr int max_hod = 1000;

// Messages start with the file's path; a level that carries no file name is called "level"
// instead.
std::string prefix(const std::string& file) { return file.empty() ? "level" : file; }

// Keys and other text taken from the file go into messages printable and short.
std::string printable(const std::string& text) {
    std::string out;
    // Works byte by byte, whether char is signed or not: a byte above 0x7f is either negative or
    // too large and becomes a question mark, so a two-byte UTF-8 letter shows as two of them.
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 40) out += "...";
    return out;
}

// Names the type found, for the "expected, found" messages. The parser stores 3.0 and 1e3 as
// floats, so they are called a fraction even though their value is whole; signed and unsigned
// integers both fall to the default.
std::string kind_of(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
            return "a fraction";
        default:
            return "a number";
    }
}

std::string indexed(const std::string& field, std::size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// Finds the byte at which a text stops being JSON; only called once the parse has failed.
class FaultFinder final : public nlohmann::json_sax<json> {
public:
    // Stays 0 unless parse_error is called; where_json_breaks takes 0 as the start of the text.
    std::size_t position = 0;
    // Each value handler ignores what it gets and returns true, which tells the parser to go on;
    // false would end the parse before it reached the fault.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string&,
                     const nlohmann::detail::exception&) override {
        position = at;
        return false;
    }
};

std::string where_json_breaks(const std::string& text) {
    FaultFinder finder;
    json::sax_parse(text, &finder);
    // The parser counts the byte it stopped at from 1.
    const std::size_t end = std::min(text.size(), finder.position > 0 ? finder.position - 1 : 0);
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count bytes, so a letter that takes two bytes in UTF-8 moves the column by
            // two.
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The level number a file name carries: "level_07.json" gives 7, anything else -1.
int number_in_name(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string head = "level_", tail = ".json";
    // The length test comes first: it demands at least one character between head and tail, and it
    // keeps the subtraction in the last comparison from wrapping on a short name.
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return -1;
    }
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // Three digits at most keep stoi far from overflow. Leading zeros are fine, so
    // "level_007.json" gives 7, while "level_1000.json" and "level_x.json" give -1 and count as
    // files without a number.
    if (digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(digits);
}

// Reads the fields of one object with one message for the first fault.
class Reader {
public:
    // The file's name is copied, but the error is a reference to the caller's string, which has to
    // outlive the Reader.
    Reader(const std::string& file, std::string& error) : file_(prefix(file)), error_(error) {}

    // Returns false so that a caller can report and leave in one statement. Each call overwrites
    // the message, so the first fault is the one kept only while callers stop at once. A typical
    // text is "level_03.json: kolvo: missing".
    bool fail(const std::string& field, const std::string& fault) {
        error_ = file_ + ": " + field + ": " + fault;
        return false;
    }

    // nullptr (and, when required, a fault) if the object lacks `key`.
    const json* member(const json& object, const std::string& key, bool required,
                       const std::string& field) {
        // The pointer returned leads into the parsed document and is good only while that document
        // lives unchanged. For an optional key that is absent the result is nullptr with no
        // message written, so the caller has to know which case it asked for.
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) fail(field, "missing");
            return nullptr;
        }
        return &*it;
    }

    // Accepts integers that fit an int and leaves `out` untouched on a fault. A number written
    // with a point or an exponent is refused, even 3.0.
    bool whole(const json& v, const std::string& field, int& out) {
        // Unsigned values go first because is_number_integer is true for them as well, and reading
        // 18446744073709551615 as a signed 64-bit number would turn it into -1 and let it pass the
        // range test below.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<int>::max()}) {
                return fail(field, "out of range");
            }
            out = static_cast<int>(v.get<std::uint64_t>());
            return true;
        }
        if (!v.is_number_integer())
            return fail(field, "a whole number expected, found " + kind_of(v));
        const std::int64_t i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            return fail(field, "out of range");
        }
        out = static_cast<int>(i);
        return true;
    }

    // Takes whole numbers as well as fractions. The range is tested on the double, before the
    // cast, because converting a value beyond float's range, such as 1e39, is undefined.
    bool real(const json& v, const std::string& field, float& out) {
        if (!v.is_number()) return fail(field, "a number expected, found " + kind_of(v));
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            return fail(field, "out of range");
        }
        out = static_cast<float>(d);
        return true;
    }

    // Only the JSON literals true and false pass; 0 and 1 are refused. The type is tested before
    // get, which would throw on a mismatch, and the same holds for text below.
    bool flag(const json& v, const std::string& field, bool& out) {
        if (!v.is_boolean()) return fail(field, "true or false expected, found " + kind_of(v));
        out = v.get<bool>();
        return true;
    }

    bool text(const json& v, const std::string& field, std::string& out) {
        if (!v.is_string()) return fail(field, "a string expected, found " + kind_of(v));
        out = v.get<std::string>();
        return true;
    }

    // Tests type and length before anything is stored, with both bounds inclusive. Equal bounds
    // mean an exact length and get a message of their own: two entries where four belong read "2
    // entries, 4 expected".
    bool list(const json& v, const std::string& field, std::size_t lo, std::size_t hi) {
        if (!v.is_array()) return fail(field, "an array expected, found " + kind_of(v));
        if (lo == hi && v.size() != lo) {
            return fail(field,
                        std::to_string(v.size()) + " entries, " + std::to_string(lo) + " expected");
        }
        if (v.size() < lo) {
            return fail(field, std::to_string(v.size()) + " entries, at least " +
                                   std::to_string(lo) + " needed");
        }
        if (v.size() > hi) {
            return fail(field, std::to_string(v.size()) + " entries, at most " +
                                   std::to_string(hi) + " allowed");
        }
        return true;
    }

    // Reads a list of varying length, handing each entry to the member function `read_one` under a
    // name such as "tiles[3]", so a fault points at its entry. After a fault `out` holds the
    // entries read so far and defaults for the rest.
    template <class T, class Each>
    bool each(const json& v, const std::string& field, std::size_t lo, std::size_t hi,
              std::vector<T>& out, Each read_one) {
        if (!list(v, field, lo, hi)) return false;
        // Sized only after list has accepted the length, so the cap also bounds this allocation.
        out.assign(v.size(), T{});
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!(this->*read_one)(v[i], indexed(field, i), out[i])) return false;
        }
        return true;
    }

    // The same for an array whose length is part of its type: the list must have exactly N
    // entries. On a fault the entries before it have already been overwritten.
    template <class T, std::size_t N, class Each>
    bool fixed(const json& v, const std::string& field, std::array<T, N>& out, Each read_one) {
        if (!list(v, field, N, N)) return false;
        for (std::size_t i = 0; i < N; ++i) {
            if (!(this->*read_one)(v[i], indexed(field, i), out[i])) return false;
        }
        return true;
    }

    bool position(const json& v, const std::string& field, glm::vec3& out) {
        // Read into a temporary first, so `out` changes only when all three numbers are good. A
        // bad y of tile 3 is reported as "tiles[3][1]".
        std::array<float, 3> xyz{};
        if (!fixed(v, field, xyz, &Reader::real)) return false;
        out = {xyz[0], xyz[1], xyz[2]};
        return true;
    }

    bool pawn(const json& v, const std::string& field, PawnStart& out) {
        if (!v.is_object()) return fail(field, "an object expected, found " + kind_of(v));
        // One table of keys and destinations serves both the reading and the search for unknown
        // keys, so a field added here is at once required and allowed.
        const std::pair<const char*, int*> parts[] = {{"tile", &out.tile},
                                                      {"number", &out.number},
                                                      {"number_moment", &out.number_moment},
                                                      {"krug", &out.krug},
                                                      {"krug_moment", &out.krug_moment}};
        for (const auto& [key, target] : parts) {
            const std::string sub = field + "." + key;
            const json* m = member(v, key, true, sub);
            if (!m || !whole(*m, sub, *target)) return false;
        }
        // Runs after the reading, so a misspelled key is reported as the missing field it should
        // have been, not as an unknown one.
        for (const auto& item : v.items()) {
            const std::string& key = item.key();
            if (std::none_of(std::begin(parts), std::end(parts),
                             [&](const auto& p) { return key == p.first; })) {
                return fail(field + "." + printable(key), "unknown field");
            }
        }
        return true;
    }

private:
    std::string file_;
    std::string& error_;
};

// The top-level fields in the order the format lists them; `true` marks the required ones.
const std::pair<const char*, bool> top_fields[] = {
    {"theme", true},   {"lossons", false}, {"id_LVL", false}, {"tiles", true},
    {"owners", false}, {"levels", false},  {"id_pers", true}, {"opponent_ids", true},
    {"who_go", true},  {"money", true},    {"hp", true},      {"damage", true},
    {"armour", true},  {"pawns", true},    {"_speed", true},  {"_speed_rotate", true},
    {"kolvo", true},   {"step", true},     {"hod", false},    {"boosts", false}};

// Turns the document into LevelData, checking types, list lengths and number sizes; whether the
// values make sense together is left to check_level. It stops at the first fault, with `out`
// partly filled.
bool read_fields(const json& doc, LevelData& out, Reader& r) {
    if (!doc.is_object())
        return r.fail("the file", "one JSON object expected, found " + kind_of(doc));
    // Unknown names are refused before any field is read. Otherwise a misspelled optional field
    // would go unnoticed and its default would be used.
    for (const auto& item : doc.items()) {
        const std::string& key = item.key();
        if (std::none_of(std::begin(top_fields), std::end(top_fields),
                         [&](const auto& f) { return key == f.first; })) {
            return r.fail(printable(key), "unknown field");
        }
    }
    auto get = [&](const char* key, bool required) { return r.member(doc, key, required, key); };

    const json* m = get("theme", true);
    if (!m || !r.text(*m, "theme", out.theme)) return false;

    // The pattern for optional fields: when absent, the && stops and the default stays; when
    // present, it has to read well. The flag is read this early because it decides below whether
    // hod and boosts are required.
    if ((m = get("lossons", false)) && !r.flag(*m, "lossons", out.lossons)) return false;

    // The file name carries a level's number; a file named otherwise (the lessons) says it.
    const int named = number_in_name(out.file);
    // Required only when the name gives no number. "level_07.json" without the field gets 7, with
    // 7 it passes, and with 8 it is refused.
    if ((m = get("id_LVL", named < 0))) {
        if (!r.whole(*m, "id_LVL", out.id_LVL)) return false;
        if (named >= 0 && out.id_LVL != named) {
            return r.fail("id_LVL", std::to_string(out.id_LVL) + " in the file of level " +
                                        std::to_string(named));
        }
    } else if (named >= 0) {
        out.id_LVL = named;
    } else {
        // Reached when neither the name nor the file gives a number; get has already written the
        // "missing" message, so there is nothing to add.
        return false;
    }

    if (!(m = get("tiles", true))) return false;
    // The lower bound is 0 here because check_board_shape refuses a board that is too short, with
    // a message that speaks of tiles.
    if (!r.each(*m, "tiles", 0, max_tiles, out.tiles, &Reader::position)) return false;

    if ((m = get("owners", false)) &&
        !r.each(*m, "owners", 0, max_tiles, out.owners, &Reader::whole))
        return false;
    if ((m = get("levels", false)) &&
        !r.each(*m, "levels", 0, max_tiles, out.levels, &Reader::whole))
        return false;

    if (!(m = get("id_pers", true)) || !r.whole(*m, "id_pers", out.id_pers)) return false;
    if (!(m = get("opponent_ids", true)) ||
        !r.fixed(*m, "opponent_ids", out.opponent_ids, &Reader::whole))
        return false;
    if (!(m = get("who_go", true)) || !r.whole(*m, "who_go", out.who_go)) return false;

    // Of the four amounts per player, money and damage must be whole, while hp and armour may be
    // fractions.
    if (!(m = get("money", true)) || !r.fixed(*m, "money", out.money, &Reader::whole)) return false;
    if (!(m = get("hp", true)) || !r.fixed(*m, "hp", out.hp, &Reader::real)) return false;
    if (!(m = get("damage", true)) || !r.fixed(*m, "damage", out.damage, &Reader::whole))
        return false;
    if (!(m = get("armour", true)) || !r.fixed(*m, "armour", out.armour, &Reader::real))
        return false;
    if (!(m = get("pawns", true)) || !r.fixed(*m, "pawns", out.pawns, &Reader::pawn)) return false;

    if (!(m = get("_speed", true)) || !r.real(*m, "_speed", out.speed)) return false;
    if (!(m = get("_speed_rotate", true)) || !r.real(*m, "_speed_rotate", out.speed_rotate))
        return false;
    if (!(m = get("kolvo", true)) || !r.whole(*m, "kolvo", out.kolvo)) return false;
    if (!(m = get("step", true)) || !r.whole(*m, "step", out.step)) return false;

    // The tutorial's script and boosts; check_level refuses them anywhere else.
    if ((m = get("hod", out.lossons))) {
        // A hod list in an ordinary level is still read, so a wrong type is reported as such
        // before check_lessons gets to refuse it.
        if (!r.each(*m, "hod", 0, max_hod, out.hod, &Reader::whole)) return false;
    } else if (out.lossons) {
        return false;
    }
    if ((m = get("boosts", out.lossons))) {
        if (!r.fixed(*m, "boosts", out.boosts, &Reader::whole)) return false;
    } else if (out.lossons) {
        return false;
    }
    return true;
}

// --- the checks, one per group of fields ----------------------------------------------------

// What a real board may hold: far wider than the shipped boards and the difficulty table reach,
// and narrow enough that a match keeps its arithmetic in range and comes to an end.
struct Range {
    // Both bounds belong to the range.
    double lo, hi;
    const char* what;  // "coins run", "damage runs": the message's noun and verb
    const char* unit = "";
    // Compared in the value's own type, so a float field may sit on a bound; false for NaN.
    template <class T>
    bool holds(T v) const {
        // A float read from 0.01 is slightly below the double 0.01 and would fail against it, but
        // it equals the bound once that is cast to float. With an int the cast would cut off a
        // fractional bound, so the ranges from 0.5 and 0.01 are used on floats only.
        return v >= static_cast<T>(lo) && v <= static_cast<T>(hi);
    }
};
constexpr Range coordinate_range{-100, 100, "positions run"};  // the ground spans 400 units
// Completes a message such as "7.5 units from tile 3, neighbours are 0.5 to 5 apart".
constexpr Range gap_range{0.5, 5, "neighbours are", " apart"};
constexpr Range money_range{0, 100000, "coins run"};
constexpr Range hp_range{1, 10000, "hit points run"};
constexpr Range damage_range{0, 1000, "damage runs"};
constexpr Range armour_range{0, 1000, "armour runs"};
constexpr Range lap_range{0, 1000, "laps run"};
constexpr Range speed_range{0.01, 1, "walking runs", " units per step"};
constexpr Range spin_range{-360, 360, "spin runs", " degrees per step"};
constexpr Range boost_range{0, 99, "boost stocks run"};

// The tutorial's lessons hold the turn twice: the third until the human has captured or
// upgraded twice, the sixth until the boosts have ended the opponents (one tornado at most,
// since its cooldown counts hand-overs and none can happen then).

// "<value>, coins run 0 to 100000": a value outside its range, and the range.
std::string outside(const Range& range, const std::string& value) {
    return value + ", " + range.what + " " + format_number(range.lo) + " to " +
           format_number(range.hi) + range.unit;
}

// True when the value is in range; otherwise writes the fault and gives fail's false, so calls can
// be chained with ||. `before` is put in front of the value, as "x " is for a coordinate.
template <class T>
bool in_range(Reader& r, const std::string& field, T v, const Range& range,
              const std::string& before = "") {
    return range.holds(v) || r.fail(field, outside(range, before + format_number(v)));
}

// The tutorial must carry exactly its own build index, while any other level may have 0 up to and
// including level_count. The theme is compared letter for letter, and a fault lists the known
// ones.
bool check_identity(const LevelData& level, Reader& r) {
    if (std::find(level_themes.begin(), level_themes.end(), level.theme) == level_themes.end()) {
        std::string known;
        for (auto t : level_themes) known += (known.empty() ? "" : ", ") + std::string(t);
        return r.fail("theme", "not one of " + known);
    }
    if (level.lossons && level.id_LVL != lessons_build_index) {
        return r.fail("id_LVL", std::to_string(level.id_LVL) + ", the tutorial's build index is " +
                                    std::to_string(lessons_build_index));
    }
    if (!level.lossons && (level.id_LVL < 0 || level.id_LVL > level_count)) {
        return r.fail("id_LVL", std::to_string(level.id_LVL) + ", build indices run 0 to " +
                                    std::to_string(level_count));
    }
    return true;
}

// Runs before the other checks that use the tile count: they index tiles and count up to n - 1,
// which needs the minimum established here.
bool check_board_shape(const LevelData& level, Reader& r) {
    const int n = static_cast<int>(level.tiles.size());
    if (n < min_tiles) {
        return r.fail("tiles", std::to_string(n) + " tiles, at least " + std::to_string(min_tiles) +
                                   " needed");
    }
    if (n > max_tiles) {
        return r.fail("tiles", std::to_string(n) + " tiles, at most " + std::to_string(max_tiles) +
                                   " allowed");
    }
    for (int i = 0; i < n; ++i) {
        const glm::vec3 p = level.tiles[i];
        const std::pair<const char*, float> axes[] = {{"x ", p.x}, {"y ", p.y}, {"z ", p.z}};
        for (const auto& [axis, v] : axes) {
            if (!in_range(r, indexed("tiles", i), v, coordinate_range, axis)) return false;
        }
    }
    // Walking time grows with the gaps; the closing pair (last tile to tile 0) counts too.
    for (int i = 0; i < n; ++i) {
        // The remainder closes the lap: on 8 tiles, tile 7 is followed by tile 0, and a bad
        // closing gap is reported at tiles[0], measured from tile 7.
        const int next = (i + 1) % n;
        const float gap = glm::distance(level.tiles[i], level.tiles[next]);
        if (!gap_range.holds(gap)) {
            // Rounded to hundredths for the message alone, so 5.126 is shown as 5.13; the test
            // above used the full distance.
            const std::string apart = format_number(std::round(gap * 100) / 100) +
                                      " units from tile " + std::to_string(i);
            return r.fail(indexed("tiles", next), outside(gap_range, apart));
        }
    }
    return true;
}

// Per-tile starting state: absent means every tile free at level 0.
bool check_tile_state(const LevelData& level, Reader& r) {
    const std::size_t n = level.tiles.size();
    // Pointers to the two lists let one loop check both without copying them.
    for (const auto& [field, values] :
         {std::pair{"owners", &level.owners}, std::pair{"levels", &level.levels}}) {
        // An empty list counts as absent, so writing [] means the same as leaving the field out.
        // Any other length must match the tiles, which is what lets the loops below use one index
        // for owners and levels.
        if (!values->empty() && values->size() != n) {
            return r.fail(field, std::to_string(values->size()) + " entries for " +
                                     std::to_string(n) + " tiles");
        }
    }
    for (std::size_t i = 0; i < level.owners.size(); ++i) {
        if (level.owners[i] < 0 || level.owners[i] > 4) {
            return r.fail(indexed("owners", i),
                          std::to_string(level.owners[i]) + ", owner codes run 0 (free) to 4");
        }
    }
    for (std::size_t i = 0; i < level.levels.size(); ++i) {
        const int v = level.levels[i];
        if (v < 0 || v > 3) {
            return r.fail(indexed("levels", i), std::to_string(v) + ", levels run 0 to 3");
        }
        // A raised tile needs an owner. The test for an empty owners list has to stand first, as
        // without the list there is no owners[i] to read.
        if (v > 0 && (level.owners.empty() || level.owners[i] == 0)) {
            return r.fail(indexed("levels", i), "level " + std::to_string(v) + " on a free tile");
        }
    }
    return true;
}

// The human and the three opponents share the player indices 0 to 3, each once.
bool check_players(const LevelData& level, Reader& r) {
    if (level.id_pers < 0 || level.id_pers > 3) {
        return r.fail("id_pers", std::to_string(level.id_pers) + ", player indices run 0 to 3");
    }
    std::array<int, 4> ids{level.id_pers, level.opponent_ids[0], level.opponent_ids[1],
                           level.opponent_ids[2]};
    // Sorted, the four indices must read 0, 1, 2, 3, which rules out repeats and strangers in one
    // comparison. A human 2 with opponents 0, 3, 1 passes; with 0, 0, 3 the sorted list is 0, 0,
    // 2, 3 and fails. check_lessons later uses these indices on the per-player arrays without
    // testing them again.
    std::sort(ids.begin(), ids.end());
    if (ids != std::array<int, 4>{0, 1, 2, 3}) {
        return r.fail("opponent_ids", "with id_pers they must give each of 0 to 3 once");
    }
    if (level.who_go < 0 || level.who_go > 3) {
        return r.fail("who_go", std::to_string(level.who_go) + ", player indices run 0 to 3");
    }
    return true;
}

bool check_strength(const LevelData& level, Reader& r) {
    for (std::size_t p = 0; p < 4; ++p) {
        // Goes player by player, and the || chain stops at the first amount out of range. Hit
        // points start at 1; the other three may be 0.
        if (!in_range(r, indexed("money", p), level.money[p], money_range) ||
            !in_range(r, indexed("hp", p), level.hp[p], hp_range) ||
            !in_range(r, indexed("damage", p), level.damage[p], damage_range) ||
            !in_range(r, indexed("armour", p), level.armour[p], armour_range)) {
            return false;
        }
    }
    return true;
}

// A standing pawn's walk is finished: reached tile and lap equal the destination's.
bool check_pawns(const LevelData& level, Reader& r) {
    const int n = static_cast<int>(level.tiles.size());
    for (std::size_t p = 0; p < 4; ++p) {
        const PawnStart& s = level.pawns[p];
        const std::string field = indexed("pawns", p);
        // The tile is tested against the board first; number and number_moment then only have to
        // equal it to be in range too. A pawn on tile 5 with number 6 would be one still walking,
        // and is refused.
        if (s.tile < 0 || s.tile >= n) {
            return r.fail(field + ".tile", std::to_string(s.tile) + ", the board has tiles 0 to " +
                                               std::to_string(n - 1));
        }
        if (s.number != s.tile) {
            return r.fail(field + ".number", std::to_string(s.number) + " for a pawn on tile " +
                                                 std::to_string(s.tile));
        }
        if (s.number_moment != s.tile) {
            return r.fail(
                field + ".number_moment",
                std::to_string(s.number_moment) + " for a pawn on tile " + std::to_string(s.tile));
        }
        if (!in_range(r, field + ".krug", s.krug, lap_range)) return false;
        // The lap range is tested on krug alone, since equality carries it over to krug_moment.
        if (s.krug_moment != s.krug) {
            return r.fail(field + ".krug_moment",
                          std::to_string(s.krug_moment) + " with krug " + std::to_string(s.krug));
        }
    }
    return true;
}

bool check_pacing(const LevelData& level, Reader& r) {
    const int n = static_cast<int>(level.tiles.size());
    if (!in_range(r, "_speed", level.speed, speed_range) ||
        !in_range(r, "_speed_rotate", level.speed_rotate, spin_range)) {
        return false;
    }
    // Tile 0 is left out, so a board of 8 tiles allows 1 to 7.
    if (level.kolvo < 1 || level.kolvo > n - 1) {
        return r.fail("kolvo", std::to_string(level.kolvo) + ", chests go on tiles 1 to " +
                                   std::to_string(n - 1));
    }
    if (level.step != 0 && level.step != 4) {
        return r.fail("step",
                      std::to_string(level.step) +
                          ", only 0 (no chest) or 4 (one chest at the start) mean anything");
    }
    return true;
}

// The scripted rolls and boost stocks belong to the tutorial, whose lessons must be passable.
bool check_lessons(const LevelData& level, Reader& r) {
    // An ordinary level ends here: it may have no scripted rolls, and its boost stocks must all be
    // zero. Everything below concerns the tutorial alone.
    if (!level.lossons) {
        if (!level.hod.empty()) return r.fail("hod", "scripted rolls belong to the tutorial only");
        if (level.boosts != std::array<int, 3>{}) {
            return r.fail("boosts", "boost stocks belong to the tutorial only");
        }
        return true;
    }
    if (static_cast<int>(level.hod.size()) < min_hod) {
        return r.fail("hod", std::to_string(level.hod.size()) + " rolls, at least " +
                                 std::to_string(min_hod) + " needed");
    }
    for (std::size_t i = 0; i < level.hod.size(); ++i) {
        if (level.hod[i] < 1 || level.hod[i] > 6) {
            return r.fail(indexed("hod", i), std::to_string(level.hod[i]) + ", a die shows 1 to 6");
        }
    }
    for (std::size_t i = 0; i < level.boosts.size(); ++i) {
        if (!in_range(r, indexed("boosts", i), level.boosts[i], boost_range)) return false;
    }
    // The third lesson: the human lands first, on a free tile, and can pay for two purchases.
    if (level.who_go != level.id_pers) {
        return r.fail("who_go", std::to_string(level.who_go) + ", the human (" +
                                    std::to_string(level.id_pers) +
                                    ") rolls first in the tutorial");
    }
    // Without an owners list the loop does nothing, which is right, as every tile is then free.
    for (std::size_t i = 0; i < level.owners.size(); ++i) {
        if (level.owners[i] != 0) {
            return r.fail(indexed("owners", i), std::to_string(level.owners[i]) +
                                                    ", the tutorial starts with every tile free");
        }
    }
    // Usable as an index because check_players ran earlier in check_level and held id_pers to 0 to
    // 3.
    const std::size_t human = static_cast<std::size_t>(level.id_pers);
    // The price of one capture plus the first upgrade, the one from level 0. Taken from the
    // match's own prices, the requirement moves with them.
    const int lessons_money = capture_price + upgrade_price(0);
    if (level.money[human] < lessons_money) {
        return r.fail(indexed("money", human),
                      std::to_string(level.money[human]) + ", the third lesson needs " +
                          std::to_string(lessons_money) + " coins: a capture and an upgrade");
    }
    // The sixth lesson holds the turn, where no cooldown ends: one tornado ends every opponent
    // but at most one, whom it leaves for the one ice strike.
    if (level.boosts[0] < 1) {
        return r.fail("boosts[0]", std::to_string(level.boosts[0]) +
                                       ", the sixth lesson holds the turn until a tornado ends "
                                       "the opponents");
    }
    // The most hit points the two strikes take together. Were they 50 and 30, opponents with 50,
    // 80 and 40 would pass given one ice strike; one with 81 would fail, and so would two above
    // 50.
    constexpr int with_ice = tornado::hit_points + main::ice_hit_points;
    int left_for_ice = 0;
    for (int p : level.opponent_ids) {
        const std::size_t i = static_cast<std::size_t>(p);
        // The tornado alone ends this one, at exactly its hit points too, so it needs no ice
        // strike and is not counted.
        if (level.hp[i] <= tornado::hit_points) continue;
        if (level.hp[i] > with_ice) {
            return r.fail(indexed("hp", i),
                          format_number(level.hp[i]) + ", a tornado and an ice strike (" +
                              std::to_string(with_ice) + ") must end a tutorial opponent");
        }
        if (++left_for_ice > 1) {
            return r.fail(indexed("hp", i),
                          format_number(level.hp[i]) +
                              ", one ice strike can end only one opponent the tornado leaves");
        }
        // The ice stock is asked for only once some opponent outlasts the tornado; when none does,
        // the tutorial may start without one.
        if (level.boosts[1] < 1) {
            return r.fail(indexed("hp", i), format_number(level.hp[i]) +
                                                " with no ice strike, one tornado (" +
                                                std::to_string(tornado::hit_points) +
                                                ") must end a tutorial opponent");
        }
    }
    return true;
}

}  // namespace

// Reads, parses and checks one file. On false, `why` holds the first fault and `out` may be half
// filled, so it is not to be used; on true, `why` is left as it was.
bool read_level(const std::string& path, LevelData& out, std::string& why) {
    out = LevelData{};
    // Set before read_fields, which takes the level's number from this name, and before
    // check_level, which starts its messages with it.
    out.file = path;
    Reader r(path, why);

    std::string text, unread;
    if (!read_file(path, max_file_bytes, text, unread)) {
        // rfind from position 0 tests whether the reason begins with "larger"; such a reason is
        // shown as it is, and any other is wrapped in "cannot be read".
        return r.fail("the file",
                      unread.rfind("larger", 0) == 0 ? unread : "cannot be read (" + unread + ")");
    }

    // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
    // Only then is the text parsed again to find the place.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return r.fail("the file", "not JSON (" + where_json_breaks(text) + ")");
    if (!read_fields(doc, out, r)) return false;
    return check_level(out, why);
}

bool check_level(const LevelData& level, std::string& why) {
    Reader r(level.file, why);
    // The && chain stops at the first fault, so `why` describes that one. The order matters: board
    // shape comes before the checks that count tiles, and check_players before check_lessons,
    // which indexes by player.
    return check_identity(level, r) && check_board_shape(level, r) && check_tile_state(level, r) &&
           check_players(level, r) && check_strength(level, r) && check_pawns(level, r) &&
           check_pacing(level, r) && check_lessons(level, r);
}

}  // namespace sky
