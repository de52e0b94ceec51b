#include "platform/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace sky {
namespace {

constexpr double two_pi = 6.283185307179586;

// A fixed noise source, so every run makes the same sounds.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

struct Clip {
    int rate;
    std::vector<double> s;
    Clip(int rate, double seconds) : rate(rate), s(size_t(seconds * rate), 0.0) {}
    double t(size_t i) const { return double(i) / rate; }
    // A tone from `start` for `len` seconds, frequency gliding from f0 to f1, with a quick
    // attack and an exponential fall of `decay` per second.
    void tone(double start, double len, double f0, double f1, double amp, double decay,
              int harmonics = 1) {
        size_t a = size_t(start * rate), n = size_t(len * rate);
        double phase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            double u = double(i) / double(n), tt = double(i) / rate;
            double f = f0 + (f1 - f0) * u;
            phase += two_pi * f / rate;
            double env = std::min(1.0, tt / 0.004) * std::exp(-decay * tt) * (1.0 - u * u * u);
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / (h * h);
            s[a + i] += amp * env * v;
        }
    }
    // Noise through a one-pole low-pass of `cutoff` Hz.
    void noise(double start, double len, double cutoff, double amp, double decay, Noise& rng) {
        size_t a = size_t(start * rate), n = size_t(len * rate);
        double k = 1.0 - std::exp(-two_pi * cutoff / rate), y = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            double tt = double(i) / rate;
            y += k * (rng.next() - y);
            double env =
                std::min(1.0, tt / 0.002) * std::exp(-decay * tt) * (1.0 - double(i) / double(n));
            s[a + i] += amp * env * y;
        }
    }
    std::vector<int16_t> pcm() const {
        double peak = 1e-9;
        for (double v : s) peak = std::max(peak, std::abs(v));
        double gain = std::min(1.0, 0.8 / peak);
        std::vector<int16_t> out(s.size());
        for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(s[i] * gain * 32767));
        return out;
    }
};

double note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// A loop of chords with a bass and an arpeggio; a whole number of beats so it repeats cleanly.
Clip music(int rate, double bpm, const std::vector<std::vector<int>>& chords, double amp) {
    const double beat = 60.0 / bpm;
    const int beats_per_chord = 4;
    Clip c(rate, beat * beats_per_chord * double(chords.size()));
    for (size_t k = 0; k < chords.size(); ++k) {
        double at = double(k) * beat * beats_per_chord;
        c.tone(at, beat * beats_per_chord, note(chords[k][0] - 24), note(chords[k][0] - 24),
               amp * 0.5, 0.6, 3);
        for (int b = 0; b < beats_per_chord * 2; ++b) {
            int n = chords[k][size_t(b) % chords[k].size()] + (b >= beats_per_chord ? 12 : 0);
            c.tone(at + b * beat / 2, beat / 2, note(n), note(n), amp * 0.3, 5.0, 2);
        }
    }
    return c;
}

Clip make(std::string_view name, int rate) {
    Noise rng;
    if (name == "dice") {  // a die tumbling: clicks that thin out
        Clip c(rate, 0.6);
        double at = 0;
        for (int i = 0; i < 7; ++i, at += 0.035 + 0.012 * i) {
            c.noise(at, 0.03, 3500, 0.9 - i * 0.1, 120, rng);
            c.tone(at, 0.03, 900 + 140 * (i % 3), 700, 0.3, 150);
        }
        return c;
    }
    if (name == "step") {  // a soft thump
        Clip c(rate, 0.14);
        c.tone(0, 0.14, 140, 60, 1.0, 30);
        c.noise(0, 0.05, 900, 0.3, 80, rng);
        return c;
    }
    if (name == "hit") {  // a punch: a noise burst over a falling low tone
        Clip c(rate, 0.3);
        c.noise(0, 0.2, 2500, 1.0, 25, rng);
        c.tone(0, 0.25, 180, 50, 0.9, 14);
        return c;
    }
    if (name == "heal") {  // a rising major arpeggio
        Clip c(rate, 0.7);
        const int steps[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i)
            c.tone(i * 0.1, 0.35, note(steps[i]), note(steps[i]), 0.5, 6, 3);
        return c;
    }
    if (name == "coins") {  // two bright pings
        Clip c(rate, 0.45);
        c.tone(0, 0.3, 1975, 1975, 0.6, 12, 2);
        c.tone(0.08, 0.35, 2637, 2637, 0.6, 10, 2);
        return c;
    }
    if (name == "ice") {  // a glassy shimmer falling in pitch
        Clip c(rate, 0.8);
        c.noise(0, 0.6, 7000, 0.35, 6, rng);
        for (int i = 0; i < 5; ++i) c.tone(i * 0.06, 0.5, 3200 - i * 300, 2200 - i * 250, 0.25, 7);
        return c;
    }
    if (name == "buy") {  // a register: a low then a high bell
        Clip c(rate, 0.45);
        c.tone(0, 0.2, note(15), note(15), 0.6, 10, 3);
        c.tone(0.1, 0.35, note(22), note(22), 0.6, 8, 3);
        c.noise(0, 0.03, 5000, 0.3, 100, rng);
        return c;
    }
    if (name == "button") {  // a short click
        Clip c(rate, 0.06);
        c.tone(0, 0.06, 1200, 800, 0.8, 60);
        return c;
    }
    if (name == "tile_damage") {  // a penalty: a falling minor second over a low buzz
        Clip c(rate, 0.5);
        c.tone(0, 0.18, note(-2), note(-3), 0.55, 6, 4);
        c.tone(0.14, 0.3, note(-3), note(-8), 0.55, 6, 4);
        c.tone(0, 0.45, 70, 55, 0.5, 5, 3);
        return c;
    }
    if (name == "tornado") {  // wind: low-passed noise that swells and fades, over a rumble
        Clip c(rate, 1.6);
        for (int i = 0; i < 8; ++i)
            c.noise(i * 0.15, 0.5, 400 + 300 * (i % 4), 0.25 + 0.05 * (i < 4 ? i : 7 - i), 2.5,
                    rng);
        c.tone(0, 1.5, 55, 80, 0.35, 1.2, 2);
        return c;
    }
    if (name == "music_menu")  // calm: C, Am, F, G
        return music(rate, 96, {{3, 7, 10}, {0, 3, 7}, {8, 12, 15}, {10, 14, 17}}, 0.5);
    if (name == "music_level")  // brisker: Am, F, C, G
        return music(rate, 124, {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}}, 0.5);
    return Clip(rate, 0);
}

}  // namespace

const std::vector<std::string_view>& clip_names() {
    static const std::vector<std::string_view> names = {
        "dice", "step",   "hit",         "heal",    "coins",      "ice",
        "buy",  "button", "tile_damage", "tornado", "music_menu", "music_level"};
    return names;
}

std::vector<int16_t> synth_clip(std::string_view name, int rate) { return make(name, rate).pcm(); }

std::string_view resolve_clip(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::string_view n : clip_names())
        if (lower == n) return n;
    if (lower.find("music") != std::string::npos)
        return lower.find("menu") != std::string::npos ? "music_menu" : "music_level";
    for (std::string_view n : clip_names())
        if (lower.find(n) != std::string::npos) return n;
    return {};
}

}  // namespace sky
