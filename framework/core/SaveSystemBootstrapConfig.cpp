/*
 * Lists the save-system options by name for the engine's field mechanism.
 */
#include "framework/core/SaveSystemBootstrapConfig.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo
{

const Engine::Core::FieldList& SaveSystemBootstrapConfig::Fields()
{
    using C = SaveSystemBootstrapConfig;
    // Built on the first call and shared afterwards. The order here differs from
    // ToRuntimeConfiguration, which passes the two keys first; that call is positional, so
    // swapping two strings or two flags there would still compile.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("_autoCreateDefaultSlot", &C::_autoCreateDefaultSlot)
                                                    .Add("_selectDefaultSlotOnInit", &C::_selectDefaultSlotOnInit)
                                                    .Add("_defaultSlotDisplayName", &C::_defaultSlotDisplayName)
                                                    .Add("_metadataKey", &C::_metadataKey)
                                                    .Add("_slotKeyPrefix", &C::_slotKeyPrefix)
                                                    .Add("_defaultCloudEnabled", &C::_defaultCloudEnabled);
    return list;
}

} // namespace DIVovoziDozo
