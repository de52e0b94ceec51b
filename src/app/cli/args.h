#pragma once
// Number arguments of the commands, refused outside their range.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace sky::cli {

inline bool parse_number(const std::string& text, double lo, double hi, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

inline bool parse_whole(const std::string& text, double lo, double hi, double& out) {
    return parse_number(text, lo, hi, out) && out == double(int64_t(out));
}

}  // namespace sky::cli
