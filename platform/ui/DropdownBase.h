#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace Engine::UI
{

class Toggle;

// One entry of a dropdown.
struct DropdownOption
{
    std::string text;
    Assets::AssetRef<Sprite> image;

    static const Core::FieldList& Fields();
};

// What Dropdown and RichDropdown share; they differ only in the kind of label on the caption and the items. The
// template (kept inactive) holds a scroll view with a masked viewport, its content, and one item with a toggle,
// the item label and optionally an image. Show copies it as "Dropdown List" under the template's parent with its
// own sorting canvas (order 30000) and raycaster, one item per option (the current one on), and puts a full-screen
// blocker behind it that closes the list. Choosing an item sets Value, notifies and hides; Hide fades the list out
// over 0.15 s of unscaled time and then destroys list and blocker.
class DropdownBase : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
  public:
    static constexpr int kListSortingOrder = 30000;
    static constexpr float kFadeSeconds = 0.15f;

    const std::vector<DropdownOption>& Options() const { return _options; }
    void SetOptions(std::vector<DropdownOption> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& options);
    void ClearOptions();

    // The chosen index, clamped to the options.
    int Value() const { return _value; }
    void SetValue(int value);
    void SetValueSilently(int value);
    UiEvent<int>& OnValueChanged() { return _onValueChanged; }
    void SetOnValueChanged(UiEvent<int> event) { _onValueChanged = std::move(event); }

    UiRect* Template() const { return _template.Get(); }
    void SetTemplate(UiRect* templateRect) { _template = templateRect; }
    Image* CaptionImage() const { return _captionImage.Get(); }
    void SetCaptionImage(Image* image) { _captionImage = image; }
    Image* ItemImage() const { return _itemImage.Get(); }
    void SetItemImage(Image* image) { _itemImage = image; }

    // Clamps Value to the options and shows the chosen one on the caption.
    void RefreshCaption();
    void Show();
    void Hide();
    bool IsExpanded() const { return _expanded; }
    // The shown list, while there is one.
    World::SceneObject* List() const { return _list.Get(); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(UiEventData& data) override;
    void OnCancel(UiEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The caption and item labels of the concrete kind.
    virtual void ShowCaption(const std::string& text) = 0;
    // The item label in a copied item: the copy of the authored item label.
    virtual void ShowItemText(World::SceneObject& itemCopy, const World::SceneObject& itemTemplate,
                              const std::string& text) = 0;
    // The object of the authored item label (for finding its copy), or null.
    virtual World::SceneObject* ItemLabelObject() const = 0;

    // The copy of `original` (an object inside `source`) within `copy`, found by the path below `source`.
    static World::SceneObject* Counterpart(const World::SceneObject& source, const World::SceneObject& copy,
                                           const World::SceneObject& original);

  private:
    void Set(int value, bool notify);
    int Clamp(int value) const;
    World::SceneObject* MakeBlocker();
    void Choose(int index);
    void DestroyListNow();

    std::vector<DropdownOption> _options;
    int _value = 0;
    UiEvent<int> _onValueChanged;
    World::Ref<UiRect> _template;
    World::Ref<Image> _captionImage;
    World::Ref<Image> _itemImage;

    bool _expanded = false;
    World::Ref<World::SceneObject> _list;
    World::Ref<World::SceneObject> _blocker;
    Tween::Tween _fade;
};

} // namespace Engine::UI
