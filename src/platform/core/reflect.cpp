// Reflection: the lookups over a class's table of fields and methods.
#include "platform/core/reflect.h"

namespace sky {

Value Field::get_at(const Component&, int) const { return {}; }
bool Field::set_at(Component&, int, const Value&, std::string& why) const {
    return detail::refuse(why, "is not an array");
}

const Field* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f->name == n) return f.get();
    return nullptr;
}

const Method* ClassInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

}  // namespace sky
