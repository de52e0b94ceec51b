#pragma once
#include "platform/core/scene.h"
#include "platform/services/profile_keys.h"
#include "platform/services/profile_value.h"
#include "platform/ui/widgets.h"

namespace sky {

// Mutes its audio source while the profile's music switch is off ("music" = 1). Applied every
// frame in effect: it sleeps until the profile changes or a write through reflection might have
// touched the volume, as nothing else writes it.
class music_sound final : public Behaviour<music_sound> {
    AudioSource* jj = nullptr;  // the audio source on the same object

public:
    void start() override { jj = object().get<AudioSource>(); }
    void update() override {
        if (jj) jj->volume = music_(*services().prefs) == 1 ? 0.0f : 1.0f;
        scene().sleep_until_text_changes(*this);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(music_sound, jj));
    // clang-format on

private:
    profile_value<int32_t> music_{profile_key::music};
};

}  // namespace sky
