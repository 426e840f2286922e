/*
 * Supplies the rich-text side of a dropdown: it writes the caption and, for an item copied from
 * the template, looks up the label in the copy that matches the template's label and sets its
 * text. Where a label is unset, the text is skipped.
 */
#include "platform/ui/RichDropdown.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace Engine::UI
{

void RichDropdown::ShowCaption(const std::string& text)
{
    if (RichTextLabel* label = _captionText.Get())
        label->SetText(text);
}

void RichDropdown::ShowItemText(World::SceneObject& itemCopy, const World::SceneObject& itemTemplate,
                                const std::string& text)
{
    // The template's own label is left alone; only its match within the copy is changed.
    if (World::SceneObject* label = ItemLabelObject())
        if (World::SceneObject* copy = Counterpart(itemTemplate, itemCopy, *label))
            if (auto* copyLabel = copy->GetComponent<RichTextLabel>())
                copyLabel->SetText(text);
}

World::SceneObject* RichDropdown::ItemLabelObject() const
{
    RichTextLabel* label = _itemText.Get();
    return label != nullptr ? &label->Object() : nullptr;
}

const Core::FieldList& RichDropdown::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<RichDropdown>()
            .Include<DropdownBase>()
            .Add("_captionText", &RichDropdown::_captionText, Core::FieldFlags::Authored)
            .Add("_itemText", &RichDropdown::_itemText, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
