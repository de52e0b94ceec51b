#pragma once
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

// The cloud transition every scene change waits behind: a full-screen holder under `ui` whose
// Animator's "close" slides two cloud halves in over one second. Returns the animator.
Animator& build_clouds(Scene& s, Object& ui);

}  // namespace sky
