// Every synthesized clip measured as a mastering engineer would: peaks, DC, loudness, loops.
// With SKYLOOP_CLIPS_TO=dir set, each clip is also written there as a WAV, for sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"

namespace sky {
namespace {

// Synthesizes the whole clip set once for the suite, keeps it in a map keyed by name, and checks
// levels, clip ends and loop lengths against it. Level tests pass each clip through measure, which
// reduces the samples to figures relative to 16-bit full scale. The seam and length tests read the
// samples directly. All tests share the one map, so none may alter a clip.
double db(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-12)); }

struct Measure {
    double peak_db, dc, active_rms_db;
    size_t samples;
};

// The active part is measured as synth.h states it: 20 ms blocks, those within 20 dB of the
// loudest block counted.
Measure measure(const std::vector<int16_t>& pcm, int rate) {
    // The -300 loudness stays only when the clip is shorter than one block; digital silence comes
    // out of db at its floor, -240.
    Measure m{-300, 0, -300, pcm.size()};
    double peak = 0, sum = 0;
    for (int16_t v : pcm) {
        peak = std::max(peak, std::abs(double(v)));
        sum += v;
    }
    m.peak_db = db(peak / 32768);
    m.dc = pcm.empty() ? 0 : sum / double(pcm.size()) / 32768;
    // At 44100 Hz a block is 882 samples. The rate must be at least 50, since a zero block would
    // never advance the loop below; a tail shorter than a block is left out.
    const size_t block = size_t(rate / 50);
    std::vector<double> power;
    for (size_t a = 0; a + block <= pcm.size(); a += block) {
        double p = 0;
        for (size_t i = a; i < a + block; ++i) p += double(pcm[i]) * pcm[i];
        power.push_back(p / double(block) / (32768.0 * 32768.0));
    }
    if (power.empty()) return m;
    double top = *std::max_element(power.begin(), power.end()), gated = 0;
    int n = 0;
    // These are powers, so 20 dB is a factor of 100. The loudest block passes its own gate, which
    // keeps n above zero even for silence.
    for (double p : power)
        if (p >= top / 100) gated += p, ++n;
    m.active_rms_db = db(std::sqrt(gated / n));
    return m;
}

// Writes mono 16-bit PCM. Integers go out in host byte order, so a little-endian host is needed,
// and the directory must exist already: a failed open goes unreported.
void write_wav(const std::string& path, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    // 36 counts what follows the size field before the samples: 4 for WAVE, 24 for the format
    // chunk, 8 for the data header.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(uint32_t(rate)), u32(uint32_t(rate * 2)), u16(2), u16(16), out.write("data", 4), u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
}

bool is_music(std::string_view name) { return name.substr(0, 6) == "music_"; }

// Each clip as the mixer makes it.
struct Made {
    int rate;
    std::vector<int16_t> pcm;
};

class Clips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* dir = std::getenv("SKYLOOP_CLIPS_TO");
        for (std::string_view name : clip_names()) {
            Made& m = made_[std::string(name)];
            m.rate = clip_rate(name, AudioMixer::rate);
            m.pcm = synth_clip(name, m.rate);
            if (dir) write_wav(std::string(dir) + "/" + std::string(name) + ".wav", m.pcm, m.rate);
        }
    }
    static std::map<std::string, Made> made_;
};
std::map<std::string, Made> Clips::made_;

TEST_F(Clips, NoClipClipsHoldsDcOrIsSilent) {
    for (const auto& [name, clip] : made_) {
        Measure m = measure(clip.pcm, clip.rate);
        // -1 dB allows a peak of about 29204 out of 32768.
        EXPECT_LE(m.peak_db, -1.0) << name << ": clips or nearly";
        EXPECT_LT(std::abs(m.dc), 1e-3) << name << ": DC offset " << m.dc;
        EXPECT_GT(m.active_rms_db, -30.0) << name << ": nearly silent";
    }
}

TEST_F(Clips, EffectsMatchInLoudnessAndMusicSitsUnderThemByItsOffset) {
    double lo = 1e9, hi = -1e9;
    std::string quietest, loudest;
    for (const auto& [name, clip] : made_) {
        double level = measure(clip.pcm, clip.rate).active_rms_db;
        if (is_music(name)) {
            EXPECT_NEAR(level, clip_level_db::music, 1.5) << name;
            continue;
        }
        if (level < lo) lo = level, quietest = name;
        if (level > hi) hi = level, loudest = name;
    }
    EXPECT_LE(hi - lo, 3.0) << loudest << " is " << hi - lo << " dB over " << quietest;
    // Midpoint of the extremes, not a mean: effects from -18 to -15.5 spread 2.5 and centre on
    // -16.75.
    EXPECT_NEAR((hi + lo) / 2, clip_level_db::effect, 1.5);
}

TEST_F(Clips, OneShotsStartAndEndAtRestAndLoopsJoinWithoutAStep) {
    for (const auto& [name, clip] : made_) {
        const std::vector<int16_t>& pcm = clip.pcm;
        // At least 50 ms, and fatal because front and back below need samples.
        ASSERT_GT(pcm.size(), size_t(clip.rate / 20)) << name;
        if (is_music(name) || name == "tornado") {
            // The jump across the seam is no bigger than the loop's own larger jumps.
            int seam = std::abs(int(pcm.front()) - int(pcm.back())), inside = 0;
            std::vector<int> steps;
            for (size_t i = 1; i < pcm.size(); ++i)
                steps.push_back(std::abs(int(pcm[i]) - int(pcm[i - 1])));
            // Takes the 99th percentile, not the maximum, so a few sharp attacks cannot excuse a
            // bad seam: of 1000 steps, the nine largest are passed over.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            inside = steps[steps.size() * 99 / 100];
            EXPECT_LE(seam, inside) << name;
        } else {
            EXPECT_LT(std::abs(pcm.front()), 300) << name << " starts with a click";
            EXPECT_EQ(pcm.back(), 0) << name << " ends with a click";
        }
    }
}

TEST_F(Clips, MusicLoopsLastEightBarsOrMoreAndDiffer) {
    // A missing name would be inserted here with rate 0, making its length NaN, which fails the
    // comparisons on it.
    const Made& menu = made_["music_menu"];
    const Made& match = made_["music_level"];
    const double menu_s = double(menu.pcm.size()) / menu.rate;
    const double match_s = double(match.pcm.size()) / match.rate;
    // Eight bars of four beats last 19.2 s at 100 bpm and about 14.8 s at 130.
    EXPECT_GE(menu_s, 8 * 4 * 60.0 / 100) << "menu: under 8 bars at 100 bpm";
    EXPECT_GE(match_s, 8 * 4 * 60.0 / 130) << "match: under 8 bars at 130 bpm";
    EXPECT_GT(std::abs(menu_s - match_s), 1.0) << "the two loops keep one tempo";
}

}  // namespace
}  // namespace sky
