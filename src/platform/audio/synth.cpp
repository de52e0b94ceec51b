// The game's sounds, made by code: a small kit of instruments (wooden mallets, bells, thumps,
// filtered noise, pads) played into a buffer, given a short room, then levelled to one loudness.
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <string>

namespace sky {
namespace {

constexpr double pi = 3.141592653589793;

double midi(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12); }

// ---- Sources -------------------------------------------------------------------------------

uint32_t mix_bits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// White noise in [-1, 1) as a function of the sample index, so a loop's noise repeats with it
// and every run makes the same sounds.
double white(uint32_t seed, size_t i) {
    return double(mix_bits(uint32_t(i) * 2654435761u ^ mix_bits(seed))) / 2147483648.0 - 1.0;
}

// One cycle of a waveform, band-limited to 16 harmonics, read with linear interpolation.
struct Wave {
    static constexpr int size = 2048;
    std::array<float, size + 1> t{};
    template <class Amp>
    explicit Wave(Amp amp) {
        double peak = 1e-9;
        std::array<double, size> v{};
        for (int i = 0; i < size; ++i) {
            for (int h = 1; h <= 16; ++h) v[size_t(i)] += amp(h) * std::sin(2 * pi * h * i / size);
            peak = std::max(peak, std::abs(v[size_t(i)]));
        }
        for (int i = 0; i < size; ++i) t[size_t(i)] = float(v[size_t(i)] / peak);
        t[size] = t[0];
    }
    double at(double phase) const {  // phase in [0, 1)
        double x = phase * size;
        int i = int(x);
        return t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * (x - i);
    }
};

const Wave& sine() {
    static const Wave w([](int h) { return h == 1 ? 1.0 : 0.0; });
    return w;
}
// A saw whose top falls off faster than 1/h: warm rather than buzzy.
const Wave& saw() {
    static const Wave w([](int h) { return 1.0 / (h * std::sqrt(double(h))); });
    return w;
}
// Odd harmonics: hollow, reed-like.
const Wave& square() {
    static const Wave w([](int h) { return h % 2 ? 1.0 / (h * std::sqrt(double(h))) : 0.0; });
    return w;
}
// Mostly fundamental with a little second and third: a soft flute.
const Wave& flute() {
    static const Wave w([](int h) { return h == 1 ? 1.0 : h == 2 ? 0.18 : h == 3 ? 0.08 : 0.0; });
    return w;
}

// A state-variable filter (trapezoidal, stable at any cutoff below Nyquist).
struct Svf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1, ic1 = 0, ic2 = 0;
    void set(double cutoff, double q, int rate) {
        double g = std::tan(pi * std::min(cutoff, 0.45 * rate) / rate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    struct Out {
        double low, band, high;
    };
    Out run(double v0) {
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

// A note's shape, stepped once a sample: a smooth attack, an exponential fall of `decay` per
// second, and a linear release into the end of its `len`.
struct Env {
    double level = 1, fall = 1, ramp = 1, ease = 1;
    size_t i = 0, n = 0, attack = 1, release = 1;
    Env(int rate, double len, double attack_s, double decay, double release_s)
        : fall(std::exp(-decay / rate)),
          n(size_t(len * rate)),
          attack(std::max<size_t>(1, size_t(attack_s * rate))),
          release(std::max<size_t>(1, size_t(std::min(release_s, len * 0.5) * rate))) {
        ramp = 1.0 / double(attack);
        ease = 1.0 / double(release);
    }
    double next() {
        double v = level;
        if (i < attack) {
            double x = double(i) * ramp;
            v *= x * x * (3 - 2 * x);
        }
        if (i + release > n) v *= double(n - i) * ease;
        level *= fall;
        ++i;
        return v;
    }
};

// Advances a phase in [0, 1) by `inc` (below 1) and returns it.
double turn(double& phase, double inc) {
    phase += inc;
    if (phase >= 1) phase -= 1;
    return phase;
}

// ---- The buffer ----------------------------------------------------------------------------

// A one-shot, or a loop. In a loop whatever rings past the end (a pad's release, a cymbal)
// wraps round to its start, where it will sound when the loop repeats; the room is run round
// the loop twice for the same reason.
struct Clip {
    int rate;
    size_t period;  // samples per loop; 0 for a one-shot
    std::vector<double> s;
    Clip(int rate, double seconds, bool loop = false)
        : rate(rate), period(loop ? size_t(seconds * rate) : 0), s(size_t(seconds * rate), 0.0) {}

    // Adds voice(i) over [at, at + len) seconds; i is the sample's index, for white().
    template <class Voice>
    void play(double at, double len, Voice voice) {
        const size_t a = size_t(std::max(0.0, at) * rate), n = size_t(len * rate);
        for (size_t i = 0; i < n; ++i) {
            size_t k = a + i;
            if (period)
                k %= period;
            else if (k >= s.size())
                return;
            s[k] += voice(k);
        }
    }
};

// ---- Instruments ---------------------------------------------------------------------------

// A struck wooden bar (marimba): the fundamental, the bar's overtone near the fourth harmonic
// and a faint tenth, each dying faster than the one below, over a short knock of the mallet.
void mallet(Clip& c, double at, double f, double amp, double decay = 7, double bright = 1,
            uint32_t seed = 1) {
    const double r = c.rate, len = std::min(3.0, 5.5 / decay);
    const bool top = f * 9.6 < 0.45 * r, mid = f * 3.93 < 0.45 * r;
    Svf knock;
    knock.set(std::min(f * 2.5, 6000.0), 1.2, c.rate);
    Env e1(c.rate, len, 0.0012, decay, 0.01), e2(c.rate, len, 0.0012, decay * 3.5, 0.01),
        e3(c.rate, len, 0.0012, decay * 7, 0.01), hit(c.rate, 0.03, 0.0012, 260, 0.005);
    const Wave& sn = sine();
    double p1 = 0, p2 = 0, p3 = 0;
    c.play(at, len, [&](size_t i) {
        double v = sn.at(turn(p1, f / r)) * e1.next();
        if (mid && e2.level > 1e-4) v += 0.3 * bright * sn.at(turn(p2, f * 3.93 / r)) * e2.next();
        if (top && e3.level > 1e-4) v += 0.07 * bright * sn.at(turn(p3, f * 9.6 / r)) * e3.next();
        if (hit.i < hit.n) v += 0.6 * bright * knock.run(white(seed, i)).band * hit.next();
        return amp * v;
    });
}

// A small bell or glass: a near-octave and inharmonic partials, with a slightly detuned twin
// on the lowest that makes it shimmer.
void bell(Clip& c, double at, double f, double amp, double decay = 4) {
    static constexpr double ratio[] = {1, 2.0, 2.76, 5.4, 8.93};
    static constexpr double level[] = {1, 0.35, 0.3, 0.12, 0.05};
    static constexpr double speed[] = {1, 1.4, 2.0, 3.2, 4.5};
    const double r = c.rate, len = std::min(3.0, 7.0 / decay);
    int partials = 0;
    while (partials < 5 && f * ratio[partials] < 0.45 * r) ++partials;
    std::vector<Env> env;
    for (int k = 0; k < partials; ++k)
        env.emplace_back(c.rate, len, 0.0008, decay * speed[k], 0.01);
    const Wave& sn = sine();
    double p[5] = {}, twin = 0;
    c.play(at, len, [&](size_t) {
        const double e0 = env[0].next();
        double v = (sn.at(turn(p[0], f / r)) + 0.5 * sn.at(turn(twin, f * 1.0031 / r))) * e0;
        for (int k = 1; k < partials; ++k)
            if (env[size_t(k)].level > 1e-4)
                v += level[k] * sn.at(turn(p[k], f * ratio[k] / r)) * env[size_t(k)].next();
        return amp * v / 1.5;
    });
}

// A soft thump: a sine falling from f0 to f1 with time constant `sweep`.
void thump(Clip& c, double at, double f0, double f1, double sweep, double amp, double decay) {
    const double r = c.rate, len = std::min(2.0, 7.0 / decay), settle = std::exp(-1 / (sweep * r));
    Env e(c.rate, len, 0.0015, decay, 0.01);
    double p = 0, over = f0 - f1;
    c.play(at, len, [&](size_t) {
        over *= settle;
        return amp * e.next() * sine().at(turn(p, (f1 + over) / r));
    });
}

enum class Band { low, band, high };

// Noise through a filter whose cutoff glides exponentially from fc0 to fc1 over the length.
struct NoiseSpec {
    Band band = Band::band;
    double fc0 = 1000, fc1 = 0, q = 0.8;
    double amp = 1, attack = 0.001, decay = 20, release = 0.01;
    uint32_t seed = 7;
};
void noise(Clip& c, double at, double len, NoiseSpec n) {
    if (n.fc1 <= 0) n.fc1 = n.fc0;
    Svf f;
    f.set(n.fc0, n.q, c.rate);
    Env e(c.rate, len, n.attack, n.decay, n.release);
    const double glide = std::pow(n.fc1 / n.fc0, 8.0 / (len * c.rate));
    double fc = n.fc0;
    c.play(at, len, [&](size_t i) {
        if (n.fc1 != n.fc0 && e.i % 8 == 0) f.set(fc *= glide, n.q, c.rate);
        Svf::Out o = f.run(white(n.seed, i));
        double v = n.band == Band::low ? o.low : n.band == Band::band ? o.band : o.high;
        return n.amp * e.next() * v;
    });
}

// A pitched voice from a wavetable: gliding, with vibrato, an optional low-pass (which may
// close from cutoff to cutoff_end over a quarter second) and an optional detuned second
// oscillator.
struct ToneSpec {
    const Wave* wave = nullptr;
    double f0 = 440, f1 = 0, glide = 0.05;  // f1 > 0: glides there with time constant `glide`
    double amp = 1, attack = 0.005, decay = 0, release = 0.03;
    double vibrato_rate = 0, vibrato_depth = 0, vibrato_delay = 0;  // depth in semitones
    double cutoff = 0, cutoff_end = 0, q = 0.7;                     // cutoff 0: unfiltered
    double detune_cents = 0;
};
void tone(Clip& c, double at, double len, ToneSpec s) {
    const Wave& w = s.wave ? *s.wave : sine();
    const double r = c.rate;
    const double twin = std::pow(2.0, s.detune_cents / 1200);
    const double settle = std::exp(-1 / (s.glide * r));
    const size_t vibrato_from = size_t(s.vibrato_delay * r), vibrato_ramp = size_t(0.2 * r);
    const double vibrato = s.vibrato_depth * std::log(2.0) / 12;  // semitones to a ratio, nearly
    if (s.cutoff_end <= 0) s.cutoff_end = s.cutoff;
    const double close = std::pow(s.cutoff_end / std::max(1.0, s.cutoff), 8.0 / (0.25 * r));
    Svf lp;
    if (s.cutoff > 0) lp.set(s.cutoff, s.q, c.rate);
    Env e(c.rate, len, s.attack, s.decay, s.release);
    double p = 0, p2 = 0.37, lfo = 0, over = s.f1 > 0 ? s.f0 - s.f1 : 0, fc = s.cutoff;
    const double base = s.f1 > 0 ? s.f1 : s.f0;
    c.play(at, len, [&](size_t) {
        over *= settle;
        double f = base + over;
        if (vibrato > 0 && e.i > vibrato_from) {
            double depth = vibrato * std::min(1.0, double(e.i - vibrato_from) / vibrato_ramp);
            f *= 1 + depth * sine().at(turn(lfo, s.vibrato_rate / r));
        }
        double v = w.at(turn(p, f / r));
        if (s.detune_cents != 0) v = 0.5 * (v + w.at(turn(p2, f * twin / r)));
        if (s.cutoff > 0) {
            if (s.cutoff_end != s.cutoff && e.i % 8 == 0 && e.i < size_t(0.25 * r))
                lp.set(fc *= close, s.q, c.rate);
            v = lp.run(v).low;
        }
        return s.amp * e.next() * v;
    });
}

// ---- The room and the level ----------------------------------------------------------------

// A small room: four damped combs into three all-passes (the classic Schroeder layout), mixed
// under the dry sound. `size` 0-1 sets how long it rings.
void room(Clip& c, double wet, double size, double damp = 0.35) {
    static constexpr int comb_len[] = {1116, 1277, 1422, 1557};
    static constexpr int pass_len[] = {556, 441, 341};
    const double scale = c.rate / 44100.0;
    struct Line {
        std::vector<double> buf;
        size_t at = 0;
        double low = 0;
        double read() const { return buf[at]; }
        void write(double v) {
            buf[at] = v;
            if (++at == buf.size()) at = 0;
        }
    };
    std::vector<Line> combs, passes;
    for (int n : comb_len) combs.push_back({std::vector<double>(size_t(n * scale) + 1)});
    for (int n : pass_len) passes.push_back({std::vector<double>(size_t(n * scale) + 1)});
    const double feedback = 0.7 + 0.27 * size;
    std::vector<double> wet_part(c.s.size());
    for (int pass = 0; pass < (c.period ? 2 : 1); ++pass) {
        for (size_t i = 0; i < c.s.size(); ++i) {
            double in = c.s[i] * 0.2, out = 0;
            for (Line& l : combs) {
                double y = l.read();
                l.low = y * (1 - damp) + l.low * damp;
                l.write(in + l.low * feedback);
                out += y;
            }
            for (Line& l : passes) {
                double y = l.read();
                l.write(out + y * 0.5);
                out = y - out * 0.5;
            }
            wet_part[i] = out;
        }
    }
    for (size_t i = 0; i < c.s.size(); ++i) c.s[i] += wet * wet_part[i];
}

// The root mean square of the clip's active part: 20 ms blocks, counting those within 20 dB of
// the loudest, so a short click and a long swell are measured alike. The levelling test
// measures the same way in its own code.
double active_rms(const std::vector<double>& s, int rate) {
    const size_t block = size_t(rate / 50);
    std::vector<double> power;
    for (size_t a = 0; a + block <= s.size(); a += block) {
        double sum = 0;
        for (size_t i = a; i < a + block; ++i) sum += s[i] * s[i];
        power.push_back(sum / double(block));
    }
    if (power.empty()) return 0;
    double top = *std::max_element(power.begin(), power.end()), sum = 0;
    int n = 0;
    for (double p : power)
        if (p >= top * 0.01) sum += p, ++n;
    return std::sqrt(sum / n);
}

// Holds every sample under `ceiling` with a gain that looks 3 ms ahead and recovers over 50 ms,
// so a transient is tucked under rather than clipped.
void limit(std::vector<double>& s, int rate, double ceiling) {
    const size_t n = s.size(), reach = size_t(rate * 0.003);
    std::vector<double> want(n), gain(n);
    for (size_t i = 0; i < n; ++i)
        want[i] = std::abs(s[i]) > ceiling ? ceiling / std::abs(s[i]) : 1.0;
    // The smallest wanted gain within `reach` either side (a sliding minimum).
    std::deque<size_t> low;
    for (size_t i = 0; i < n + reach; ++i) {
        if (i < n) {
            while (!low.empty() && want[low.back()] >= want[i]) low.pop_back();
            low.push_back(i);
        }
        if (i < reach) continue;
        size_t k = i - reach;
        while (low.front() + reach < k) low.pop_front();
        gain[k] = want[low.front()];
    }
    const double recover = 1.0 / (0.05 * rate);
    for (size_t i = 1; i < n; ++i) gain[i] = std::min(gain[i], gain[i - 1] + recover);
    // A centred average over half the reach, which stays under the minimum it smooths.
    const size_t half = reach / 2;
    std::vector<double> sum(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + gain[i];
    for (size_t i = 0; i < n; ++i) {
        size_t lo = i >= half ? i - half : 0, hi = std::min(n - 1, i + half);
        s[i] *= (sum[hi + 1] - sum[lo]) / double(hi - lo + 1);
    }
}

constexpr double ceiling = 0.84;  // -1.5 dBFS
double from_db(double db) { return std::pow(10.0, db / 20); }

// The finished samples: a loop with its mean removed, or a one-shot through a 20 Hz high-pass
// with its last 20 ms faded; then levelled to `level_db` and held under the ceiling.
std::vector<int16_t> finish(Clip c, double level_db) {
    const double target = from_db(level_db);
    std::vector<double>& s = c.s;
    if (c.period) {
        double mean = 0;
        for (double v : s) mean += v;
        mean /= double(std::max<size_t>(1, s.size()));
        for (double& v : s) v -= mean;
    } else {
        const double k = std::exp(-2 * pi * 20 / c.rate);
        double x1 = 0, y1 = 0;
        for (double& v : s) {
            double y = v - x1 + k * y1;
            x1 = v;
            v = y1 = y;
        }
        const size_t fade = std::min(s.size(), size_t(c.rate / 50));
        for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= double(i) / double(fade);
    }
    for (int round = 0; round < 4; ++round) {
        double rms = active_rms(s, c.rate);
        if (rms <= 0) break;
        for (double& v : s) v *= target / rms;
        if (!c.period) limit(s, c.rate, ceiling);
    }
    double peak = 1e-9;
    for (double v : s) peak = std::max(peak, std::abs(v));
    const double gain = std::min(1.0, ceiling / peak);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(s[i] * gain * 32767));
    return out;
}

// ---- Effects -------------------------------------------------------------------------------
// One palette throughout: wooden mallets for the interface and the board, bells for coins and
// rewards, soft thumps for feet and blows, filtered noise for air and ice.

Clip button(int rate) {  // a small wooden tock
    Clip c(rate, 0.2);
    mallet(c, 0, midi(79), 1.0, 28, 0.6, 3);
    mallet(c, 0, midi(91), 0.25, 45, 0.3, 4);
    room(c, 0.12, 0.2);
    return c;
}

Clip dice(int rate) {  // a wooden die tumbling to a stop: clacks closing up, each quieter
    Clip c(rate, 0.75);
    static constexpr double at[] = {0, 0.085, 0.16, 0.22, 0.27, 0.31, 0.34, 0.36};
    static constexpr double pitch[] = {84, 88, 83, 86, 82, 85, 83, 84};
    for (int k = 0; k < 8; ++k) {
        double a = 1.0 - 0.09 * k;
        mallet(c, at[k], midi(pitch[k]), 0.45 * a, 40, 1.2, uint32_t(10 + k));
        thump(c, at[k], 260, 140, 0.01, 0.5 * a, 45);
        noise(c, at[k], 0.03,
              {.fc0 = 3200, .q = 1.5, .amp = 0.9 * a, .decay = 150, .seed = uint32_t(20 + k)});
    }
    room(c, 0.18, 0.3);
    return c;
}

Clip step(int rate) {  // a soft footfall: a low thump, a tap on the board, a brush of grass
    Clip c(rate, 0.22);
    thump(c, 0, 150, 70, 0.02, 1.0, 22);
    mallet(c, 0, 330, 0.35, 40, 0.4, 5);
    noise(c, 0, 0.06, {.band = Band::low, .fc0 = 900, .amp = 0.6, .decay = 60, .seed = 6});
    return c;
}

// A blow: a falling body thump, a slap of band-passed noise and a short crunch on top.
Clip blow(int rate, double body, double slap, uint32_t seed) {
    Clip c(rate, 0.4);
    thump(c, 0, body * 2.2, body * 0.6, 0.025, 1.0, 12);
    noise(c, 0, 0.18,
          {.fc0 = slap, .fc1 = slap * 0.5, .q = 0.9, .amp = 1.4, .decay = 28, .seed = seed});
    noise(c, 0, 0.03,
          {.band = Band::high, .fc0 = 4500, .amp = 0.5, .decay = 120, .seed = seed + 1});
    room(c, 0.15, 0.3);
    return c;
}

Clip heal(int rate) {  // a warm swell rising a fifth, with a chime
    Clip c(rate, 1.1);
    for (double m : {72.0, 79.0})
        tone(c, 0, 0.7,
             {.wave = &flute(),
              .f0 = midi(m - 5),
              .f1 = midi(m),
              .glide = 0.08,
              .amp = 0.5,
              .attack = 0.12,
              .decay = 2.5,
              .release = 0.3,
              .vibrato_rate = 5.5,
              .vibrato_depth = 0.1});
    bell(c, 0.12, midi(91), 0.35, 4);
    bell(c, 0.2, midi(96), 0.25, 4);
    noise(
        c, 0.05, 0.6,
        {.band = Band::high, .fc0 = 6000, .amp = 0.08, .attack = 0.1, .decay = 4, .release = 0.2});
    room(c, 0.3, 0.6);
    return c;
}

Clip tile_damage(int rate) {  // a penalty: a hollow buzz falling a fifth over a low bump
    Clip c(rate, 0.75);
    tone(c, 0, 0.45,
         {.wave = &square(),
          .f0 = midi(57),
          .f1 = midi(50),
          .glide = 0.12,
          .amp = 0.7,
          .attack = 0.004,
          .decay = 3,
          .release = 0.08,
          .cutoff = 1400,
          .cutoff_end = 500});
    mallet(c, 0, midi(64), 0.5, 12, 0.8, 8);
    mallet(c, 0.12, midi(60), 0.5, 10, 0.8, 9);
    thump(c, 0, 120, 55, 0.05, 0.8, 9);
    room(c, 0.15, 0.3);
    return c;
}

Clip coins(int rate) {  // income: two bright coin pings
    Clip c(rate, 0.75);
    bell(c, 0, midi(83), 0.6, 6);
    bell(c, 0.075, midi(88), 0.7, 5);
    mallet(c, 0, midi(95), 0.2, 40, 0.5, 11);
    room(c, 0.2, 0.4);
    return c;
}

Clip coin_bonus(int rate) {  // a shower of coins up a pentatonic, into a sparkling chord
    Clip c(rate, 1.5);
    static constexpr int up[] = {76, 79, 81, 83, 86, 88, 91, 93};
    for (int k = 0; k < 8; ++k) {
        bell(c, 0.05 * k, midi(up[k]), 0.45, 6);
        mallet(c, 0.05 * k, midi(up[k] - 12), 0.2, 20, 0.6, uint32_t(30 + k));
    }
    for (int m : {84, 88, 91}) bell(c, 0.42, midi(m), 0.35, 2.5);
    noise(c, 0, 0.45,
          {.fc0 = 1500,
           .fc1 = 8000,
           .q = 0.7,
           .amp = 0.2,
           .attack = 0.3,
           .decay = 1,
           .release = 0.1});
    room(c, 0.3, 0.6);
    return c;
}

Clip buy(int rate) {  // the menu's till: a wooden knock, then a bright two-bell ka-ching
    Clip c(rate, 0.9);
    mallet(c, 0, midi(67), 0.6, 18, 1, 12);
    noise(c, 0, 0.03, {.band = Band::high, .fc0 = 5000, .amp = 0.4, .decay = 100});
    bell(c, 0.07, midi(88), 0.5, 4);
    bell(c, 0.07, midi(93), 0.4, 4);
    room(c, 0.22, 0.45);
    return c;
}

Clip ice(int rate) {  // an ice strike: a crack, a cold thunk and falling shards of glass
    Clip c(rate, 1.2);
    noise(c, 0, 0.12, {.fc0 = 4000, .fc1 = 1500, .q = 1.2, .amp = 1.2, .decay = 30});
    thump(c, 0, 220, 80, 0.03, 0.7, 14);
    static constexpr double at[] = {0.02, 0.07, 0.11, 0.16, 0.22, 0.29, 0.36};
    static constexpr double pitch[] = {100, 96, 103, 94, 98, 91, 95};
    for (int k = 0; k < 7; ++k) bell(c, at[k], midi(pitch[k]), 0.35 - 0.03 * k, 7);
    noise(
        c, 0, 0.8,
        {.band = Band::high, .fc0 = 7000, .amp = 0.15, .attack = 0.02, .decay = 4, .release = 0.2});
    room(c, 0.35, 0.6, 0.2);
    return c;
}

Clip tornado(int rate) {  // a looping wind: two howling bands and a rumble, swelling twice
    const double len = 2.4;
    Clip c(rate, len, true);
    const size_t n = c.period;
    Svf howl, whistle, rumble;
    rumble.set(160, 0.7, rate);
    // Twice round the loop: the first turn settles the filters, so the kept one ends as it
    // begins. The sways make whole cycles of the loop.
    for (size_t k = 0; k < 2 * n; ++k) {
        const size_t i = k % n;
        const double turn = 2 * pi * double(i) / double(n);
        const double w = 0.5 + 0.5 * std::sin(turn);
        if (i % 16 == 0) {
            howl.set(380 + 520 * w, 2.5, rate);
            whistle.set(1200 + 700 * (0.5 + 0.5 * std::sin(2 * turn + 1)), 8, rate);
        }
        const double air = white(40, i);
        const double v = (0.6 + 0.4 * w) * howl.run(air).band +
                         0.25 * whistle.run(white(41, i)).band + 0.9 * rumble.run(air).low;
        if (k >= n) c.s[i] = v;
    }
    return c;
}

Clip chest(int rate) {  // a chest lands with a thud, then sparkles up
    Clip c(rate, 1.3);
    thump(c, 0, 180, 70, 0.03, 0.9, 14);
    mallet(c, 0, midi(55), 0.5, 14, 0.8, 13);
    static constexpr int up[] = {79, 83, 86, 91, 95, 98};
    for (int k = 0; k < 6; ++k) bell(c, 0.12 + 0.045 * k, midi(up[k]), 0.35, 5);
    noise(
        c, 0.1, 0.7,
        {.band = Band::high, .fc0 = 5000, .amp = 0.12, .attack = 0.15, .decay = 3, .release = 0.2});
    room(c, 0.3, 0.6);
    return c;
}

Clip capture(int rate) {  // a tile taken: two stamps of the mallet, low and high, and a ting
    Clip c(rate, 0.8);
    thump(c, 0, 200, 90, 0.02, 0.6, 20);
    mallet(c, 0, midi(72), 0.6, 10, 1, 14);
    mallet(c, 0.09, midi(79), 0.7, 9, 1, 15);
    bell(c, 0.09, midi(96), 0.2, 6);
    room(c, 0.2, 0.4);
    return c;
}

Clip upgrade(int rate) {  // a level up: three quick mallets rising, a bell chord, a whoosh up
    Clip c(rate, 1.1);
    static constexpr int up[] = {72, 76, 79};
    for (int k = 0; k < 3; ++k) mallet(c, 0.06 * k, midi(up[k]), 0.6, 9, 1, uint32_t(16 + k));
    for (int m : {84, 88, 91}) bell(c, 0.18, midi(m), 0.3, 3);
    noise(c, 0, 0.3,
          {.fc0 = 500,
           .fc1 = 5000,
           .q = 1.5,
           .amp = 0.35,
           .attack = 0.2,
           .decay = 2,
           .release = 0.05});
    room(c, 0.25, 0.5);
    return c;
}

Clip knockout(int rate) {  // knocked out: a bonk, a whistle falling away, a thud on the ground
    Clip c(rate, 1.1);
    mallet(c, 0, midi(60), 0.6, 14, 1, 17);
    thump(c, 0, 160, 60, 0.03, 0.7, 14);
    tone(c, 0.05, 0.55,
         {.f0 = midi(86),
          .f1 = midi(62),
          .glide = 0.25,
          .amp = 0.35,
          .attack = 0.02,
          .decay = 1.5,
          .release = 0.1,
          .vibrato_rate = 9,
          .vibrato_depth = 0.3});
    thump(c, 0.6, 120, 50, 0.03, 0.9, 12);
    noise(c, 0.6, 0.15, {.band = Band::low, .fc0 = 700, .amp = 0.5, .decay = 30});
    room(c, 0.2, 0.4);
    return c;
}

// A chord of mallet and pad together, held for `len`.
void chord(Clip& c, double at, double len, std::initializer_list<int> notes, double amp) {
    for (int m : notes) {
        mallet(c, at, midi(m), amp, 4, 0.8, uint32_t(m));
        tone(c, at, len,
             {.wave = &saw(),
              .f0 = midi(m),
              .amp = amp * 0.5,
              .attack = 0.04,
              .decay = 0.8,
              .release = 0.4,
              .cutoff = 2200,
              .detune_cents = 8});
    }
}

Clip win(int rate) {  // a fanfare: a run up the major chord into a held tonic with bells
    Clip c(rate, 2.6);
    static constexpr int run[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) mallet(c, 0.11 * k, midi(run[k]), 0.6, 6, 1, uint32_t(40 + k));
    chord(c, 0.44, 1.5, {60, 64, 67, 72}, 0.4);
    for (int m : {84, 88, 91, 96}) bell(c, 0.44 + 0.04 * (m - 84) / 4.0, midi(m), 0.25, 1.8);
    noise(
        c, 0.44, 1.2,
        {.band = Band::high, .fc0 = 6000, .amp = 0.08, .attack = 0.1, .decay = 2, .release = 0.3});
    room(c, 0.35, 0.7);
    return c;
}

Clip lose(int rate) {  // a sad trombone: four notes sliding down, the last one wobbling
    Clip c(rate, 2.4);
    static constexpr int fall[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k)
        tone(c, 0.32 * k, 0.34,
             {.wave = &square(),
              .f0 = midi(fall[k]),
              .amp = 0.6,
              .attack = 0.03,
              .decay = 1,
              .release = 0.06,
              .cutoff = 1600,
              .q = 1.2});
    tone(c, 0.96, 1.1,
         {.wave = &square(),
          .f0 = midi(64),
          .f1 = midi(62),
          .glide = 0.6,
          .amp = 0.6,
          .attack = 0.03,
          .decay = 1.2,
          .release = 0.3,
          .vibrato_rate = 6,
          .vibrato_depth = 0.5,
          .vibrato_delay = 0.15,
          .cutoff = 1600,
          .cutoff_end = 700,
          .q = 1.2});
    for (int k = 0; k < 4; ++k) mallet(c, 0.32 * k, midi(k < 3 ? fall[k] - 12 : 52), 0.3, 6);
    room(c, 0.3, 0.6);
    return c;
}

Clip card(int rate) {  // a card dealt: a swish of air, the snap of card on card, a pop
    Clip c(rate, 0.5);
    noise(c, 0, 0.12,
          {.fc0 = 1200,
           .fc1 = 6000,
           .q = 1.1,
           .amp = 0.8,
           .attack = 0.08,
           .decay = 0,
           .release = 0.02});
    noise(c, 0.11, 0.04, {.band = Band::high, .fc0 = 2500, .amp = 1.0, .decay = 90});
    mallet(c, 0.11, midi(88), 0.35, 25, 0.6, 18);
    room(c, 0.15, 0.3);
    return c;
}

Clip daily_claim(int rate) {  // a gift: two chords leading to a held, shining third
    Clip c(rate, 1.8);
    chord(c, 0, 0.14, {65, 69, 72}, 0.35);
    chord(c, 0.14, 0.14, {67, 71, 74}, 0.35);
    chord(c, 0.28, 0.9, {72, 76, 79}, 0.4);
    for (int m : {88, 91, 96}) bell(c, 0.3, midi(m), 0.25, 2.5);
    noise(c, 0.28, 0.8,
          {.band = Band::high, .fc0 = 6500, .amp = 0.1, .attack = 0.1, .decay = 2, .release = 0.3});
    room(c, 0.3, 0.6);
    return c;
}

// ---- Music ---------------------------------------------------------------------------------

// A note of a melody or a part: its MIDI number, its start and its length in beats.
struct Note {
    double m, beat, beats;
};

// The menu: F major at 92 beats a minute, calm. A warm pad, a soft bass, a marimba rocking
// through the chord and a flute singing over it, with a shaker.
Clip music_menu(int rate) {
    const double beat = 60.0 / 92;
    const int bars = 8;
    Clip c(rate, beat * 4 * bars, true);
    struct Bar {
        std::array<int, 3> pad;
        int bass;
    };
    static constexpr Bar chords[bars] = {{{57, 60, 65}, 41}, {{57, 62, 65}, 38}, {{58, 62, 65}, 34},
                                         {{55, 60, 64}, 36}, {{57, 60, 65}, 41}, {{57, 60, 64}, 45},
                                         {{58, 62, 65}, 34}, {{55, 60, 64}, 36}};
    static constexpr Note melody[] = {
        {72, 0, 1.5}, {69, 1.5, 0.5}, {65, 2, 1},     {67, 3, 1},      {69, 4, 2},      {74, 6, 1},
        {72, 7, 1},   {70, 8, 1.5},   {69, 9.5, 0.5}, {65, 10, 1},     {62, 11, 1},     {64, 12, 1},
        {67, 13, 1},  {72, 14, 2},    {72, 16, 1.5},  {69, 17.5, 0.5}, {72, 18, 1},     {77, 19, 1},
        {76, 20, 2},  {72, 22, 1},    {69, 23, 1},    {74, 24, 1.5},   {72, 25.5, 0.5}, {70, 26, 1},
        {69, 27, 1},  {67, 28, 3}};
    static constexpr int rock[] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int b = 0; b < bars; ++b) {
        const Bar& ch = chords[b];
        double at = b * 4 * beat;
        for (int m : ch.pad)
            tone(c, at, 4 * beat + 0.5,
                 {.wave = &saw(),
                  .f0 = midi(m),
                  .amp = 0.16,
                  .attack = 0.5,
                  .decay = 0.1,
                  .release = 0.6,
                  .cutoff = 1100,
                  .detune_cents = 7});
        for (int k : {0, 2})
            tone(c, at + k * beat, 2 * beat,
                 {.f0 = midi(ch.bass + (k == 2 ? 7 : 0)),
                  .amp = 0.5,
                  .attack = 0.02,
                  .decay = 1.2,
                  .release = 0.2});
        for (int e = 0; e < 8; ++e)
            mallet(c, at + e * beat / 2, midi(ch.pad[size_t(rock[e])] + 12), e % 2 ? 0.12 : 0.18, 6,
                   0.7, uint32_t(50 + e));
        for (int e = 0; e < 8; ++e)
            noise(c, at + e * beat / 2, 0.06,
                  {.band = Band::high,
                   .fc0 = 7000,
                   .amp = e % 2 ? 0.05 : 0.025,
                   .attack = 0.01,
                   .decay = 50,
                   .seed = uint32_t(60 + e)});
    }
    for (const Note& n : melody) {
        tone(c, n.beat * beat, n.beats * beat + 0.1,
             {.wave = &flute(),
              .f0 = midi(n.m),
              .amp = 0.32,
              .attack = 0.05,
              .decay = 0.5,
              .release = 0.12,
              .vibrato_rate = 5,
              .vibrato_depth = 0.12,
              .vibrato_delay = 0.25});
        mallet(c, n.beat * beat, midi(n.m), 0.12, 5, 0.5, uint32_t(n.m));
    }
    room(c, 0.3, 0.75);
    return c;
}

// The match: A minor at 128 beats a minute, driving. Kick, clap and hats, a plucked bass in
// eighths, a bright square lead doubled by a mallet, and a low pad under it all.
Clip music_level(int rate) {
    const double beat = 60.0 / 128;
    const int bars = 8;
    Clip c(rate, beat * 4 * bars, true);
    struct Bar {
        std::array<int, 3> pad;
        int bass;
    };
    static constexpr Bar chords[bars] = {{{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 60, 64}, 48},
                                         {{55, 59, 62}, 43}, {{57, 60, 64}, 45}, {{57, 60, 65}, 41},
                                         {{55, 59, 62}, 43}, {{56, 59, 64}, 40}};
    static constexpr Note lead[] = {
        {76, 0, 0.5},    {76, 0.5, 0.5},  {74, 1, 0.5},    {72, 1.5, 0.5},  {69, 2, 1},
        {72, 3, 0.5},    {74, 3.5, 0.5},  {72, 4, 0.5},    {69, 4.5, 0.5},  {65, 5, 1},
        {69, 6, 0.5},    {72, 6.5, 0.5},  {69, 7, 1},      {67, 8, 0.5},    {72, 8.5, 0.5},
        {76, 9, 1},      {74, 10, 0.5},   {72, 10.5, 0.5}, {76, 11, 1},     {74, 12, 1.5},
        {71, 13.5, 0.5}, {67, 14, 1},     {76, 16, 0.5},   {76, 16.5, 0.5}, {74, 17, 0.5},
        {72, 17.5, 0.5}, {69, 18, 1},     {69, 19, 0.5},   {71, 19.5, 0.5}, {72, 20, 1},
        {69, 21, 0.5},   {72, 21.5, 0.5}, {77, 22, 1},     {76, 23, 1},     {74, 24, 0.5},
        {74, 24.5, 0.5}, {71, 25, 0.5},   {67, 25.5, 0.5}, {74, 26, 1},     {71, 27, 1},
        {68, 28, 1},     {71, 29, 1},     {76, 30, 1.5}};
    static constexpr int walk[] = {0, 0, 12, 0, 0, 0, 12, 7};
    for (int b = 0; b < bars; ++b) {
        const Bar& ch = chords[b];
        double at = b * 4 * beat;
        for (int m : ch.pad)
            tone(c, at, 4 * beat + 0.3,
                 {.wave = &saw(),
                  .f0 = midi(m - 12),
                  .amp = 0.1,
                  .attack = 0.2,
                  .decay = 0.2,
                  .release = 0.3,
                  .cutoff = 900,
                  .detune_cents = 10});
        for (int e = 0; e < 8; ++e) {
            double t = at + e * beat / 2;
            tone(c, t, beat / 2,
                 {.wave = &saw(),
                  .f0 = midi(ch.bass + walk[e]),
                  .amp = 0.55,
                  .attack = 0.003,
                  .decay = 4,
                  .release = 0.03,
                  .cutoff = 1800,
                  .cutoff_end = 350,
                  .q = 1.3});
            noise(c, t, 0.05,
                  {.band = Band::high,
                   .fc0 = 8000,
                   .amp = e % 2 ? 0.12 : 0.06,
                   .decay = 70,
                   .seed = uint32_t(70 + e)});
        }
        for (int k : {0, 2}) {
            thump(c, at + k * beat, 150, 48, 0.035, 0.9, 9);
            noise(c, at + k * beat, 0.01,
                  {.band = Band::high, .fc0 = 3000, .amp = 0.3, .decay = 200});
        }
        if (b % 2) thump(c, at + 3.5 * beat, 150, 48, 0.035, 0.6, 10);
        for (int k : {1, 3})
            for (int flam = 0; flam < 3; ++flam)
                noise(c, at + k * beat + 0.011 * flam, 0.2,
                      {.fc0 = 1300,
                       .q = 0.9,
                       .amp = flam == 2 ? 0.55 : 0.3,
                       .decay = 22,
                       .seed = uint32_t(80 + flam)});
    }
    for (const Note& n : lead) {
        tone(c, n.beat * beat, n.beats * beat,
             {.wave = &square(),
              .f0 = midi(n.m),
              .amp = 0.26,
              .attack = 0.004,
              .decay = 3,
              .release = 0.04,
              .cutoff = 3200,
              .cutoff_end = 1400});
        mallet(c, n.beat * beat, midi(n.m + 12), 0.12, 8, 0.6, uint32_t(n.m));
    }
    room(c, 0.2, 0.5);
    return c;
}

using Maker = Clip (*)(int);
struct Entry {
    std::string_view name;
    Maker make;
};

// Names that contain another come before it, so resolve_clip finds the longer one first.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {"dice", dice},
        {"step", step},
        {"hit_2", [](int r) { return blow(r, 55, 2400, 90); }},
        {"hit", [](int r) { return blow(r, 75, 1400, 80); }},
        {"heal", heal},
        {"coin_bonus", coin_bonus},
        {"coins", coins},
        {"ice", ice},
        {"buy", buy},
        {"button", button},
        {"tile_damage", tile_damage},
        {"tornado", tornado},
        {"capture", capture},
        {"upgrade", upgrade},
        {"knockout", knockout},
        {"victory", win},
        {"defeat", lose},
        {"chest", chest},
        {"card", card},
        {"daily_claim", daily_claim},
        {"music_menu", music_menu},
        {"music_level", music_level},
    };
    return list;
}

}  // namespace

const std::vector<std::string_view>& clip_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const Entry& e : entries()) n.push_back(e.name);
        return n;
    }();
    return names;
}

int clip_rate(std::string_view name, int output_rate) {
    return name.substr(0, 6) == "music_" ? output_rate / 2 : output_rate;
}

std::vector<int16_t> synth_clip(std::string_view name, int rate) {
    for (const Entry& e : entries())
        if (e.name == name)
            return finish(e.make(rate), name.substr(0, 6) == "music_" ? clip_level_db::music
                                                                      : clip_level_db::effect);
    return {};
}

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
