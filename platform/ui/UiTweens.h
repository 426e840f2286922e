#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/Tween.h"

namespace Engine::UI
{

class Graphic;
class Image;
class UiGroup;
class UiRect;

// Tweens of UI values. Each tween's target is the component (Tweens::Kill(&component) stops it) and it ends
// without completing when the component is destroyed.
class UiTweens
{
  public:
    static Tween::Tween Fade(UiGroup& group, float alpha, float duration);
    static Tween::Tween Color(Graphic& graphic, const Math::Color& color, float duration);
    static Tween::Tween Alpha(Graphic& graphic, float alpha, float duration);
    static Tween::Tween Fill(Image& image, float fill, float duration);
    static Tween::Tween AnchorOffset(UiRect& rect, const Math::Vector2& offset, float duration);
};

} // namespace Engine::UI
