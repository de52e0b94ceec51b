// Power cuts at every step of a save, on a disk that keeps only what was fsynced, as SQLite's
// crash-test file layer does: each state a cut can leave must load the last save or the new
// one, whole, and a save reported done must survive any cut.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

constexpr const char* folder = "/disk";

// One folder on a disk in memory. Each file has the bytes it holds now and the bytes it held at
// its last fsync; the folder has the names it holds now and the names it held at its last
// fsync, with the changes since then in order. A cut keeps the synced bytes under the synced
// names, and of the later changes to names only as many as the caller says, oldest first (a
// journal keeps them in order, or keeps none).
class PowerLossDisk final : public FileOps {
public:
    struct File {
        std::string now, synced;
    };
    // One change to names, kept or lost whole: a rename is atomic.
    struct NameChange {
        std::string removed, added;  // "" for none
        int file = -1;               // what `added` names
    };

    std::map<int, File> files;
    std::map<std::string, int> names, synced_names;
    std::vector<NameChange> pending;  // since the last fsync of the folder
    std::vector<std::string> faults;  // steps a careful save never takes
    int fail_call = -1;               // this call (counting from 0) fails with EIO
    int calls = 0;
    std::function<void()> after_call;  // a cut may come after any call

    int open(const std::string& path, int flags, int) override {
        if (fails()) return -1;
        if (path == folder) return step(add_descriptor({-1, 0}));
        std::string name;
        if (!inside(path, name)) return step(error(ENOENT));
        auto it = names.find(name);
        if (it == names.end()) {
            if (!(flags & O_CREAT)) return step(error(ENOENT));
            int id = next_file_++;
            files[id];
            it = names.emplace(name, id).first;
            pending.push_back({"", name, id});
        }
        if (flags & O_TRUNC) files[it->second].now.clear();
        return step(add_descriptor({it->second, 0}));
    }
    ssize_t read(int fd, void* data, size_t size) override {
        if (fails()) return -1;
        Descriptor& d = descriptors_.at(fd);
        if (d.file < 0) return step(ssize_t(error(EISDIR)));
        const std::string& bytes = files[d.file].now;
        size_t n = d.at < bytes.size() ? std::min(size, bytes.size() - d.at) : 0;
        std::memcpy(data, bytes.data() + d.at, n);
        d.at += n;
        return step(ssize_t(n));
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (fails()) return -1;
        Descriptor& d = descriptors_.at(fd);
        std::string& bytes = files[d.file].now;
        if (bytes.size() < d.at + size) bytes.resize(d.at + size);
        bytes.replace(d.at, size, static_cast<const char*>(data), size);
        d.at += size;
        return step(ssize_t(size));
    }
    int fsync(int fd) override {
        if (fails()) return -1;
        const Descriptor& d = descriptors_.at(fd);
        if (d.file >= 0) {
            files[d.file].synced = files[d.file].now;
        } else {
            synced_names = names;
            pending.clear();
        }
        return step(0);
    }
    int close(int fd) override {
        descriptors_.erase(fd);
        return step(0);
    }
    int rename(const std::string& from, const std::string& to) override {
        if (fails()) return -1;
        std::string a, b;
        if (!inside(from, a) || !inside(to, b) || !names.count(a)) return step(error(ENOENT));
        int id = names[a];
        if (files[id].now != files[id].synced)
            faults.push_back("renamed " + a + " to " + b + " before its bytes were fsynced");
        names.erase(a);
        names[b] = id;
        pending.push_back({a, b, id});
        return step(0);
    }
    int unlink(const std::string& path) override {
        if (fails()) return -1;
        std::string name;
        if (!inside(path, name) || !names.erase(name)) return step(error(ENOENT));
        pending.push_back({name, "", -1});
        return step(0);
    }

    // The disk as a power cut now leaves it, keeping the first `kept` changes to names made
    // since the folder's last fsync.
    PowerLossDisk after_cut(size_t kept) const {
        PowerLossDisk d;
        d.next_file_ = next_file_;
        for (auto& [id, f] : files) d.files[id] = {f.synced, f.synced};
        d.names = synced_names;
        for (size_t i = 0; i < kept && i < pending.size(); ++i) {
            d.names.erase(pending[i].removed);
            if (!pending[i].added.empty()) d.names[pending[i].added] = pending[i].file;
        }
        d.synced_names = d.names;
        return d;
    }

private:
    struct Descriptor {
        int file;  // -1: the folder
        size_t at;
    };
    static bool inside(const std::string& path, std::string& name) {
        const std::string prefix = std::string(folder) + "/";
        if (path.rfind(prefix, 0) != 0) return false;
        name = path.substr(prefix.size());
        return true;
    }
    static int error(int e) {
        errno = e;
        return -1;
    }
    bool fails() {
        if (calls != fail_call) return false;
        ++calls;
        errno = EIO;
        if (after_call) after_call();
        return true;
    }
    template <class T>
    T step(T result) {
        int saved = errno;
        ++calls;
        if (after_call) after_call();
        errno = saved;
        return result;
    }
    int add_descriptor(Descriptor d) {
        descriptors_[next_fd_] = d;
        return next_fd_++;
    }
    std::map<int, Descriptor> descriptors_;
    int next_fd_ = 3, next_file_ = 1;
};

struct Tally {
    int saves = 0, cuts = 0, states = 0, loaded_new = 0;
};

// The generation a fresh start finds on a disk; warnings are collected in `log`.
int loads(PowerLossDisk disk, MemoryLog& log) {
    FileProfileStore s(folder, log, disk);
    return test::generation_of(s);
}

// Saves generation `g` over `old` on `disk` (calls up to the save already made) and checks every
// state a cut after any of the save's steps can leave. `fail_step` makes that step of the save
// fail, so the save runs again, once its pause is over, on the disk the failure left.
void cut_everywhere(PowerLossDisk& disk, FileProfileStore& s, int64_t& clock, int old, int g,
                    int fail_step, Tally& t) {
    std::vector<PowerLossDisk> cuts;
    disk.after_call = [&] { cuts.push_back(disk); };
    disk.fail_call = fail_step < 0 ? -1 : disk.calls + fail_step;
    test::write_generation(s, g);
    bool saved = s.flush();
    if (!saved) {
        EXPECT_GE(fail_step, 0) << "generation " << g << " failed to save with no fault";
        clock += FileProfileStore::retry_ms;
        saved = s.flush();
    }
    disk.after_call = nullptr;
    ASSERT_TRUE(saved) << "generation " << g << " after a fault at step " << fail_step;
    ++t.saves;

    // Reported done: no cut can take it back.
    MemoryLog log;
    EXPECT_EQ(loads(disk.after_cut(0), log), g) << "generation " << g << " was reported durable";

    for (size_t step = 0; step < cuts.size(); ++step) {
        ++t.cuts;
        for (size_t kept = 0; kept <= cuts[step].pending.size(); ++kept) {
            SCOPED_TRACE("generation " + std::to_string(g) + ", fault at step " +
                         std::to_string(fail_step) + ", cut after step " + std::to_string(step) +
                         ", " + std::to_string(kept) + " changes to names kept");
            MemoryLog cut_log;
            int found = loads(cuts[step].after_cut(kept), cut_log);
            ++t.states;
            t.loaded_new += found == g;
            EXPECT_TRUE(found == old || found == g) << "found generation " << found;
            for (auto& line : cut_log.lines) EXPECT_EQ(line.level, Log::Level::debug) << line.text;
        }
    }
    EXPECT_TRUE(disk.faults.empty()) << disk.faults.front();
}

TEST(ProfileStorePowerLoss, every_cut_in_a_save_loads_the_last_or_the_new_save) {
    Tally t;
    // Every step of a save made to fail once, the save then run again, on a disk that holds
    // nothing yet, one save or many.
    for (int fail_step = -1; fail_step < 12; ++fail_step) {
        PowerLossDisk disk;
        int64_t clock = 0;
        auto open = [&] {
            auto s = std::make_unique<FileProfileStore>(folder, test::unread_log(), disk);
            s->monotonic_ms = [&clock] { return clock; };
            return s;
        };
        auto s = open();
        for (int g = 1; g <= 6; ++g) {
            cut_everywhere(disk, *s, clock, g - 1, g, g == 3 ? fail_step : -1, t);
            if (HasFatalFailure()) return;
        }
        // A start that found only the previous copy saves on from it.
        disk.names.erase("profile.dat");
        disk.synced_names = disk.names;
        s = open();
        ASSERT_EQ(test::generation_of(*s), 5);
        for (int g = 7; g <= 9; ++g) {
            cut_everywhere(disk, *s, clock, g == 7 ? 5 : g - 1, g, g == 8 ? fail_step : -1, t);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(t.loaded_new, 0);
    EXPECT_LT(t.loaded_new, t.states) << "no cut ever left the last save: the cuts missed";
    std::printf("power loss: %d saves, %d cuts, %d states loaded, %d of them the new save\n",
                t.saves, t.cuts, t.states, t.loaded_new);
    RecordProperty("states", t.states);
}

// The layer itself: a rename before the file's fsync, or a save reported before the folder's
// fsync, is caught, so the test above can fail.
TEST(ProfileStorePowerLoss, the_disk_drops_what_was_not_fsynced) {
    PowerLossDisk disk;
    int fd = disk.open("/disk/a", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(disk.write(fd, "new", 3), 3);
    ASSERT_EQ(disk.close(fd), 0);
    ASSERT_EQ(disk.rename("/disk/a", "/disk/b"), 0);
    EXPECT_EQ(disk.faults.size(), 1u) << "renamed before fsync";
    EXPECT_TRUE(disk.after_cut(0).names.empty()) << "the folder was never fsynced";
    PowerLossDisk kept = disk.after_cut(2);
    ASSERT_EQ(kept.names.count("b"), 1u);
    EXPECT_EQ(kept.files[kept.names["b"]].now, "") << "the bytes were never fsynced";

    int dir = disk.open("/disk", O_RDONLY | O_DIRECTORY, 0);
    fd = disk.open("/disk/b", O_WRONLY, 0);
    ASSERT_EQ(disk.write(fd, "synced", 6), 6);
    ASSERT_EQ(disk.fsync(fd), 0);
    ASSERT_EQ(disk.fsync(dir), 0);
    PowerLossDisk after = disk.after_cut(0);
    EXPECT_EQ(after.files[after.names.at("b")].now, "synced");
}

}  // namespace
}  // namespace sky
