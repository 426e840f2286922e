/*
 * Supplies the text side of the dropdown: it writes the caption label and, in each item copy, the
 * label that matches the one in the template.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace Engine::UI
{

void Dropdown::ShowCaption(const std::string& text)
{
    if (TextLabel* label = _captionText.Get())
        label->SetText(text);
}

void Dropdown::ShowItemText(World::SceneObject& itemCopy, const World::SceneObject& itemTemplate,
                            const std::string& text)
{
    // _itemText refers to the label in the template, so Counterpart maps it by position to the
    // same label in the copy. If the label lies outside the item template, nothing is written.
    if (World::SceneObject* label = ItemLabelObject())
        if (World::SceneObject* copy = Counterpart(itemTemplate, itemCopy, *label))
            if (auto* copyLabel = copy->GetComponent<TextLabel>())
                copyLabel->SetText(text);
}

World::SceneObject* Dropdown::ItemLabelObject() const
{
    TextLabel* label = _itemText.Get();
    return label != nullptr ? &label->Object() : nullptr;
}

const Core::FieldList& Dropdown::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<Dropdown>()
                                            .Include<DropdownBase>()
                                            .Add("_captionText", &Dropdown::_captionText, Core::FieldFlags::Authored)
                                            .Add("_itemText", &Dropdown::_itemText, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
