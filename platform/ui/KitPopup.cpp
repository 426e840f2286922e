/*
 * Opens and closes a popup by animating its scale and alpha together with the colour alpha of a
 * generated background. Open and Close both stop the running tweens and hand new targets to
 * Animate; a close ends when the fade's completion callback reaches FinishClose, which destroys or
 * deactivates the object. The _open and _closing flags tell the phases apart: _open stays set
 * through the closing animation, so the rest scale taken at the first Open survives a reopen.
 * OnDisable undoes the same state when the object is switched off by other means.
 */
#include "platform/ui/KitPopup.h"

#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiGroup.h"

namespace Engine::UI
{

namespace
{
// The group is added on first use, so a popup needs no UiGroup of its own for the fades to work.
UiGroup& GroupOf(World::SceneObject& object)
{
    if (UiGroup* group = object.GetComponent<UiGroup>())
        return *group;
    return *object.AddComponent<UiGroup>();
}
} // namespace

void KitPopup::KillAnimation()
{
    for (Tween::Tween& tween : _animation)
        tween.Kill();
    _animation.clear();
}

void KitPopup::Open()
{
    if (IsOpen())
        return;
    // A close still in progress must stop here, or its completion callback would finish the close
    // of a popup that has just reopened.
    KillAnimation();
    // During a closing animation _open is still true and the scale is partly shrunk. Reading it
    // then would make, say, 0.9 the new rest scale instead of 1.
    if (!_open)
        _restScale = Transform().LocalScale();
    _closing = false;
    _open = true;
    Object().SetActive(true);
    // Reopening during a close finds the old background still there and reuses it.
    if (_background && !_backgroundObject)
        MakeBackground();
    UiGroup& group = GroupOf(Object());
    group.SetAlpha(0.0f);
    Transform().SetLocalScale(_restScale * kClosedScale);
    if (TextureImage* image = _backgroundObject ? _backgroundObject->GetComponent<TextureImage>() : nullptr)
        image->SetColor({_backgroundColor.r, _backgroundColor.g, _backgroundColor.b, 0.0f});
    Animate(1.0f, 1.0f, _backgroundColor.a, kOpenSeconds, false);
}

void KitPopup::Close()
{
    if (!IsOpen())
        return;
    // Set before the animation starts, so IsOpen turns false at once and a second Close returns
    // early.
    _closing = true;
    KillAnimation();
    Animate(kClosedScale, 0.0f, 0.0f, kCloseSeconds, true);
}

// Starts up to three parallel tweens from the current values to the given targets; scale is a
// factor on _restScale. The callbacks hold Refs and test them on each use, because the popup, its
// group or the background may be gone while a tween is still held. Unscaled time keeps the popup
// moving when game time is slowed or stopped.
void KitPopup::Animate(float scale, float alpha, float backgroundAlpha, float seconds, bool finishClose)
{
    World::Ref<KitPopup> self(this);
    World::Ref<UiGroup> group(&GroupOf(Object()));
    World::Ref<World::Transform> transform(&Transform());
    auto alive = [self] { return self.IsAlive(); };
    _animation.push_back(Tween::Tweens::To<Math::Vector3>(
                             [transform] { return transform ? transform->LocalScale() : Math::Vector3::One(); },
                             [transform](const Math::Vector3& v)
                             {
                                 if (transform)
                                     transform->SetLocalScale(v);
                             },
                             _restScale * scale, seconds)
                             .UseUnscaledTime()
                             .SetTarget(this, alive));
    Tween::Tween fade = Tween::Tweens::To([group] { return group ? group->Alpha() : 1.0f; },
                                          [group](float a)
                                          {
                                              if (group)
                                                  group->SetAlpha(a);
                                          },
                                          alpha, seconds)
                            .UseUnscaledTime()
                            .SetTarget(this, alive);
    // The close hangs on the alpha fade because that tween exists with or without a background.
    if (finishClose)
        fade.OnComplete(
            [self]
            {
                if (KitPopup* popup = self.Get())
                    popup->FinishClose();
            });
    _animation.push_back(fade);
    if (World::SceneObject* background = _backgroundObject.Get())
    {
        World::Ref<TextureImage> image(background->GetComponent<TextureImage>());
        _animation.push_back(Tween::Tweens::To([image] { return image ? image->Color().a : 0.0f; },
                                               [image](float a)
                                               {
                                                   if (image)
                                                   {
                                                       // Only alpha is replaced; red, green and blue are
                                                       // read back from the image each step.
                                                       Math::Color c = image->Color();
                                                       c.a = a;
                                                       image->SetColor(c);
                                                   }
                                               },
                                               backgroundAlpha, seconds)
                                 .UseUnscaledTime()
                                 .SetTarget(this, alive));
    }
}

void KitPopup::FinishClose()
{
    // Tells OnDisable that a deactivation during this call is part of the close, so it leaves the
    // state alone.
    _finishing = true;
    _animation.clear();
    DropBackground();
    _open = false;
    _closing = false;
    if (_destroyOnClose)
    {
        World::Destroy(Object());
    }
    else
    {
        Object().SetActive(false);
        // The next Open reads the rest scale from the transform. Left at 0.85, it would become the
        // new rest scale and the popup would start from 0.7225 and end at 0.85.
        Transform().SetLocalScale(_restScale);
        GroupOf(Object()).SetAlpha(1.0f);
    }
    _finishing = false;
}

// Creates the background as a sibling, not a child, so the popup's own scale and group alpha do
// not apply to it.
void KitPopup::MakeBackground()
{
    World::Transform* parent = Transform().Parent();
    World::SceneObject& background = parent != nullptr
                                         ? World::SceneObject::Create(Object().Name() + " Background", *parent)
                                         : World::SceneObject::Create(Object().Name() + " Background");
    auto* image = background.AddComponent<TextureImage>();
    image->SetColor(_backgroundColor);
    image->SetTakesRaycasts(true);
    // Just behind the popup.
    background.Transform().SetSiblingIndex(Transform().SiblingIndex());
    _backgroundObject = &background;
    FitBackground();
}

void KitPopup::FitBackground()
{
    World::SceneObject* background = _backgroundObject.Get();
    if (background == nullptr)
        return;
    // Without a canvas there are no corners to measure, so the background just fills its parent.
    UiRect& rect = UiRect::Ensure(*background);
    const UI::Canvas* canvas = Canvas();
    if (canvas == nullptr)
    {
        rect.StretchToFill();
        return;
    }
    // Cover the whole root canvas, whatever rect the popup's parent has.
    const auto corners = canvas->RootCanvas().Rect().WorldCorners();
    Math::Vector3 low = corners[0];
    Math::Vector3 high = corners[2];
    if (World::Transform* parent = rect.Parent())
    {
        // The corners are world positions, while size and offset are set in the parent's space.
        low = parent->WorldToLocalPoint(low);
        high = parent->WorldToLocalPoint(high);
    }
    const Math::Rect parentRect = rect.ParentRect();
    const Math::Vector2 size{high.x - low.x, high.y - low.y};
    // With both anchors at the parent's middle, the offset is the distance between the two
    // centres. A canvas spanning -960 to 960 in a parent rect with x -100 and width 400 gives 0 -
    // 100 = -100.
    const Math::Vector2 centre{(low.x + high.x) * 0.5f - (parentRect.x + parentRect.width * 0.5f),
                               (low.y + high.y) * 0.5f - (parentRect.y + parentRect.height * 0.5f)};
    const Math::Vector2 half{0.5f, 0.5f};
    // This runs every late update, so each setter is called only when its value differs.
    if (!(rect.AnchorMin() == half) || !(rect.AnchorMax() == half))
        rect.SetAnchors(half, half);
    if (!(rect.Pivot() == half))
        rect.SetPivot(half);
    if (!(rect.SizeOffset() == size))
        rect.SetSizeOffset(size);
    if (!(rect.AnchorOffset() == centre))
        rect.SetAnchorOffset(centre);
}

void KitPopup::DropBackground()
{
    if (World::SceneObject* background = _backgroundObject.Get())
        World::Destroy(*background);
    // Cleared at once so that the next Open builds a new background.
    _backgroundObject = nullptr;
}

// Refitting each frame follows changes in the canvas size or the parent's placement.
void KitPopup::OnLateUpdate()
{
    FitBackground();
}

void KitPopup::OnDisable()
{
    if (_finishing)
        return;
    // Deactivated from outside while open: no animation will finish the close.
    KillAnimation();
    DropBackground();
    // _restScale is valid only after an Open; without this test, disabling a popup that was never
    // opened would overwrite its scale with the default. The check also covers a close cut short,
    // as _open is still true then.
    if (_open)
    {
        Transform().SetLocalScale(_restScale);
        if (UiGroup* group = GetComponent<UiGroup>())
            group->SetAlpha(1.0f);
    }
    _open = false;
    _closing = false;
}

// The background is a separate object, so it has to be removed explicitly when the popup goes.
void KitPopup::OnDestroy()
{
    KillAnimation();
    DropBackground();
}

// Only the three authored settings are listed; the phase flags, rest scale and tweens are runtime
// state.
const Core::FieldList& KitPopup::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<KitPopup>()
            .Add("_background", &KitPopup::_background, Core::FieldFlags::Authored)
            .Add("_backgroundColor", &KitPopup::_backgroundColor, Core::FieldFlags::Authored)
            .Add("_destroyOnClose", &KitPopup::_destroyOnClose, Core::FieldFlags::Authored)
            .Method("Open", &KitPopup::Open)
            .Method("Close", &KitPopup::Close);
    return list;
}

} // namespace Engine::UI
