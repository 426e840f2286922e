/*
 * Holds options and a chosen index, and shows a pop-up list built by copying a template. Show
 * makes one item per option from the item toggle in the copy, adds a blocker behind the list and
 * fades the list in. A toggled item calls Choose, which sets the value and hides the list; a click
 * on the blocker just hides it. _expanded says whether the list is open, while _list and _blocker
 * can still refer to objects that are fading out, so Show clears those first.
 */
#include "platform/ui/DropdownBase.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>

namespace Engine::UI
{

namespace
{
// Reuses a component the template already carries, so its authored settings stay and no second one
// is added.
template <class T> T& Ensure(World::SceneObject& object)
{
    if (T* existing = object.GetComponent<T>())
        return *existing;
    return *object.AddComponent<T>();
}
} // namespace

const Core::FieldList& DropdownOption::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<DropdownOption>()
                                            .Add("text", &DropdownOption::text, Core::FieldFlags::Authored)
                                            .Add("image", &DropdownOption::image, Core::FieldFlags::Authored);
    return list;
}

void DropdownBase::SetOptions(std::vector<DropdownOption> options)
{
    _options = std::move(options);
    RefreshCaption();
}

void DropdownBase::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        _options.push_back({text, {}});
    RefreshCaption();
}

void DropdownBase::AddOptions(const std::vector<DropdownOption>& options)
{
    _options.insert(_options.end(), options.begin(), options.end());
    RefreshCaption();
}

void DropdownBase::ClearOptions()
{
    _options.clear();
    RefreshCaption();
}

int DropdownBase::Clamp(int value) const
{
    // std::clamp needs its low bound not above the high one, and an empty list would give a high
    // bound of -1.
    if (_options.empty())
        return 0;
    return std::clamp(value, 0, static_cast<int>(_options.size()) - 1);
}

void DropdownBase::SetValue(int value)
{
    Set(value, true);
}

void DropdownBase::SetValueSilently(int value)
{
    Set(value, false);
}

void DropdownBase::Set(int value, bool notify)
{
    // With three options a value of 7 becomes 2. The comparison comes after clamping, so asking
    // for 7 while 2 is chosen raises no event.
    const int next = Clamp(value);
    if (next == _value)
    {
        RefreshCaption();
        return;
    }
    _value = next;
    RefreshCaption();
    if (notify)
        _onValueChanged.Invoke(_value);
}

void DropdownBase::RefreshCaption()
{
    // The options may have shrunk since the value was set, so it is clamped again before indexing.
    // This can change the value without raising the event.
    _value = Clamp(_value);
    const DropdownOption* option = _options.empty() ? nullptr : &_options[static_cast<std::size_t>(_value)];
    ShowCaption(option != nullptr ? option->text : std::string());
    if (Image* image = _captionImage.Get())
    {
        Sprite* sprite = option != nullptr ? option->image.Get() : nullptr;
        image->SetSprite(sprite);
        image->SetEnabled(sprite != nullptr);
    }
}

World::SceneObject* DropdownBase::Counterpart(const World::SceneObject& source, const World::SceneObject& copy,
                                              const World::SceneObject& original)
{
    // Records sibling indices from original up to source, then replays them in reverse from copy.
    // A label that is child 2 of child 0 gives the path 2, 0 and is found as child 0, then its
    // child 2. The copy must therefore keep the child order of the source.
    std::vector<int> path;
    for (const World::Transform* t = &original.Transform(); t != &source.Transform(); t = t->Parent())
    {
        if (t == nullptr)
            return nullptr;
        path.push_back(t->SiblingIndex());
    }
    const World::Transform* at = &copy.Transform();
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        if (*it >= at->ChildCount())
            return nullptr;
        at = &at->GetChild(*it);
    }
    return &at->Object();
}

World::SceneObject* DropdownBase::MakeBlocker()
{
    const UI::Canvas* canvas = Canvas();
    if (canvas == nullptr)
        return nullptr;
    World::SceneObject& root = canvas->RootCanvas().Object();
    World::SceneObject& blocker = World::SceneObject::Create("Blocker", root);
    auto* blockerCanvas = blocker.AddComponent<UI::Canvas>();
    blockerCanvas->SetOwnSorting(true);
    // One below the list's order, so the items stay on top of the blocker.
    blockerCanvas->SetSortingOrder(kListSortingOrder - 1);
    blocker.AddComponent<UiRaycaster>();
    auto* image = blocker.AddComponent<TextureImage>();
    image->SetColor(Math::Color::Clear());
    UiRect::Ensure(blocker).StretchToFill();
    auto* button = blocker.AddComponent<Button>();
    button->SetTransition(SelectableTransition::None);
    // The blocker hangs under the root canvas, not under this dropdown, so its listener could run
    // after the dropdown is gone; the Ref then yields null.
    World::Ref<DropdownBase> self(this);
    button->OnClick().AddListener(
        [self]
        {
            if (DropdownBase* dropdown = self.Get())
                dropdown->Hide();
        });
    return &blocker;
}

void DropdownBase::Show()
{
    if (!IsActiveAndEnabled() || !IsInteractable() || _expanded)
        return;
    UiRect* templateRect = _template.Get();
    if (templateRect == nullptr)
    {
        Core::Log::Warning("[UI] The dropdown has no template to show.", this);
        return;
    }
    World::SceneObject& templateObject = templateRect->Object();
    // Inactive objects are included because OnEnable keeps the template switched off.
    Toggle* itemToggle = templateObject.GetInChildren<Toggle>(World::Inactive::Include);
    if (itemToggle == nullptr)
    {
        Core::Log::Error("[UI] The dropdown template has no item toggle.", this);
        return;
    }
    DestroyListNow();
    World::SceneObject& itemTemplate = itemToggle->Object();

    World::SceneObject& list = World::Instantiate(templateObject, templateObject.Transform().Parent(), false);
    list.SetName("Dropdown List");
    list.SetActive(true);
    auto& listCanvas = Ensure<UI::Canvas>(list);
    listCanvas.SetOwnSorting(true);
    listCanvas.SetSortingOrder(kListSortingOrder);
    Ensure<UiRaycaster>(list);
    auto& group = Ensure<UiGroup>(list);
    group.SetAlpha(0.0f);

    // The copy's own item serves as the pattern for the rows and is switched off after the loop,
    // so the template itself is not touched.
    World::SceneObject* itemInList = Counterpart(templateObject, list, itemTemplate);
    if (itemInList == nullptr)
    {
        // _list and _expanded are not set yet, so dropping the copy here leaves the dropdown
        // closed.
        World::DestroyNow(list);
        return;
    }
    auto* itemRect = dynamic_cast<UiRect*>(&itemInList->Transform());
    auto* content = dynamic_cast<UiRect*>(itemInList->Transform().Parent());
    const float itemHeight = itemRect != nullptr ? itemRect->Size().y : 0.0f;
    const Math::Vector2 firstOffset = itemRect != nullptr ? itemRect->AnchorOffset() : Math::Vector2{};
    World::SceneObject* labelObject = ItemLabelObject();
    World::SceneObject* imageObject = _itemImage.Get() != nullptr ? &_itemImage->Object() : nullptr;
    World::SceneObject* current = nullptr;
    World::Ref<DropdownBase> self(this);
    for (std::size_t i = 0; i < _options.size(); ++i)
    {
        const DropdownOption& option = _options[i];
        World::SceneObject& item = World::Instantiate(*itemInList, itemInList->Transform().Parent(), false);
        item.SetName("Item " + std::to_string(i) + ": " + option.text);
        item.SetActive(true);
        // Rows run downward from the first: an offset of -10 and a height of 20 put item 2 at -10
        // - 2 * 20 = -50.
        if (auto* rect = dynamic_cast<UiRect*>(&item.Transform()))
            rect->SetAnchorOffset({firstOffset.x, firstOffset.y - static_cast<float>(i) * itemHeight});
        if (labelObject != nullptr)
            ShowItemText(item, itemTemplate, option.text);
        if (imageObject != nullptr)
            if (World::SceneObject* copy = Counterpart(itemTemplate, item, *imageObject))
                if (auto* image = copy->GetComponent<Image>())
                {
                    image->SetSprite(option.image.Get());
                    image->SetEnabled(option.image.Get() != nullptr);
                }
        auto* toggle = item.GetComponent<Toggle>();
        const int index = static_cast<int>(i);
        if (toggle != nullptr)
        {
            // Set silently and before the listener is added, so marking the current option does
            // not count as a choice.
            toggle->SetOnSilently(index == _value);
            // The bool is ignored: switching off the item that is already chosen picks it again,
            // which raises no event but still closes the list.
            toggle->OnValueChanged().AddListener(
                [self, index](bool)
                {
                    if (DropdownBase* dropdown = self.Get())
                        dropdown->Choose(index);
                });
        }
        if (index == _value)
            current = &item;
    }
    itemInList->SetActive(false);

    if (content != nullptr && itemRect != nullptr)
    {
        // Height beyond one item is kept as padding, so it must be read before the resize: content
        // of 28 and an item of 20 leave 8, and five options give 8 + 5 * 20 = 108.
        const float padding = std::max(0.0f, content->Size().y - itemHeight);
        content->SetSizeOnAxis(1, padding + itemHeight * static_cast<float>(_options.size()));
        // A list with few options shrinks to its content.
        if (auto* listRect = dynamic_cast<UiRect*>(&list.Transform()))
            if (auto* viewport = dynamic_cast<UiRect*>(content->Parent()))
            {
                // A viewport of 150 over content of 108 takes 42 off the list's height. Content
                // taller than the viewport gives a negative value and leaves the list as it is.
                const float extra = viewport->Size().y - content->Size().y;
                if (extra > 0.0f)
                    listRect->SetSizeOffset({listRect->SizeOffset().x, listRect->SizeOffset().y - extra});
            }
    }

    _blocker = MakeBlocker();
    _list = &list;
    _expanded = true;
    _fade.Kill();
    // The group can be destroyed while the tween runs, so the tween holds a Ref and checks it on
    // each use.
    World::Ref<UiGroup> groupRef(&group);
    _fade = Tween::Tweens::To<float>([groupRef] { return groupRef ? groupRef->Alpha() : 1.0f; },
                                     [groupRef](float a)
                                     {
                                         if (groupRef)
                                             groupRef->SetAlpha(a);
                                     },
                                     1.0f, kFadeSeconds)
                .SetEase(Tween::Ease::Linear)
                .UseUnscaledTime()
                .SetTarget(&group, [groupRef] { return groupRef.IsAlive(); });
    // Moves the selection into the list, onto the item of the current value. With no options there
    // is no such item.
    if (current != nullptr)
        if (UiEventSystem* es = UiEventSystem::Current())
            es->SetSelected(current);
}

void DropdownBase::Choose(int index)
{
    // Items still exist while the list fades out; a second pick in that time is ignored.
    if (!_expanded)
        return;
    // Value listeners run before the list closes. If one of them calls Hide, the call below
    // returns at once.
    SetValue(index);
    Hide();
}

void DropdownBase::Hide()
{
    if (!_expanded)
        return;
    // Cleared at the start of the fade, so Show can open a new list in the meantime. _list and
    // _blocker stay set so that DestroyListNow can find the old objects.
    _expanded = false;
    World::SceneObject* list = _list.Get();
    UiGroup* group = list != nullptr ? list->GetComponent<UiGroup>() : nullptr;
    _fade.Kill();
    if (group == nullptr)
    {
        DestroyListNow();
    }
    else
    {
        World::Ref<UiGroup> groupRef(group);
        World::Ref<DropdownBase> self(this);
        // Copies, so that completion destroys the objects this fade belongs to, whatever _list and
        // _blocker hold by then.
        World::Ref<World::SceneObject> listRef = _list;
        World::Ref<World::SceneObject> blockerRef = _blocker;
        _fade = Tween::Tweens::To<float>([groupRef] { return groupRef ? groupRef->Alpha() : 0.0f; },
                                         [groupRef](float a)
                                         {
                                             if (groupRef)
                                                 groupRef->SetAlpha(a);
                                         },
                                         0.0f, kFadeSeconds)
                    .SetEase(Tween::Ease::Linear)
                    .UseUnscaledTime()
                    .OnComplete(
                        [listRef, blockerRef]
                        {
                            if (World::SceneObject* l = listRef.Get())
                                World::Destroy(*l);
                            if (World::SceneObject* b = blockerRef.Get())
                                World::Destroy(*b);
                        });
    }
    // Brings the selection back from the closing list to the dropdown, unless the dropdown is
    // itself inactive or disabled.
    if (IsActiveAndEnabled())
        Select();
}

void DropdownBase::DestroyListNow()
{
    _fade.Kill();
    if (World::SceneObject* list = _list.Get())
        World::Destroy(*list);
    if (World::SceneObject* blocker = _blocker.Get())
        World::Destroy(*blocker);
    _list = nullptr;
    _blocker = nullptr;
}

void DropdownBase::OnPointerClick(PointerEventData& data)
{
    if (data.button == PointerButton::Left)
        Show();
}

void DropdownBase::OnSubmit(UiEventData& data)
{
    (void)data;
    Show();
}

void DropdownBase::OnCancel(UiEventData& data)
{
    (void)data;
    Hide();
}

void DropdownBase::OnEnable()
{
    Selectable::OnEnable();
    // The template is only a pattern for copies, so it is kept inactive; Show activates the copy
    // instead.
    if (UiRect* templateRect = _template.Get(); templateRect != nullptr && templateRect->Object().ActiveSelf())
        templateRect->Object().SetActive(false);
    // _value is an authored field and may lie outside the options; this also brings it into range.
    RefreshCaption();
}

void DropdownBase::OnDisable()
{
    // Closes directly instead of through Hide, so there is no fade to wait for when the dropdown
    // goes away.
    _expanded = false;
    DestroyListNow();
    Selectable::OnDisable();
}

const Core::FieldList& DropdownBase::Fields()
{
    // Built once, on the first call. Show and Hide are listed by name beside the authored fields.
    static const Core::FieldList list =
        Core::FieldList::Of<DropdownBase>()
            .Include<Selectable>()
            .Add("_options", &DropdownBase::_options, Core::FieldFlags::Authored)
            .Add("_value", &DropdownBase::_value, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_onValueChanged", &DropdownBase::_onValueChanged, Core::FieldFlags::Authored)
            .Add("_template", &DropdownBase::_template, Core::FieldFlags::Authored)
            .Add("_captionImage", &DropdownBase::_captionImage, Core::FieldFlags::Authored)
            .Add("_itemImage", &DropdownBase::_itemImage, Core::FieldFlags::Authored)
            .Method("Show", &DropdownBase::Show)
            .Method("Hide", &DropdownBase::Hide);
    return list;
}

} // namespace Engine::UI
