// What a key reads after a sequence of writes, in the same run and after a reopen, and that the
// store touches the disk only when a save has something to write.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

using namespace std::string_literals;

// Each case writes through the ProfileStore interface and states what one key must then read. The
// table runs against MemoryProfileStore and FileProfileStore, first for the values read and then
// for how revision() moves. The other tests check key order, count file calls through CountingOps,
// and save a cleared profile. Where a test reopens a folder, the first store sits in its own
// block, so it is destroyed before the second one loads.
struct Case {
    const char* name;
    std::function<void(ProfileStore&)> write;
    std::string key;
    bool has;
    int32_t as_int;
    std::string as_string;
};

// A key holds one value of one kind, and reading it as the other kind gives 0 or "". So after 5 is
// replaced by "x", the key k is still present, reads 0 as an int and "x" as a string.
const Case cases[] = {
    {"missing key", [](ProfileStore&) {}, "almaz", false, 0, ""},
    {"int", [](ProfileStore& s) { s.set_int("almaz", 25); }, "almaz", true, 25, ""},
    {"string", [](ProfileStore& s) { s.set_string("lunguage", "rus"); }, "lunguage", true, 0,
     "rus"},
    {"int overwritten",
     [](ProfileStore& s) {
         s.set_int("tornado", 1);
         s.set_int("tornado", 0);
     },
     "tornado", true, 0, ""},
    {"int replaced by string",
     [](ProfileStore& s) {
         s.set_int("k", 5);
         s.set_string("k", "x");
     },
     "k", true, 0, "x"},
    {"string replaced by int",
     [](ProfileStore& s) {
         s.set_string("k", "x");
         s.set_int("k", -7);
     },
     "k", true, -7, ""},
    {"smallest int", [](ProfileStore& s) { s.set_int("m", INT32_MIN); }, "m", true, INT32_MIN, ""},
    {"largest int", [](ProfileStore& s) { s.set_int("m", INT32_MAX); }, "m", true, INT32_MAX, ""},
    {"empty string is present", [](ProfileStore& s) { s.set_string("last_time", ""); }, "last_time",
     true, 0, ""},
    {"odd bytes in key and string",
     [](ProfileStore& s) { s.set_string("a\0b\n\xff"s, "\0\x01\xfe\r\n\"\\ end"s); }, "a\0b\n\xff"s,
     true, 0, "\0\x01\xfe\r\n\"\\ end"s},
    {"key differing only after a zero byte",
     [](ProfileStore& s) {
         // The s suffix keeps the bytes after the zero, which a plain literal would drop on
         // conversion to std::string. Reading 2 would also fit a store that cut both keys to "a";
         // the comparison of keys() with the double is what can tell two keys from one.
         s.set_int("a\0x"s, 1);
         s.set_int("a\0y"s, 2);
     },
     "a\0y"s, true, 2, ""},
    {"empty key", [](ProfileStore& s) { s.set_int("", 3); }, "", true, 3, ""},
    {"long string", [](ProfileStore& s) { s.set_string("big", std::string(100000, 'z')); }, "big",
     true, 0, std::string(100000, 'z')},
};

void expect_reads(const ProfileStore& s, const Case& c, const char* where) {
    // These checks run three times for each case, so the trace says which case and which stage
    // failed.
    SCOPED_TRACE(std::string(c.name) + ", " + where);
    EXPECT_EQ(s.has(c.key), c.has);
    EXPECT_EQ(s.get_int(c.key), c.as_int);
    EXPECT_EQ(s.get_string(c.key), c.as_string);
}

TEST(ProfileStoreSemantics, reads_match_the_double_now_and_after_reopen) {
    for (const Case& c : cases) {
        test::TempDir dir;
        MemoryProfileStore memory;
        c.write(memory);
        expect_reads(memory, c, "memory double");
        {
            FileProfileStore s(dir.path, test::unread_log());
            c.write(s);
            expect_reads(s, c, "before save");
            // The missing-key case gets here with nothing written, and flush must still return
            // true.
            ASSERT_TRUE(s.flush());
        }
        FileProfileStore reopened(dir.path, test::unread_log());
        expect_reads(reopened, c, "after reopen");
        // The reads above look at one key only; this also catches a key that was added, dropped or
        // altered by the save.
        EXPECT_EQ(reopened.keys(), memory.keys()) << c.name;
    }
}

// What a reader keeps while the revision stays the same must still be what the store holds:
// every write that changes a value, and a clear, raise the revision, in the double as on disk.
TEST(ProfileStoreSemantics, every_change_raises_the_revision) {
    test::TempDir dir;
    MemoryProfileStore memory;
    FileProfileStore file(dir.path, test::unread_log());
    // Both stores live through the whole table, and the clear that ends each round gives the next
    // case an empty one. Without it, a write that repeats a value already held would not count as
    // a change.
    for (ProfileStore* s : {static_cast<ProfileStore*>(&memory), static_cast<ProfileStore*>(&file)})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const uint64_t before = s->revision();
            c.write(*s);
            // Only the missing-key case has nothing to write, so there the revision must stay
            // exactly where it was.
            if (c.has) {
                EXPECT_GT(s->revision(), before);
            } else {
                EXPECT_EQ(s->revision(), before);
            }
            const uint64_t written = s->revision();
            s->clear();
            // Clearing a store that is already empty is left unchecked: the revision may move or
            // not.
            if (c.has) {
                EXPECT_GT(s->revision(), written);
            }
        }
}

TEST(ProfileStoreSemantics, keys_are_sorted_and_survive_reopen_in_order) {
    test::TempDir dir;
    {
        FileProfileStore s(dir.path, test::unread_log());
        // The keys go in out of order. Sorting is by character and not by number, so skin_lvl_10
        // comes before skin_lvl_2, as '1' is less than '2'.
        for (const char* k : {"skin_lvl_10", "almaz", "skin_lvl_2", "box_lvl1"}) s.set_int(k, 1);
        s.set_string("lunguage", "usa");
        ASSERT_TRUE(s.flush());
    }
    FileProfileStore s(dir.path, test::unread_log());
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"almaz", "box_lvl1", "lunguage", "skin_lvl_10",
                                                  "skin_lvl_2"}));
}

// Counts every file call, so "no I/O" is checked directly rather than by file times.
class CountingOps : public FileOps {
public:
    int calls = 0;
    int open(const std::string& p, int f, int m) override {
        // The count goes up before the call is forwarded, so a call that fails is counted too.
        return ++calls, FileOps::open(p, f, m);
    }
    ssize_t read(int fd, void* d, size_t n) override { return ++calls, FileOps::read(fd, d, n); }
    ssize_t write(int fd, const void* d, size_t n) override {
        return ++calls, FileOps::write(fd, d, n);
    }
    int fsync(int fd) override { return ++calls, FileOps::fsync(fd); }
    int close(int fd) override { return ++calls, FileOps::close(fd); }
    int rename(const std::string& a, const std::string& b) override {
        return ++calls, FileOps::rename(a, b);
    }
    int unlink(const std::string& p) override { return ++calls, FileOps::unlink(p); }
};

TEST(ProfileStoreSemantics, only_a_real_change_reaches_the_disk) {
    test::TempDir dir;
    // Declared before the store that uses it, so it is destroyed after that store.
    CountingOps ops;
    FileProfileStore s(dir.path, test::unread_log(), ops);
    int saves = 0;
    s.after_durable_write = [&] { ++saves; };
    auto io_of = [&](const std::function<void()>& step) {
        // Starting from zero leaves out the calls made while the store was opened and those of
        // earlier steps.
        ops.calls = 0;
        step();
        return ops.calls;
    };

    EXPECT_EQ(io_of([&] { EXPECT_TRUE(s.flush()); }), 0) << "nothing loaded, nothing changed";
    EXPECT_GT(io_of([&] {
                  s.set_int("almaz", 10);
                  s.set_string("lunguage", "usa");
                  EXPECT_TRUE(s.flush());
              }),
              0);
    // Two keys changed before the flush, yet they make one durable write.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(io_of([&] {
                  for (int i = 0; i < 100; ++i) EXPECT_EQ(s.get_int("almaz"), 10);
                  EXPECT_EQ(s.get_string("lunguage"), "usa");
                  EXPECT_TRUE(s.has("almaz"));
                  EXPECT_TRUE(s.flush());
              }),
              0)
        << "reads and an idle flush";
    EXPECT_EQ(io_of([&] {
                  s.set_int("almaz", 10);  // the menu rewrites unchanged keys on every save
                  s.set_string("lunguage", "usa");
                  EXPECT_TRUE(s.flush());
              }),
              0)
        << "rewriting the same values";
    EXPECT_GT(io_of([&] {
                  s.set_string("almaz", "10");  // same text, other kind: a change
                  EXPECT_TRUE(s.flush());
              }),
              0);
    // Of the flushes above, only the first with new values and the one that changed the kind
    // wrote; the idle one and the rewrite of equal values added nothing.
    EXPECT_EQ(saves, 2);
}

TEST(ProfileStoreSemantics, clear_empties_the_saved_profile) {
    test::TempDir dir;
    {
        FileProfileStore s(dir.path, test::unread_log());
        s.set_int("almaz", 3);
        // This save puts almaz on disk first. Without it, the reopened store would be empty even
        // if clear never reached the file.
        ASSERT_TRUE(s.flush());
        s.clear();
        ASSERT_TRUE(s.flush());
    }
    FileProfileStore s(dir.path, test::unread_log());
    EXPECT_TRUE(s.keys().empty());
}

}  // namespace
}  // namespace sky
