#pragma once
// Which scenes exist: build index 0 the menu, 1-30 the levels, others by name only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sky {

class Scene;

// Fills a new scene with its objects and field values. Returns false, with one message in `why`
// naming what is wrong with the scene's data, when the scene cannot be built.
using SceneBuilder = std::function<bool(Scene&, std::string& why)>;

class SceneRegistry {
public:
    static constexpr int no_index = -1;
    struct Entry {
        int build_index;
        std::string name;
        SceneBuilder build;
    };

    void add(int build_index, std::string name, SceneBuilder build);
    const Entry* find(int build_index) const;
    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace sky
