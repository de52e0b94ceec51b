#pragma once
// Shared by the profile store tests: a scratch folder, whole-save generations and file access.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/services/services.h"

namespace sky::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyloop-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// A log for stores whose lines a test does not look at.
inline Log& unread_log() {
    struct Discard final : Log {
        void write(Level, std::string_view) override {}
    };
    static Discard log;
    return log;
}

// Generation g of a profile: many keys that all say g, so a save mixed from two generations
// is told apart from a whole one.
constexpr int generation_keys = 40;

inline void write_generation(ProfileStore& s, int g) {
    for (int k = 0; k < generation_keys; ++k) s.set_int("key_" + std::to_string(k), g);
    s.set_string("name", "generation " + std::to_string(g));
}

// The generation every key agrees on; 0 for an empty profile, -1 for a mix.
inline int generation_of(const ProfileStore& s) {
    if (s.keys().empty()) return 0;
    int g = s.get_int("key_0");
    if (int(s.keys().size()) != generation_keys + 1) return -1;
    for (int k = 0; k < generation_keys; ++k)
        if (s.get_int("key_" + std::to_string(k)) != g) return -1;
    return s.get_string("name") == "generation " + std::to_string(g) ? g : -1;
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace sky::test
