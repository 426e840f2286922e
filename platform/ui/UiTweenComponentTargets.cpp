/*
 * Finds which UI value a fade, colour or anchored-position tween should drive on a given scene
 * object. Each resolver looks for a suitable component and returns accessors bound to it through a
 * weak reference, or nullopt when the object has none. Register hands the three resolvers to the
 * tween module, which reaches UI values through them.
 */
#include "platform/ui/UiTweenComponentTargets.h"

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/TweenComponentTargets.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

#include <optional>

namespace Engine::UI
{

namespace
{
using Tween::TweenValueAccess;

// Reads and writes through a weak reference, so a tween that outlives its component neither reads nor writes freed
// memory and ends as its target is gone.
template <class T, class C, class Get, class Set> TweenValueAccess<T> Access(C& component, Get get, Set set)
{
    World::Ref<C> ref(&component);
    TweenValueAccess<T> access;
    // Once the component is gone this yields a value-initialised T, such as 0 for a float, instead
    // of dereferencing.
    access.get = [ref, get]() -> T { return ref ? get(*ref) : T{}; };
    access.set = [ref, set](const T& value)
    {
        if (ref)
            set(*ref, value);
    };
    // A raw address that can dangle after the component's destruction; the closures here go
    // through `ref` instead.
    access.target = &component;
    access.alive = [ref] { return ref.IsAlive(); };
    return access;
}

std::optional<TweenValueAccess<float>> FadeOf(World::SceneObject& object)
{
    // The group is tried first, so an object with both a UiGroup and a Graphic fades through the
    // group and keeps its graphic's colour unchanged.
    if (auto* group = object.GetComponent<UiGroup>())
        return Access<float>(
            *group, [](UiGroup& g) { return g.Alpha(); }, [](UiGroup& g, float a) { g.SetAlpha(a); });
    if (auto* graphic = object.GetComponent<Graphic>())
        return Access<float>(
            *graphic, [](Graphic& g) { return g.Color().a; },
            [](Graphic& g, float a)
            {
                // The colour is read again at each write, so red, green and blue changed meanwhile
                // are kept.
                Math::Color c = g.Color();
                c.a = a;
                g.SetColor(c);
            });
    return std::nullopt;
}

std::optional<TweenValueAccess<Math::Color>> ColorOf(World::SceneObject& object)
{
    if (auto* graphic = object.GetComponent<Graphic>())
        return Access<Math::Color>(
            *graphic, [](Graphic& g) { return g.Color(); }, [](Graphic& g, const Math::Color& c) { g.SetColor(c); });
    return std::nullopt;
}

std::optional<TweenValueAccess<Math::Vector2>> AnchoredPositionOf(World::SceneObject& object)
{
    // Only objects that already are UI rects: asking must not turn a 3D object's transform into one.
    if (auto* rect = dynamic_cast<UiRect*>(&object.Transform()))
        return Access<Math::Vector2>(
            *rect, [](UiRect& r) { return r.AnchorOffset(); },
            [](UiRect& r, const Math::Vector2& v) { r.SetAnchorOffset(v); });
    return std::nullopt;
}
} // namespace

void UiTweenComponentTargets::Register()
{
    static bool registered = false;
    if (registered)
        return;
    // Without this flag a repeated call would hand the same resolvers over again.
    registered = true;
    Tween::TweenComponentTargets::AddFade(FadeOf);
    Tween::TweenComponentTargets::AddColor(ColorOf);
    Tween::TweenComponentTargets::AddAnchoredPosition(AnchoredPositionOf);
}

} // namespace Engine::UI
