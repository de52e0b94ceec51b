/*
 * Keeps one voice per live AudioSource and plays it through OpenAL. Each sync() walks the scene,
 * starts voices for new sources, updates the gain of known ones and stops those whose source is
 * gone. Clips are synthesized on first use and their buffers kept until the mixer is destroyed.
 * Without an output device the same path runs on a loopback device, and if that fails too, the
 * mixer holds nulls and sync() does nothing.
 */
#include "platform/audio/mixer.h"

#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/audio/synth.h"
#include "platform/services/profile_keys.h"

namespace sky {
namespace {

// Extension functions looked up at run time; they stay null where the extension is absent, so
// callers test them first.
struct LoopbackCalls {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

LoopbackCalls loopback_calls() {
    LoopbackCalls c;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return c;
    c.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    c.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    c.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return c;
}

// The game plays a handful of mono clips at once; OpenAL's default of 256 sources would make
// it set aside mixing state for all of them.
constexpr ALCint mono_sources = 32, stereo_sources = 1;

// A loopback device with its context current, or nulls.
std::pair<ALCdevice*, ALCcontext*> open_loopback_device() {
    LoopbackCalls calls = loopback_calls();
    if (!calls.open) return {nullptr, nullptr};
    ALCdevice* device = calls.open(nullptr);
    if (!device) return {nullptr, nullptr};
    // The format must match what render() hands out: interleaved stereo in 16-bit samples. The
    // closing 0 ends the list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            AudioMixer::rate,
                            ALC_MONO_SOURCES,
                            mono_sources,
                            ALC_STEREO_SOURCES,
                            stereo_sources,
                            0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        // No mixer owns the device yet, so it has to be closed here.
        alcCloseDevice(device);
        return {nullptr, nullptr};
    }
    alcMakeContextCurrent(context);
    return {device, context};
}

}  // namespace

// Never returns null: a device that opens but gets no context is closed, and the silent loopback
// path takes over. The log level is set only if the environment has none.
std::unique_ptr<AudioMixer> AudioMixer::open(Log& log) {
    // OpenAL's own complaints about a missing sound card would repeat the one line below.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        const ALCint attrs[] = {ALC_MONO_SOURCES, mono_sources, ALC_STEREO_SOURCES, stereo_sources,
                                0};
        if (ALCcontext* context = alcCreateContext(device, attrs)) {
            alcMakeContextCurrent(context);
            return std::unique_ptr<AudioMixer>(new AudioMixer(device, context, false, log));
        }
        alcCloseDevice(device);
    }
    log.warning("audio: no output device; the game runs silent");
    auto [device, context] = open_loopback_device();
    return std::unique_ptr<AudioMixer>(new AudioMixer(device, context, true, log));
}

std::unique_ptr<AudioMixer> AudioMixer::open_loopback(Log& log) {
    auto [device, context] = open_loopback_device();
    if (!device) log.error("audio: OpenAL offers no loopback device");
    return std::unique_ptr<AudioMixer>(new AudioMixer(device, context, true, log));
}

AudioMixer::AudioMixer(void* device, void* context, bool loopback, Log& log)
    : device_(device), context_(context), loopback_(loopback), log_(log) {}

// Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a source.
// Both need the current context, so it is released and destroyed after them, and the device closes
// last. Without a context both maps are empty and no OpenAL source or buffer call is made.
AudioMixer::~AudioMixer() {
    for (auto& [source, voice] : voices_) stop(voice);
    for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Returns 0 for an unknown clip, warning once per name. Buffers are keyed by the resolved name, so
// clip names that resolve alike share one.
unsigned AudioMixer::buffer_for(const std::string& clip) {
    std::string_view name = resolve_clip(clip);
    if (name.empty()) {
        if (reported_.insert(clip).second) log_.warning("audio: no sound named \"" + clip + "\"");
        return 0;
    }
    auto it = buffers_.find(std::string(name));
    if (it != buffers_.end()) return it->second;
    // The same rate goes to the synthesis and to OpenAL; a mismatch would shift the pitch.
    const int made_at = clip_rate(name, rate);
    std::vector<int16_t> pcm = synth_clip(name, made_at);
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), made_at);
    return buffers_[std::string(name)] = b;
}

// On failure the voice keeps source 0 but stays in the map, so sync() does not try again every
// frame.
void AudioMixer::start(const AudioSource& a, Voice& v) {
    ALuint buffer = buffer_for(a.clip);
    if (!buffer) return;
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return;  // out of sources: this one stays quiet
    alSourcei(s, AL_BUFFER, ALint(buffer));
    alSourcei(s, AL_LOOPING, a.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // no positional sound: every voice at the listener
    alSourcef(s, AL_GAIN, gain_of(a));
    alSourcePlay(s);
    v.source = s;
}

// Clips whose resolved name begins with "music" ignore the effects volume. With volume 0.5 and
// effects at 0.4, an effect plays at 0.2 and music at 0.5. Negative volumes become 0, since OpenAL
// rejects a negative gain.
float AudioMixer::gain_of(const AudioSource& a) const {
    const bool music = resolve_clip(a.clip).substr(0, 5) == "music";
    return std::max(0.0f, a.volume) * (music ? 1.0f : std::clamp(effects_volume, 0.0f, 1.0f));
}

// Zeroing the source makes a second call harmless.
void AudioMixer::stop(Voice& v) {
    if (!v.source) return;
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v.source = 0;
}

void AudioMixer::sync(Runtime& runtime) {
    if (!context_) return;
    // Voices are keyed by component address, which a new scene may reuse, so none is carried over.
    if (runtime.scene_loads() != scene_loads_) {
        for (auto& [source, voice] : voices_) stop(voice);
        voices_.clear();
        scene_loads_ = runtime.scene_loads();
    }
    // 1. Sources alive this frame: new ones start, known ones follow their volume.
    std::set<const AudioSource*> alive;
    if (Scene* scene = runtime.scene()) {
        std::function<void(Object&)> walk = [&](Object& o) {
            // Returning before the children silences the whole subtree of an inactive object.
            if (!o.active_self()) return;
            if (const AudioSource* a = o.get<AudioSource>()) {
                alive.insert(a);
                auto [it, fresh] = voices_.try_emplace(a);
                // A changed play count means a restart that the walk could not see as an absence.
                if (!fresh && it->second.play != a->play()) {
                    stop(it->second);  // switched off and on since the last frame shown
                    fresh = true;
                }
                if (fresh) {
                    it->second.play = a->play();
                    // Without play_on_awake the source is still tracked, with no OpenAL source
                    // behind it.
                    if (a->play_on_awake) start(*a, it->second);
                }
                if (it->second.source) alSourcef(it->second.source, AL_GAIN, gain_of(*a));
            }
            for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i));
        };
        for (const auto& root : scene->roots()) walk(*root);
    }
    // 2. Sources gone (inactive or destroyed) stop; ended clips give their source back.
    for (auto it = voices_.begin(); it != voices_.end();) {
        // The key is only compared, not dereferenced, as its component may already be destroyed.
        if (!alive.count(it->first)) {
            stop(it->second);
            it = voices_.erase(it);
            continue;
        }
        if (it->second.source) {
            ALint state = 0;
            alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
            // The entry stays with source 0, so a finished clip is not taken for a new one and
            // replayed.
            if (state == AL_STOPPED) stop(it->second);
        }
        ++it;
    }
}

void AudioMixer::render(int16_t* out, int frames) {
    LoopbackCalls calls = loopback_calls();
    if (!loopback_ || !device_ || !calls.render) {
        // Two samples per frame: 512 frames clear 1024 values.
        std::fill(out, out + size_t(frames) * 2, int16_t(0));
        return;
    }
    calls.render(static_cast<ALCdevice*>(device_), out, frames);
}

int AudioMixer::playing() const {
    int n = 0;
    for (const auto& [source, voice] : voices_) {
        if (!voice.source) continue;
        // Asks OpenAL directly, so a clip that ended since the last sync() is not counted.
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        n += state == AL_PLAYING;
    }
    return n;
}

float effects_volume(const ProfileStore& prefs) {
    // Only a missing key means full volume; a stored 0 stays mute, 35 gives 0.35 and 150 is
    // clamped to 1.
    if (!prefs.has(profile_key::effects_volume)) return 1;
    return float(std::clamp(prefs.get_int(profile_key::effects_volume), 0, 100)) / 100.0f;
}

}  // namespace sky
