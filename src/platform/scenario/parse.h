#pragma once
// Values and conditions as scenario files spell them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/scenario/path.h"

namespace sky::scenario {

std::string_view trim(std::string_view s);
std::optional<int64_t> parse_int(std::string_view s);
std::optional<double> parse_number(std::string_view s);  // an integer or a float
// integer | float | true | false | "string" | null | [VALUE, ...]; throws ScriptError.
Value parse_value(std::string_view s);

// A value written in the line, or a path read when the line runs.
struct Operand {
    std::optional<Path> path;
    Value value;
};
Operand parse_operand(std::string_view s);
Value evaluate(const Operand& o, Session& session);

// PATH OP VALUE | PATH OP PATH | PATH present | PATH missing
struct Condition {
    enum class Op { eq, ne, lt, le, gt, ge, present, missing };
    Path lhs;
    Op op = Op::eq;
    Operand rhs;
};
Condition parse_condition(std::string_view s);

struct Verdict {
    bool holds = false;
    Value got;  // the left side's value, as the FAIL line reports it
};
Verdict test(const Condition& c, Session& session);

}  // namespace sky::scenario
