#include "platform/ui/RichTextSettings.h"

#include "platform/assets/Resources.h"

namespace Engine::UI
{

namespace
{

struct SettingsSlot
{
    Assets::AssetRef<RichTextSettings> settings;
    // Labels ask for the default sheet every frame: a missing file is looked for once, not every time.
    bool loadTried = false;
    // The slot was given settings (loaded or set), so finding it empty means they were destroyed.
    bool held = false;
};

SettingsSlot& Slot()
{
    static SettingsSlot slot;
    return slot;
}

} // namespace

RichTextSettings* RichTextSettings::Instance()
{
    SettingsSlot& slot = Slot();
    if (RichTextSettings* settings = slot.settings.Get())
        return settings;
    // Settings that went with their asset (a reset of the resources) are looked for again.
    if (slot.loadTried && !slot.held)
        return nullptr;
    slot.loadTried = true;
    slot.settings = Assets::Resources::Load<RichTextSettings>(ResourcePath);
    slot.held = slot.settings.Get() != nullptr;
    return slot.settings.Get();
}

void RichTextSettings::SetInstance(RichTextSettings* settings)
{
    Slot().settings = settings;
    Slot().loadTried = settings != nullptr;
    Slot().held = settings != nullptr;
}

TextStyleSheet* RichTextSettings::DefaultStyleSheet()
{
    RichTextSettings* settings = Instance();
    return settings != nullptr ? settings->defaultStyleSheet.Get() : nullptr;
}

void RichTextSettings::SetDefaultStyleSheet(TextStyleSheet* sheet)
{
    if (RichTextSettings* settings = Instance())
        settings->defaultStyleSheet = sheet;
}

const Core::FieldList& RichTextSettings::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<RichTextSettings>()
            .Add("defaultFont", &RichTextSettings::defaultFont, Core::FieldFlags::Authored)
            .Add("defaultFontSize", &RichTextSettings::defaultFontSize, Core::FieldFlags::Authored)
            .Add("defaultStyleSheet", &RichTextSettings::defaultStyleSheet, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
