#pragma once
// Where the game keeps its files: the first of `--data-dir DIR`, $SKYLOOP_DATA_DIR,
// $XDG_DATA_HOME/skyloop and ~/.local/share/skyloop that is given.
#include <cstdlib>
#include <functional>
#include <string>

namespace sky {

using GetEnv = std::function<const char*(const char* name)>;

// "" when no rule gives a folder (`--data-dir` without a value, or no HOME to fall back on).
// Empty variables count as unset, and so does a relative XDG_DATA_HOME, as XDG asks.
std::string resolve_data_dir(int argc, const char* const* argv, const GetEnv& getenv = std::getenv);

// Creates `path` and any missing parents (new folders private to the user); true when it is a
// folder afterwards.
bool ensure_dir(const std::string& path);

}  // namespace sky
