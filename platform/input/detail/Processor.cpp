/*
 * Reads a processors string with the parser that interactions use and applies a single processor
 * to a vector.
 */
#include "platform/input/detail/Processor.h"
#include "platform/math/Vector2.h"

#include "platform/input/detail/InputLog.h"
#include "platform/input/detail/Interaction.h"

namespace Engine::Input::detail
{

Math::Vector2 Processor::Apply(Math::Vector2 value) const
{
    switch (kind)
    {
    case Kind::ScaleVector2:
        return Math::Vector2{value.x * x, value.y * y};
    }
    // A kind without a case above leaves the value unchanged.
    return value;
}

std::vector<Processor> Processor::ParseList(const std::string& text, const std::string& context)
{
    std::vector<Processor> list;
    for (const auto& spec : NameAndParameters::ParseList(text, context))
    {
        if (spec.name == "ScaleVector2")
        {
            Processor p;
            p.kind = Kind::ScaleVector2;
            // A missing axis keeps the factor 1, so "ScaleVector2(x=0.5)" turns (4, 6) into (2,
            // 6).
            p.x = spec.Get("x").value_or(1.0f);
            p.y = spec.Get("y").value_or(1.0f);
            list.push_back(p);
            continue;
        }
        LogWarning("Unknown processor '" + spec.name + "' in " + context + "; it is ignored.");
    }
    return list;
}

} // namespace Engine::Input::detail
