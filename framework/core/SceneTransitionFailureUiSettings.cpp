/*
 * Lists the failure popup's options by name for the engine's field mechanism, including the
 * template reference and the fallback state.
 */
#include "framework/core/SceneTransitionFailureUiSettings.h"

#include "platform/core/Fields.h"
#include "platform/engine/Template.h"

namespace DIVovoziDozo
{

const Engine::Core::FieldList& SceneTransitionFailureUiSettings::Fields()
{
    using S = SceneTransitionFailureUiSettings;
    // Each entry ties a name to a member, and the list is built once, on the first call. A member
    // left out here keeps its in-class default as far as this list is concerned.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_autoShowPopup", &S::_autoShowPopup)
                                                    .Add("_showOnCancellation", &S::_showOnCancellation)
                                                    .Add("_failurePopupPrefab", &S::_failurePopupPrefab)
                                                    .Add("_genericErrorMessage", &S::_genericErrorMessage)
                                                    .Add("_cancelledMessage", &S::_cancelledMessage)
                                                    .Add("_retryOnConfirm", &S::_retryOnConfirm)
                                                    .Add("_fallbackState", &S::_fallbackState);
    return list;
}

} // namespace DIVovoziDozo
