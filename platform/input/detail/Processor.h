#pragma once

#include "platform/math/Vector2.h"

#include <string>
#include <vector>

namespace Engine::Input::detail
{

// A value processor of a binding or action ("ScaleVector2(x=0.01,y=0.01)").
struct Processor
{
    enum class Kind
    {
        ScaleVector2,
    };
    Kind kind = Kind::ScaleVector2;
    float x = 1.0f;
    float y = 1.0f;

    Math::Vector2 Apply(Math::Vector2 value) const;

    // Unknown processors are dropped with a warning naming `context`.
    static std::vector<Processor> ParseList(const std::string& text, const std::string& context);
};

} // namespace Engine::Input::detail
