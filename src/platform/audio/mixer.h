#pragma once
// Sound through OpenAL Soft. The mixer follows the scene's AudioSource components: a source
// that comes alive (active in hierarchy) with play_on_awake starts its clip, looping if asked;
// its volume is followed every frame; a source that goes inactive or is destroyed stops. A new
// scene starts with no voices.
//
// Without an output device the game goes on silent: the mixer plays into a loopback device
// nobody hears, and says so once in the log.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"

namespace sky {

class AudioMixer {
public:
    static constexpr int rate = 44100;

    // The default output device, or silence when there is none.
    static std::unique_ptr<AudioMixer> open(Log& log);
    // A loopback device rendered on demand with render() (tests).
    static std::unique_ptr<AudioMixer> open_loopback(Log& log);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool heard() const { return !loopback_; }  // false: nobody hears this output
    // The player's effects volume, 0 to 1, on every clip but the music (which has its switch).
    float effects_volume = 1;
    // Brings the voices in line with the runtime's scene; call once per frame after it ran.
    void sync(Runtime& runtime);
    // Loopback devices: mixes `frames` stereo frames of 16-bit samples into `out`.
    void render(int16_t* out, int frames);
    int playing() const;  // voices still sounding

private:
    struct Voice {
        unsigned source = 0;  // 0 once the clip has ended
        uint64_t play = 0;    // the source's AudioSource::play() it was started for
    };
    AudioMixer(void* device, void* context, bool loopback, Log& log);
    void start(const AudioSource& a, Voice& v);
    float gain_of(const AudioSource& a) const;
    unsigned buffer_for(const std::string& clip);
    void stop(Voice& v);

    void* device_;
    void* context_;
    bool loopback_;
    Log& log_;
    std::map<std::string, unsigned> buffers_;  // by resolved clip name
    std::map<const AudioSource*, Voice> voices_;
    std::set<std::string> reported_;
    int64_t scene_loads_ = -1;
};

// The effects volume the profile holds (a key of our own; absent means full), 0 to 1.
float effects_volume(const ProfileStore& prefs);

}  // namespace sky
