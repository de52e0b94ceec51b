// The engine services a component reaches through its scene, and what reflection tells it.
#include "platform/core/component.h"

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sky {

float Component::fixed_step() const { return scene().time().fixed_step(); }
float Component::time_scale() const { return scene().time().time_scale(); }
void Component::set_time_scale(float s) const { scene().time().set_time_scale(s); }
void Component::destroy(Object& o) const { o.scene().destroy(o); }
void Component::sleep() { scene().set_asleep(*this, true); }
void Component::wake() { scene().set_asleep(*this, false); }

void detail::note_reflected_write(Component& c) {
    if (c.attached()) c.scene().note_text_change(c.object());
}

}  // namespace sky
