#pragma once
// Reading the game's own data files (levels, texts). Everything else reaches files only through
// the services.
#include <cstddef>
#include <string>
#include <vector>

namespace sky {

// Reads a whole file of at most max_bytes. On failure returns false and says why in `why`.
bool read_file(const std::string& path, std::size_t max_bytes, std::string& out, std::string& why);
// The names of the regular files in a folder that end in `suffix`, sorted.
std::vector<std::string> list_files(const std::string& folder, const std::string& suffix);

}  // namespace sky
