/*
 * Binds the dropdown base to RichTextLabel: it holds the caption and item label references and
 * overrides the hooks through which the texts are shown.
 */
#pragma once

#include "platform/ui/DropdownBase.h"
#include "platform/ui/RichTextLabel.h"

namespace Engine::UI
{

// A dropdown with rich-text labels.
class RichDropdown : public DropdownBase
{
  public:
    RichTextLabel* CaptionText() const { return _captionText.Get(); }
    void SetCaptionText(RichTextLabel* label) { _captionText = label; }
    RichTextLabel* ItemText() const { return _itemText.Get(); }
    void SetItemText(RichTextLabel* label) { _itemText = label; }

    static const Core::FieldList& Fields();

  protected:
    void ShowCaption(const std::string& text) override;
    void ShowItemText(World::SceneObject& itemCopy, const World::SceneObject& itemTemplate,
                      const std::string& text) override;
    World::SceneObject* ItemLabelObject() const override;

  private:
    World::Ref<RichTextLabel> _captionText;
    // Refers to the label inside the item template, not to one in a copy; when null, item texts
    // are not shown.
    World::Ref<RichTextLabel> _itemText;
};

} // namespace Engine::UI
