#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <functional>
#include <optional>

namespace Engine::World
{
class SceneObject;
}

namespace Engine::Tween
{

// Read and write one value of an object, for a tween component kind this module cannot see.
template <class T> struct TweenValueAccess
{
    std::function<T()> get;
    std::function<void(const T&)> set;
    // The tween's target (for Tweens::Kill) and whether it still lives.
    const void* target = nullptr;
    std::function<bool()> alive;
};

// Where fade, colour and anchored-position tween components find their values: the UI module (which builds on
// tweens, so this module cannot call it) adds resolvers for its groups, graphics and rects at start-up. Resolvers
// are asked in the order added; the first that answers wins.
class TweenComponentTargets
{
  public:
    using FloatResolver = std::function<std::optional<TweenValueAccess<float>>(World::SceneObject&)>;
    using ColorResolver = std::function<std::optional<TweenValueAccess<Math::Color>>(World::SceneObject&)>;
    using Vector2Resolver = std::function<std::optional<TweenValueAccess<Math::Vector2>>(World::SceneObject&)>;

    static void AddFade(FloatResolver resolver);
    static void AddColor(ColorResolver resolver);
    static void AddAnchoredPosition(Vector2Resolver resolver);

    static std::optional<TweenValueAccess<float>> Fade(World::SceneObject& object);
    static std::optional<TweenValueAccess<Math::Color>> Color(World::SceneObject& object);
    static std::optional<TweenValueAccess<Math::Vector2>> AnchoredPosition(World::SceneObject& object);

    // Forgets every resolver.
    static void Clear();
};

} // namespace Engine::Tween
