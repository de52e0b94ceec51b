// Damaged, foreign and hostile profile files: the store falls back to the previous save, or
// starts empty with one warning, and never reads outside what it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

using namespace std::string_literals;
using Values = profile_format::Values;

// Appends v as four bytes, lowest first, whatever the byte order of the machine: 2 becomes 02 00
// 00 00.
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
}

// A file whose checksum is right, so what follows is tested past it.
std::string sealed(std::string b) {
    uint64_t h = profile_format::checksum(b);
    for (int i = 0; i < 8; ++i) b.push_back(char(h >> (8 * i)));
    return b;
}

// Twelve bytes: the magic, the version and the number of entries. The 12 used as an offset further
// down is this length.
std::string header(uint32_t version, uint32_t count) {
    std::string b = "SKYP";
    put32(b, version);
    put32(b, count);
    return b;
}

// An entry is a kind byte (1 for an integer), the key's length, the key and the value, so a
// one-letter key gives 1 + 4 + 1 + 4 = 10 bytes.
std::string int_entry(const std::string& key, int32_t v) {
    std::string b(1, '\1');
    put32(b, uint32_t(key.size()));
    b += key;
    put32(b, uint32_t(v));
    return b;
}

std::string unsealed(const std::string& file) { return file.substr(0, file.size() - 8); }

// A null apply stands for putting a folder where the file was, which cannot be expressed as
// changed bytes; users of the table must check for it before calling.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& good)> apply;
};

// Changes a single bit, so the length stays the same; at must lie inside b.
std::string flip(std::string b, size_t at) {
    b[at] ^= 0x40;
    return b;
}

// Cases built with sealed carry a matching checksum, so the reader must refuse them for what the
// header or the entries say. Every case that changes bytes has to be one the reader refuses, as
// the tests below run over the whole table.
const Damage damages[] = {
    {"empty", [](auto&) { return std::string(); }},
    {"truncated to 3 bytes", [](auto& g) { return g.substr(0, 3); }},
    {"truncated to the header", [](auto& g) { return g.substr(0, 12); }},
    {"truncated in the middle", [](auto& g) { return g.substr(0, g.size() / 2); }},
    {"one byte short", [](auto& g) { return g.substr(0, g.size() - 1); }},
    {"flipped byte in the magic", [](auto& g) { return flip(g, 0); }},
    {"flipped byte in the count", [](auto& g) { return flip(g, 8); }},
    {"flipped byte in a value", [](auto& g) { return flip(g, g.size() / 2); }},
    {"flipped byte in the checksum", [](auto& g) { return flip(g, g.size() - 1); }},
    {"wrong version", [](auto& g) { return sealed(header(2, 0) + unsealed(g).substr(12)); }},
    {"garbage",
     [](auto&) {
         std::mt19937 rng(7);
         std::string b(4096, '\0');
         for (char& c : b) c = char(rng());
         return b;
     }},
    {"huge key length",
     [](auto&) {
         // The key claims 0xffffffff bytes while only three follow. The literal is split because a
         // hex escape would otherwise take in the letters abc as further digits.
         return sealed(header(1, 1) +
                       "\1\xff\xff\xff\xff"
                       "abc"s);
     }},
    {"huge string length",
     [](auto&) {
         // Kind 2 is a string: a key of length 1, k, then a claimed length of 0x7fffffff with
         // three bytes behind it. The s suffix keeps the zero bytes, at which a plain literal
         // would end.
         return sealed(header(1, 1) +
                       "\2\1\0\0\0k\xff\xff\xff\x7f"
                       "abc"s);
     }},
    {"huge entry count", [](auto&) { return sealed(header(1, 0xffffffff) + int_entry("k", 1)); }},
    {"unknown kind", [](auto&) { return sealed(header(1, 1) + "\3\1\0\0\0k\1\0\0\0"s); }},
    {"bytes after the last entry",
     [](auto&) { return sealed(header(1, 1) + int_entry("k", 1) + "x"); }},
    {"duplicate key",
     [](auto&) { return sealed(header(1, 2) + int_entry("k", 1) + int_entry("k", 2)); }},
    {"a folder in its place", nullptr},
};

void damage(const std::string& path, const Damage& d) {
    std::string good = test::read_bytes(path);
    std::filesystem::remove_all(path);
    if (d.apply)
        test::write_bytes(path, d.apply(good));
    else
        std::filesystem::create_directory(path);
}

std::vector<std::string> warnings(const MemoryLog& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines)
        if (l.level != Log::Level::debug) out.push_back(l.text);
    return out;
}

TEST(ProfileStoreDamage, each_damage_is_refused_by_the_reader) {
    std::string good = profile_format::encode({{"almaz", 25}, {"lunguage", std::string("usa")}});
    Values out;
    std::string why;
    ASSERT_TRUE(profile_format::decode(good, out, why)) << why;
    for (const Damage& d : damages) {
        if (!d.apply) continue;
        // Filled beforehand, so a refusal that left old values in out would be noticed.
        out = {{"stale", 1}};
        EXPECT_FALSE(profile_format::decode(d.apply(good), out, why)) << d.name;
        EXPECT_FALSE(why.empty()) << d.name;
        EXPECT_TRUE(out.empty()) << d.name;
    }
}

TEST(ProfileStoreDamage, damaged_main_file_falls_back_to_the_previous_save) {
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        test::TempDir dir;
        {
            // After two saves the main file holds generation 2 and the previous one generation 1,
            // so reading back 1 below means the fallback was used.
            FileProfileStore s(dir.path, test::unread_log());
            test::write_generation(s, 1);
            ASSERT_TRUE(s.flush());
            test::write_generation(s, 2);
            ASSERT_TRUE(s.flush());
        }
        damage(dir.file("profile.dat"), d);

        MemoryLog log;
        FileProfileStore s(dir.path, log);
        EXPECT_EQ(test::generation_of(s), 1);
        auto w = warnings(log);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(s.main_path()), std::string::npos) << w[0];
        EXPECT_TRUE(std::filesystem::exists(s.damaged_path())) << "the damaged file is kept";

        // The next save goes on from the previous one and keeps it as the copy before.
        test::write_generation(s, 3);
        ASSERT_TRUE(s.flush());
        // With the main file gone the store has to read the previous one. It still holds
        // generation 1: the save of 3 did not push the damaged file into its place.
        std::filesystem::remove(s.main_path());
        FileProfileStore before(dir.path, test::unread_log());
        EXPECT_EQ(test::generation_of(before), 1);
    }
}

TEST(ProfileStoreDamage, both_files_damaged_start_empty_with_one_warning) {
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        test::TempDir dir;
        {
            FileProfileStore s(dir.path, test::unread_log());
            test::write_generation(s, 1);
            ASSERT_TRUE(s.flush());
            test::write_generation(s, 2);
            ASSERT_TRUE(s.flush());
            damage(s.main_path(), d);
            damage(s.previous_path(), d);
        }
        MemoryLog log;
        FileProfileStore s(dir.path, log);
        EXPECT_TRUE(s.keys().empty());
        EXPECT_EQ(s.get_int("key_0"), 0);
        // Counts all lines, debug ones too: two bad files still give one message.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, Log::Level::warning);
        EXPECT_NE(log.lines[0].text.find(s.main_path()), std::string::npos) << log.lines[0].text;

        // The empty profile is saved as usual and the next run loads it without a word.
        test::write_generation(s, 5);
        EXPECT_TRUE(s.flush());
        MemoryLog quiet;
        FileProfileStore again(dir.path, quiet);
        EXPECT_EQ(test::generation_of(again), 5);
        EXPECT_TRUE(quiet.lines.empty());
    }
}

TEST(ProfileStoreDamage, first_run_and_an_interrupted_save_load_without_warnings) {
    test::TempDir dir;
    MemoryLog log;
    {
        FileProfileStore s(dir.path, log);
        EXPECT_TRUE(s.keys().empty());
        test::write_generation(s, 1);
        ASSERT_TRUE(s.flush());
        test::write_generation(s, 2);
        ASSERT_TRUE(s.flush());
        // What a crash between the two renames leaves: no main file, the newest save as prev.
        std::filesystem::rename(s.main_path(), s.previous_path());
        // The unfinished temporary file must not be taken for a save: generation 2 is still what
        // loads.
        test::write_bytes(dir.file("profile.tmp"), "half a save");
    }
    FileProfileStore s(dir.path, log);
    EXPECT_EQ(test::generation_of(s), 2);
    EXPECT_TRUE(warnings(log).empty());
}

// Random damage to a real profile, with the checksum redone half of the time so the entry
// reader itself meets the damage; the sanitizer build catches any read out of bounds.
TEST(ProfileStoreDamage, random_damage_never_reads_out_of_bounds) {
    Values values;
    for (int i = 0; i < 200; ++i) {
        // Gives 133 integers and 67 strings of 0 to 12 bytes, the empty string among them.
        if (i % 3)
            values.emplace("skin_lvl_" + std::to_string(i), i * 7919);
        else
            values.emplace("text_" + std::to_string(i), std::string(size_t(i % 13), char(i)));
    }
    const std::string good = profile_format::encode(values);
    Values out;
    std::string why;
    ASSERT_TRUE(profile_format::decode(good, out, why)) << why;
    ASSERT_EQ(out, values);

    std::mt19937 rng(20251222);
    int accepted = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string body = unsealed(good);
        for (int n = 1 + int(rng() % 4); n > 0; --n) {
            // Damage starts past the twelve header bytes, so magic, version and the entry count
            // stay true to the original and the entries take the harm.
            size_t at = 12 + rng() % (body.size() - 12);
            switch (rng() % 4) {
                case 0:
                    body[at] = char(rng());
                    break;
                case 1:
                    body.resize(at);
                    break;
                case 2:
                    body.insert(at, std::string(1 + rng() % 8, char(rng())));
                    break;
                case 3:
                    // Four bytes that read as 0x7fffffff when they land on a length. Near the end
                    // fewer are replaced, so the body may grow.
                    body.replace(at, std::min<size_t>(4, body.size() - at), "\xff\xff\xff\x7f");
            }
            // With nothing left past the header the next round would take a remainder by zero.
            if (body.size() <= 12) break;
        }
        std::string file = rng() % 2 ? sealed(body) : body + good.substr(good.size() - 8);
        // Acceptance is no failure: a changed byte in an integer's value under a fresh checksum
        // still makes a valid file. What was read must then survive another encode and decode.
        if (profile_format::decode(file, out, why)) {
            ++accepted;
            EXPECT_TRUE(profile_format::decode(profile_format::encode(out), out, why)) << why;
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    RecordProperty("accepted", accepted);
}

}  // namespace
}  // namespace sky
