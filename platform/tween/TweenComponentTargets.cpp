/*
 * Keeps one process-wide list of resolver callbacks for each kind of value, where the Add calls
 * append to a list and the lookups walk it until a resolver returns an accessor.
 */
#include "platform/tween/TweenComponentTargets.h"

#include <utility>
#include <vector>

namespace Engine::Tween
{
namespace
{
struct Resolvers
{
    std::vector<TweenComponentTargets::FloatResolver> fade;
    std::vector<TweenComponentTargets::ColorResolver> color;
    std::vector<TweenComponentTargets::Vector2Resolver> anchored;
};

Resolvers& All()
{
    // Allocated on first use and not deleted, so the lists stay usable while other static objects
    // are destroyed at exit.
    static auto* resolvers = new Resolvers();
    return *resolvers;
}

template <class R>
auto FirstAnswer(const std::vector<R>& resolvers, World::SceneObject& object) -> decltype(resolvers.front()(object))
{
    // An empty optional passes the object on to the next resolver. A resolver must not add to the
    // same list while it is being asked, since push_back may reallocate the vector under this
    // loop.
    for (const R& resolver : resolvers)
        if (auto access = resolver(object))
            return access;
    return std::nullopt;
}
} // namespace

void TweenComponentTargets::AddFade(FloatResolver resolver)
{
    All().fade.push_back(std::move(resolver));
}

void TweenComponentTargets::AddColor(ColorResolver resolver)
{
    All().color.push_back(std::move(resolver));
}

void TweenComponentTargets::AddAnchoredPosition(Vector2Resolver resolver)
{
    All().anchored.push_back(std::move(resolver));
}

std::optional<TweenValueAccess<float>> TweenComponentTargets::Fade(World::SceneObject& object)
{
    return FirstAnswer(All().fade, object);
}

std::optional<TweenValueAccess<Math::Color>> TweenComponentTargets::Color(World::SceneObject& object)
{
    return FirstAnswer(All().color, object);
}

std::optional<TweenValueAccess<Math::Vector2>> TweenComponentTargets::AnchoredPosition(World::SceneObject& object)
{
    return FirstAnswer(All().anchored, object);
}

void TweenComponentTargets::Clear()
{
    All() = Resolvers();
}

} // namespace Engine::Tween
