/*
 * Keeps one live component whose thirteen action pointers are resolved at creation and switched on
 * and off with the component. OnCreate claims the shared instance slot and fills the pointer
 * table, OnEnable and OnDisable then walk that table, and OnDestroy gives the slot up. A later
 * component that finds the slot taken marks itself a duplicate and resolves nothing.
 * RefreshReferences repeats the resolution after the asset references have changed.
 */
#include "game/board/QLXGameplayInput.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Action.h"
#include "platform/input/InputActionAsset.h"

namespace QLX::Runtime
{

namespace
{
Engine::World::Ref<QLXGameplayInput>& LiveInstance()
{
    static Engine::World::Ref<QLXGameplayInput> instance;
    return instance;
}
} // namespace

// The index ties three places together: this table, the reference array in Resolve and the
// accessors in the header. Index 7, for example, is "QoL/Undo", undoAction and Undo(), so a new
// action needs the same position in all of them.
const std::array<const char*, QLXGameplayInput::kActionCount>& QLXGameplayInput::QualifiedNames()
{
    static const std::array<const char*, kActionCount> names = {
        "Board/Point",     "Board/PrimaryPress", "Board/PrimaryRelease",
        "Board/DragDelta", "Board/Hold",         "Board/SecondaryTap",
        "QoL/Hint",        "QoL/Undo",           "QoL/SmartSwapToggle",
        "MetaUI/Pause",    "MetaUI/Retry",       "MetaUI/Confirm",
        "MetaUI/Cancel"};
    return names;
}

QLXGameplayInput::QLXGameplayInput() = default;
QLXGameplayInput::~QLXGameplayInput() = default;

QLXGameplayInput* QLXGameplayInput::Instance()
{
    QLXGameplayInput* live = LiveInstance().Get();
    // An instance that is pending destruction counts as gone, so a successor created in the
    // meantime can take the slot instead of being treated as a duplicate.
    return live != nullptr && !live->IsPendingDestroy() ? live : nullptr;
}

const Engine::Core::FieldList& QLXGameplayInput::Fields()
{
    using I = QLXGameplayInput;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<I>()
                                                    .Add("gameplayActions", &I::gameplayActions)
                                                    .Add("pointAction", &I::pointAction)
                                                    .Add("primaryPressAction", &I::primaryPressAction)
                                                    .Add("primaryReleaseAction", &I::primaryReleaseAction)
                                                    .Add("dragDeltaAction", &I::dragDeltaAction)
                                                    .Add("holdAction", &I::holdAction)
                                                    .Add("secondaryTapAction", &I::secondaryTapAction)
                                                    .Add("hintAction", &I::hintAction)
                                                    .Add("undoAction", &I::undoAction)
                                                    .Add("smartSwapToggleAction", &I::smartSwapToggleAction)
                                                    .Add("pauseAction", &I::pauseAction)
                                                    .Add("retryAction", &I::retryAction)
                                                    .Add("confirmAction", &I::confirmAction)
                                                    .Add("cancelAction", &I::cancelAction);
    return list;
}

void QLXGameplayInput::OnCreate()
{
    if (Instance() != nullptr && Instance() != this)
    {
        Engine::Core::Log::Warning("[QLXGameplayInput] Duplicate instance detected, destroying the newest one.", this);
        // Set before returning so that an OnEnable arriving while destruction is still pending
        // does not enable anything.
        _duplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    LiveInstance() = this;
    // Has to happen before OnEnable, which only enables what is already in the table.
    ResolveAll();
}

void QLXGameplayInput::OnEnable()
{
    if (_duplicate)
        return;
    EnableResolved();
}

void QLXGameplayInput::OnDisable()
{
    // Needs no duplicate check: OnCreate left a duplicate's table full of nulls, and
    // DisableResolved skips those.
    DisableResolved();
}

void QLXGameplayInput::OnDestroy()
{
    // A duplicate, or an old instance whose slot a successor has taken, must not clear the slot of
    // the live one.
    if (LiveInstance().Get() == this)
        LiveInstance() = nullptr;
}

void QLXGameplayInput::RefreshReferences()
{
    ResolveAll();
    // While the component is inactive the new pointers are only stored; the next OnEnable enables
    // them.
    if (IsActiveAndEnabled())
        EnableResolved();
}

void QLXGameplayInput::ResolveAll()
{
    for (int i = 0; i < kActionCount; ++i)
        _resolved[static_cast<size_t>(i)] = Resolve(i);
}

Engine::Input::Action* QLXGameplayInput::Resolve(int index) const
{
    // Listed in the order of QualifiedNames(), since the same index selects the fallback name
    // further down.
    const Engine::Assets::AssetRef<Engine::Input::InputActionReference>* references[kActionCount] = {
        &pointAction,        &primaryPressAction, &primaryReleaseAction, &dragDeltaAction,       &holdAction,
        &secondaryTapAction, &hintAction,         &undoAction,           &smartSwapToggleAction, &pauseAction,
        &retryAction,        &confirmAction,      &cancelAction};
    // A reference that is set but yields no action falls through to the lookup by name, just like
    // an unset one.
    if (const auto* reference = references[index]->Get())
    {
        if (Engine::Input::Action* action = reference->GetAction())
            return action;
    }
    Engine::Input::InputActionAsset* actions = gameplayActions.Get();
    if (actions == nullptr)
        return nullptr;
    const char* name = QualifiedNames()[static_cast<size_t>(index)];
    // An exception from the lookup costs only this action: it is logged, the entry becomes null
    // and ResolveAll carries on with the rest.
    try
    {
        return actions->FindAction(name, false);
    }
    catch (const std::exception& error)
    {
        Engine::Core::Log::Warning(
            std::string("[QLXGameplayInput] Failed to resolve action '") + name + "': " + error.what(), this);
        return nullptr;
    }
}

void QLXGameplayInput::EnableResolved()
{
    for (Engine::Input::Action* action : _resolved)
    {
        // Null entries are actions that could not be resolved; the state test avoids enabling an
        // action that is already on.
        if (action != nullptr && !action->Enabled())
            action->Enable();
    }
}

void QLXGameplayInput::DisableResolved()
{
    for (Engine::Input::Action* action : _resolved)
    {
        if (action != nullptr && action->Enabled())
            action->Disable();
    }
}

} // namespace QLX::Runtime
