#include "platform/audio/MiddlewareSettings.h"

#include "platform/assets/AssetRef.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"

namespace Engine::Audio
{

namespace
{

struct SettingsSlot
{
    Assets::AssetRef<MiddlewareSettings> settings;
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

void MiddlewareSettings::RegisterType()
{
    static const bool registered = []
    {
        Assets::RegisterAssetType<MiddlewareSettings>("Engine.Audio.MiddlewareSettings", "Engine.Audio");
        return true;
    }();
    (void)registered;
}

MiddlewareSettings* MiddlewareSettings::Instance()
{
    SettingsSlot& slot = Slot();
    if (MiddlewareSettings* settings = slot.settings.Get())
        return settings;
    // Settings that went with their asset (a reset of the resources) are looked for again.
    if (slot.loadTried && !slot.held)
        return nullptr;
    slot.loadTried = true;
    RegisterType();
    slot.settings = Assets::Resources::Load<MiddlewareSettings>(ResourcePath);
    slot.held = slot.settings.Get() != nullptr;
    return slot.settings.Get();
}

MiddlewareSettings* MiddlewareSettings::Current()
{
    return Slot().settings.Get();
}

void MiddlewareSettings::SetInstance(MiddlewareSettings* settings)
{
    Slot().settings = settings;
    Slot().loadTried = settings != nullptr;
    Slot().held = settings != nullptr;
}

const Core::FieldList& MiddlewareSettings::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<MiddlewareSettings>().Add(
        "loadBanksAtStart", &MiddlewareSettings::loadBanksAtStart, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::Audio
