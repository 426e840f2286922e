/*
 * Builds tweens that drive one UI property towards a given end value. Each public method supplies
 * a getter and a setter for its component, and Make wraps them in closures over a weak reference,
 * so the closures may outlive the component. The returned tween already has that component as its
 * target.
 */
#include "platform/ui/UiTweens.h"

#include "platform/engine/Ref.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

namespace Engine::UI
{

namespace
{
// V is deduced from `end` and fixes the type the tween works in: the getter's result is converted
// to V, and the setter receives a V.
template <class C, class V, class Get, class Set>
Tween::Tween Make(C& component, V end, float duration, Get get, Set set)
{
    // Copied into all three closures; capturing `component` by reference would leave them dangling
    // once it is destroyed.
    World::Ref<C> ref(&component);
    return Tween::Tweens::To<V>([ref, get]() -> V { return ref ? get(*ref) : V{}; },
                                [ref, set](const V& v)
                                {
                                    if (ref)
                                        set(*ref, v);
                                },
                                end, duration)
        .SetTarget(&component, [ref] { return ref.IsAlive(); });
}
} // namespace

Tween::Tween UiTweens::Fade(UiGroup& group, float alpha, float duration)
{
    return Make(
        group, alpha, duration, [](UiGroup& g) { return g.Alpha(); }, [](UiGroup& g, float a) { g.SetAlpha(a); });
}

Tween::Tween UiTweens::Color(Graphic& graphic, const Math::Color& color, float duration)
{
    return Make(
        graphic, color, duration, [](Graphic& g) { return g.Color(); },
        [](Graphic& g, const Math::Color& c) { g.SetColor(c); });
}

Tween::Tween UiTweens::Alpha(Graphic& graphic, float alpha, float duration)
{
    return Make(
        graphic, alpha, duration, [](Graphic& g) { return g.Color().a; },
        [](Graphic& g, float a)
        {
            // Only alpha is replaced: r 1, g 0.5, b 0, a 1 written with 0.25 becomes r 1, g 0.5, b
            // 0, a 0.25.
            Math::Color c = g.Color();
            c.a = a;
            g.SetColor(c);
        });
}

Tween::Tween UiTweens::Fill(Image& image, float fill, float duration)
{
    return Make(
        image, fill, duration, [](Image& i) { return i.Fill(); }, [](Image& i, float f) { i.SetFill(f); });
}

Tween::Tween UiTweens::AnchorOffset(UiRect& rect, const Math::Vector2& offset, float duration)
{
    return Make(
        rect, offset, duration, [](UiRect& r) { return r.AnchorOffset(); },
        [](UiRect& r, const Math::Vector2& v) { r.SetAnchorOffset(v); });
}

} // namespace Engine::UI
