/*
 * Assembles overlay objects in code from rects, images, labels and buttons. A caller first makes a
 * root, which carries the canvas, scaler and raycaster, then adds a blocker and controls as
 * children. Input needs an event system, which is added to the root only when no other is current.
 */
#include "platform/ui/UiBuild.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace Engine::UI
{

World::SceneObject& Place(World::SceneObject& parent, const std::string& name, Math::Vector2 anchor,
                          Math::Vector2 offset, Math::Vector2 size)
{
    auto& object = World::SceneObject::Create(name, parent);
    auto& rect = UiRect::Ensure(object);
    // Equal anchors pin the rect to a single point, so the size offset is its whole size and does
    // not follow the parent's.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(offset);
    return object;
}

TextLabel& AddLabel(World::SceneObject& object, const std::string& text, float fontSize, bool bold, Math::Color color)
{
    auto* label = object.AddComponent<TextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetFontStyle(bold ? FontStyle::Bold : FontStyle::Normal);
    label->SetAlignment(TextAlignment::MiddleCenter);
    label->SetColor(color);
    // Rich text off: texts such as product names come from data and must show as written.
    label->SetRichText(false);
    // The label lies over the button's image, so it must let clicks through to what is beneath it.
    label->SetTakesRaycasts(false);
    return *label;
}

Button& AddButton(World::SceneObject& parent, const std::string& name, const std::string& text, Math::Vector2 anchor,
                  Math::Vector2 offset, Math::Vector2 size, Math::Color fill, float fontSize, Math::Color textColor)
{
    auto& object = Place(parent, name, anchor, offset, size);
    auto* image = object.AddComponent<Image>();
    image->SetColor(fill);
    auto* button = object.AddComponent<Button>();
    // The button shows its states on the same image that gives it its fill.
    button->SetTargetGraphic(image);
    // The caption gets a copy of the button's size at this moment; resizing the button later does
    // not resize it.
    auto& caption = Place(object, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    AddLabel(caption, text, fontSize, true, textColor);
    return *button;
}

World::SceneObject& CreateOverlayRoot(const std::string& name, int sortingOrder)
{
    auto& root = World::SceneObject::Create(name);
    // The root has no parent, and marking it persistent keeps it across scene changes.
    World::Scenes::MarkPersistent(root);
    auto* canvas = root.AddComponent<Canvas>();
    canvas->SetRenderMode(CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = root.AddComponent<CanvasScaler>();
    scaler->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    root.AddComponent<UiRaycaster>();
    EnsureEventSystem(root);
    return root;
}

void AddBlocker(World::SceneObject& root, Math::Color color)
{
    auto& blocker = World::SceneObject::Create("Blocker", root);
    // Stretched rather than sized, so it covers the root at any resolution.
    UiRect::Ensure(blocker).StretchToFill();
    blocker.AddComponent<Image>()->SetColor(color);
}

void EnsureEventSystem(World::SceneObject& root)
{
    // The second test covers a root whose own event system exists but is not the current one, so
    // repeated calls do not add a second.
    if (UiEventSystem::Current() != nullptr || root.GetComponent<UiEventSystem>() != nullptr)
        return;
    root.AddComponent<UiEventSystem>();
    if (root.GetComponent<StandalonePointerModule>() == nullptr)
        root.AddComponent<StandalonePointerModule>();
}

} // namespace Engine::UI
