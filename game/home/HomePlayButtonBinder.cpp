/*
 * One frame after being enabled, looks up the room level selector and hands it the pre-level
 * setting. If the loaded scenes hold no HomeScreenController, it goes on to find the Play button
 * by name under the sample's home screen and listens to its clicks. A press is passed to the
 * selector, and disabling the component removes the listener.
 */
#include "game/home/HomePlayButtonBinder.h"

#include "game/home/CoreSandboxHomeScreen.h"
#include "game/home/HomeScreenController.h"
#include "game/rooms/RoomLevelSelector.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Button.h"

namespace QLX::Playground
{

using Engine::Core::Log;
using Engine::World::Inactive;

const Engine::Core::FieldList& HomePlayButtonBinder::Fields()
{
    using B = HomePlayButtonBinder;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("selector", &B::selector)
                                                    .Add("playButtonName", &B::playButtonName)
                                                    .Add("openPreLevelScreen", &B::openPreLevelScreen);
    return list;
}

void HomePlayButtonBinder::OnEnable()
{
    // Not stopped on disable: a binder disabled within its first frame still binds once.
    StartRoutine(BindNextFrame());
}

// _boundButton is empty when nothing was bound, as with the game's own home screen or after a
// failed lookup, and then there is no listener to take off.
void HomePlayButtonBinder::OnDisable()
{
    if (Engine::UI::Button* button = _boundButton.Get())
        button->OnClick().RemoveListener(this, &HomePlayButtonBinder::HandlePlay);
    _boundButton = nullptr;
}

Engine::World::Routine HomePlayButtonBinder::BindNextFrame()
{
    co_await Engine::World::Wait::NextFrame();
    // A selector set through the fields wins; the search is for an empty one and passes over
    // inactive objects.
    if (selector.Get() == nullptr)
        selector = Engine::World::FindFirst<RoomLevelSelector>(Inactive::Exclude);
    RoomLevelSelector* target = selector.Get();
    if (target == nullptr)
    {
        Log::Warning("[HomePlayButtonBinder] RoomLevelSelector not found.", this);
        co_return;
    }
    // Comes before the early exit below, because the setting has to reach the selector with the
    // game's home screen too.
    target->SetOpenPreLevelOnPlay(openPreLevelScreen);
    // Inactive ones count as well: a home screen that is merely hidden must still keep this binder
    // off the Play button.
    if (Engine::World::FindFirst<HomeScreenController>(Inactive::Include) != nullptr)
        co_return;
    auto* screen = Engine::World::FindFirst<DIVovoziDozo::Samples::CoreSandboxHomeScreen>(Inactive::Include);
    if (screen == nullptr)
    {
        Log::Warning("[HomePlayButtonBinder] CoreSandboxHomeScreen not found; Play binding skipped.", this);
        co_return;
    }
    Engine::UI::Button* found = nullptr;
    // A blank name matches nothing and ends in the warning below. Otherwise the first match wins,
    // ignoring case, so "play" finds "Play", and buttons on inactive objects are included.
    if (!Engine::Core::Strings::IsNullOrWhiteSpace(playButtonName))
        for (auto* button : screen->Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
            if (Engine::Core::Strings::Equals(button->Object().Name(), playButtonName,
                                              Engine::Core::StringComparison::OrdinalIgnoreCase))
            {
                found = button;
                break;
            }
    if (found == nullptr)
    {
        Log::Warning("[HomePlayButtonBinder] Play button not found under Home screen.", this);
        co_return;
    }
    found->OnClick().AddListener(this, &HomePlayButtonBinder::HandlePlay);
    // Remembered so that OnDisable can take the listener off the same button, even if names change
    // meanwhile.
    _boundButton = found;
}

// Reads the selector at the moment of the press, so a press after the selector is gone does
// nothing.
void HomePlayButtonBinder::HandlePlay()
{
    if (RoomLevelSelector* target = selector.Get())
        target->HandlePlayPressed();
}

} // namespace QLX::Playground
