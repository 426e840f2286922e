/*
 * Binds the dropdown base class to two text labels, one for the caption and one for the items, by
 * overriding the hooks the base calls when it refreshes and shows.
 */
#pragma once

#include "platform/ui/DropdownBase.h"
#include "platform/ui/TextLabel.h"

namespace Engine::UI
{

// A dropdown with plain labels.
class Dropdown : public DropdownBase
{
  public:
    TextLabel* CaptionText() const { return _captionText.Get(); }
    void SetCaptionText(TextLabel* label) { _captionText = label; }
    TextLabel* ItemText() const { return _itemText.Get(); }
    void SetItemText(TextLabel* label) { _itemText = label; }

    static const Core::FieldList& Fields();

  protected:
    void ShowCaption(const std::string& text) override;
    void ShowItemText(World::SceneObject& itemCopy, const World::SceneObject& itemTemplate,
                      const std::string& text) override;
    World::SceneObject* ItemLabelObject() const override;

  private:
    World::Ref<TextLabel> _captionText;
    // Refers to the template's label, not to one in an open list; ShowItemText finds the match in
    // each copy.
    World::Ref<TextLabel> _itemText;
};

} // namespace Engine::UI
