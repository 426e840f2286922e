#pragma once

namespace Engine::World
{

// Whether a search also looks at objects that are not active in the hierarchy.
enum class Inactive
{
    Exclude,
    Include,
};

} // namespace Engine::World
