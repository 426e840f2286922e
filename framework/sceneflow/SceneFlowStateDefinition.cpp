/*
 * Describes the members of a flow state to the engine's field system, pairing a text name with a
 * member pointer so that generic code can reach the values without knowing the struct.
 */
#include "framework/sceneflow/SceneFlowStateDefinition.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::SceneFlow
{

const Engine::Core::FieldList& SceneFlowStateDefinition::Fields()
{
    using D = SceneFlowStateDefinition;
    // Built on the first call and kept for the process, so the returned reference stays valid. The
    // strings are separate from the C++ names: renaming a member does not change them, and
    // changing a string changes the name that field users see. A member added to the struct stays
    // out of the list until it gets a line here.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("state", &D::state)
                                                    .Add("sceneName", &D::sceneName)
                                                    .Add("loadAdditive", &D::loadAdditive)
                                                    .Add("useLoadingOverlay", &D::useLoadingOverlay)
                                                    .Add("useInterludeOnExit", &D::useInterludeOnExit)
                                                    .Add("allowCancel", &D::allowCancel)
                                                    .Add("keepLoaded", &D::keepLoaded)
                                                    .Add("waitForSceneReady", &D::waitForSceneReady)
                                                    .Add("readyTimeoutSeconds", &D::readyTimeoutSeconds)
                                                    .Add("keepPreviousSceneUntilReady", &D::keepPreviousSceneUntilReady)
                                                    .Add("unloadAdditiveScenes", &D::unloadAdditiveScenes)
                                                    .Add("handlerTypeName", &D::handlerTypeName);
    return list;
}

} // namespace DIVovoziDozo::SceneFlow
