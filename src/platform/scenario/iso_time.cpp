/*
 * Converts between date-time text and milliseconds since 1970. Parsing moves one position through
 * the text with small readers that report a mismatch by returning false or nothing, then checks
 * the ranges and joins day count, time of day and zone offset. Formatting goes the other way and
 * writes no zone, so the caller has to know which zone the number was in.
 */
#include "platform/scenario/iso_time.h"

#include <cstdio>

namespace sky::scenario {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, int m, int d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // (153 * mp + 2) / 5 is the number of days before month mp counted from March: 0 for March, 31
    // for April, 61 for May.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; 719468 is the day count from 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The era's last day, 146096, gives (146096 -
    // 100 + 4 - 1) / 365 = 399, not 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int days_in_month(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, size_t& pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

bool literal(std::string_view s, size_t& pos, char c) {
    // The position moves only on a match, so a caller can try an optional character and go on from
    // the same place.
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

std::optional<int> offset_at(std::string_view s, size_t& pos) {
    if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return std::nullopt;
    int sign = s[pos++] == '-' ? -1 : 1;
    int h, m;
    if (!digits(s, pos, 2, h) || !literal(s, pos, ':') || !digits(s, pos, 2, m) || h > 23 || m > 59)
        return std::nullopt;
    return sign * (h * 60 + m);
}

}  // namespace

std::optional<int64_t> parse_iso_utc(std::string_view s) {
    size_t pos = 0;
    int y, mo, d, h, mi, sec, ms = 0;
    if (!digits(s, pos, 4, y) || !literal(s, pos, '-') || !digits(s, pos, 2, mo) ||
        !literal(s, pos, '-') || !digits(s, pos, 2, d) || !literal(s, pos, 'T') ||
        !digits(s, pos, 2, h) || !literal(s, pos, ':') || !digits(s, pos, 2, mi) ||
        !literal(s, pos, ':') || !digits(s, pos, 2, sec))
        return std::nullopt;
    // A fraction needs exactly three digits: ".250" is read, ".25" is refused.
    if (literal(s, pos, '.') && !digits(s, pos, 3, ms)) return std::nullopt;
    // The month is checked before days_in_month(), which indexes its table with it.
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    int offset = 0;
    if (!literal(s, pos, 'Z')) {
        auto o = offset_at(s, pos);
        if (!o) return std::nullopt;
        offset = *o;
    }
    if (pos != s.size()) return std::nullopt;
    // The offset is east of UTC and so is subtracted: 13:00 at +03:00 is 10:00 UTC.
    int64_t seconds = days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec - offset * 60;
    return seconds * 1000 + ms;
}

std::optional<int> parse_utc_offset(std::string_view s) {
    size_t pos = 0;
    auto o = offset_at(s, pos);
    if (!o || pos != s.size()) return std::nullopt;
    return o;
}

std::string format_iso(int64_t ms) {
    // Rounds down, also before 1970: -1 ms becomes second -1 with 999 ms left, then day -1 at
    // 23:59:59. Plain division would give negative parts.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int64_t rest_ms = ms - seconds * 1000;
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t in_day = seconds - days * 86400;
    int64_t y;
    int m, d;
    civil_from_days(days, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(y), m,
                  d, int(in_day / 3600), int(in_day / 60 % 60), int(in_day % 60));
    std::string out = buf;
    if (rest_ms != 0) {
        std::snprintf(buf, sizeof buf, ".%03d", int(rest_ms));
        out += buf;
    }
    return out;
}

}  // namespace sky::scenario
