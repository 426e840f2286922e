/*
 * Lists the input settings by name so that they can be reached through the field list.
 */
#include "platform/input/InputSettings.h"

namespace Engine::Input
{

const Core::FieldList& InputSettings::Fields()
{
    using Core::FieldFlags;
    constexpr auto flags = FieldFlags::Authored | FieldFlags::Named;
    // Built on the first call and reused. Code looks settings up by these strings, so renaming one
    // breaks such lookups even though everything still compiles.
    static const Core::FieldList list =
        Core::FieldList::Of<InputSettings>()
            .Add("defaultTapTime", &InputSettings::defaultTapTime, flags)
            .Add("multiTapDelayTime", &InputSettings::multiTapDelayTime, flags)
            .Add("defaultHoldTime", &InputSettings::defaultHoldTime, flags)
            .Add("defaultButtonPressPoint", &InputSettings::defaultButtonPressPoint, flags)
            .Add("buttonReleaseThreshold", &InputSettings::buttonReleaseThreshold, flags);
    return list;
}

} // namespace Engine::Input
