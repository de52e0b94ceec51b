#pragma once
// Paths of scenario files: how they are spelled, and what they name in the running scene.
//
//   @Tag   /Name/Child name   &ClassName[i]   #special
//   then any of  :ClassName   .field   .property   [i]
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/scenario/session.h"

namespace sky {
class Field;
}

namespace sky::scenario {

struct PathStep {
    enum class Kind { tag, root, nth, special, member, index, component };
    Kind kind;
    std::string name;  // tag, root path, class, member or special name
    std::string key;   // #prefs.KEY
    int index = 0;     // &Class[i], [i]
    size_t end = 0;    // where the step ends in the path's text
};

struct Path {
    std::string text;
    std::vector<PathStep> steps;
};

// Throws ScriptError when the text is not a path.
Path parse_path(std::string_view text);
// Whether a word starts a path rather than a value.
bool starts_path(std::string_view text);

// What a path names now: a value, an object, a component, or something that can be read and
// perhaps written (a field, an array element, a property of an object, a profile key).
struct Ref {
    enum class Kind {
        value,
        object,
        component,
        field,
        element,
        property,
        pref,
        notifications,
        notification
    };
    Kind kind = Kind::value;
    Value value;
    Object* object = nullptr;
    Component* component = nullptr;
    const Field* field = nullptr;
    int index = 0;
    std::string name;  // property, its parameter's owner ("anim"), or the profile key
    std::string param;
};

// Each throws ScriptError (absent when something along the way is missing now).
Ref resolve(const Path& path, Session& session);
Value read(const Ref& ref, Session& session);
void write(const Ref& ref, const Value& value, Session& session);

// A path that must name an object (a component stands for its object), or a component.
Object& resolve_object(const Path& path, Session& session);
Component& resolve_component(const Path& path, Session& session);

}  // namespace sky::scenario
