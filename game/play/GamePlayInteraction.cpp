/*
 * Connects the driver, the exit popup, the analytics tracker, scripted runs, the coin display and
 * the wallet to the board by handing each of them callbacks. Register searches no scene itself:
 * the callbacks look up their objects when they are called, so they work for whichever scene is
 * loaded then. It has to run before a gameplay scene starts, because the driver reads its hooks
 * during its start.
 */
#include "game/play/GamePlayInteraction.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardWallet.h"
#include "game/board/QLXGameplayInput.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/shared/CoinsDisplay.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/PlayerStateCache.h"

#include "game/board/BoardView.h"
#include "game/board/BookView.h"

#include "platform/app/AutomationDriver.h"
#include "platform/core/Parse.h"
#include "platform/engine/Find.h"
#include "platform/render/Camera.h"

namespace QLX::Playground
{

using QLX::Runtime::BoardInteractionController;
using QLX::Runtime::QLXGameplayInput;

namespace
{
// The search already skips inactive objects, and the extra test also drops a component that is
// disabled on an active object. Returns null when none is usable.
BoardInteractionController* FirstActiveInteraction()
{
    for (auto* interaction : Engine::World::FindAll<BoardInteractionController>(Engine::World::Inactive::Exclude))
    {
        if (interaction->IsActiveAndEnabled())
            return interaction;
    }
    return nullptr;
}
} // namespace

void GamePlayInteraction::Register()
{
    // The end-screen debug hook is left empty in this set, and the driver tests for that before
    // calling it.
    GamePlayDriver::SceneHooks scene;
    scene.findInteractions = []
    {
        // Inactive interactions are included so that one switched on later in the level is already
        // bound to the board.
        std::vector<Engine::World::Component*> found;
        for (auto* interaction : Engine::World::FindAll<BoardInteractionController>(Engine::World::Inactive::Include))
            found.push_back(interaction);
        return found;
    };
    scene.bindInteraction = [](Engine::World::Component& component, const GamePlaySceneBuilder::BuildResult& built)
    {
        // The hook passes only the base component type, so the cast recovers the real one. A
        // component of another type is ignored.
        if (auto* interaction = dynamic_cast<BoardInteractionController*>(&component))
            interaction->BindRuntime(built.Controller(), built.Loader(), built.View());
    };
    scene.enableInteractionDebug = [](Engine::World::Component& component)
    {
        if (auto* interaction = dynamic_cast<BoardInteractionController*>(&component))
            interaction->SetDebugDragFlow(true);
    };
    GamePlayDriver::SetSceneHooks(std::move(scene));

    GameplayExitPopupOpener::SetPauseTargetFinders(
        {[]() -> Engine::World::Component* { return FirstActiveInteraction(); },
         []() -> Engine::World::Component*
         {
             QLXGameplayInput* input = QLXGameplayInput::Instance();
             // A disabled input gives null just like a missing one, so the opener is not handed
             // something that is already off.
             return input != nullptr && input->IsActiveAndEnabled() ? input : nullptr;
         }});

    LevelAnalyticsTracker::SetInteractionHooks(
        {[]() -> Engine::World::Component* { return FirstActiveInteraction(); },
         [](Engine::World::Component& component, std::function<void()> onFailed) -> std::function<void()>
         {
             auto* interaction = dynamic_cast<BoardInteractionController*>(&component);
             // Returns a callable that does nothing rather than an empty std::function, which
             // would throw when called. The caller can run its unsubscriber without testing it.
             if (interaction == nullptr)
                 return [] {};
             Engine::World::Ref<BoardInteractionController> target(interaction);
             // The failure reason is dropped, since the callback takes no argument. The returned
             // token is what lets the unsubscriber remove this one listener.
             const auto subscription = interaction->SwapFailed.Add(
                 [onFailed = std::move(onFailed)](Runtime::BoardController::SwapFailureReason) { onFailed(); });
             return [target, subscription]
             {
                 // The interaction may be destroyed before the tracker unsubscribes. The captured
                 // reference then gives null and there is nothing left to remove.
                 if (auto* live = target.Get())
                     live->SwapFailed.Remove(subscription);
             };
         }});

    // Scripted runs aim at books by slot: "slot:12" is the centre of the book standing in slot 12, "slot:12@30,-20"
    // a point 30 pixels right of it and 20 below.
    Engine::App::AutomationDriver::SetPointResolver(
        [](const std::string& name, std::string& error) -> std::optional<Engine::Math::Vector2>
        {
            // A name without the prefix returns nothing and leaves the error untouched, which sets
            // it apart from the failures below that fill in a message.
            if (name.rfind("slot:", 0) != 0)
                return std::nullopt;
            std::string number = name.substr(5);
            Engine::Math::Vector2 offset;
            if (const auto at = number.find('@'); at != std::string::npos)
            {
                // The offset must be copied out before the number is cut. For "12@30,-20" the
                // shift is "30,-20" and the number becomes "12", then the comma splits the shift
                // into x = 30 and y = -20.
                const std::string shift = number.substr(at + 1);
                number = number.substr(0, at);
                const auto comma = shift.find(',');
                if (comma == std::string::npos || !Engine::Core::TryParseFloat(shift.substr(0, comma), offset.x) ||
                    !Engine::Core::TryParseFloat(shift.substr(comma + 1), offset.y))
                {
                    error = "'" + name + "' needs an offset of X,Y pixels after '@'";
                    return std::nullopt;
                }
            }
            int32_t slot = -1;
            if (!Engine::Core::TryParseInt32(number, slot))
                return std::nullopt;
            auto* view = Engine::World::FindFirst<Runtime::BoardView>();
            Runtime::BookView* book = view != nullptr ? view->GetOccupant(slot) : nullptr;
            Engine::Render::Camera* camera = Engine::Render::Camera::Main();
            // A missing board view, an empty slot and a missing main camera all end here with the
            // same message.
            if (book == nullptr || camera == nullptr)
            {
                error = "no book stands in " + name;
                return std::nullopt;
            }
            const Engine::Math::Vector3 screen = camera->WorldToScreen(book->GetColliderWorldCenter());
            // A point behind the camera still projects to x and y values that look usable, so the
            // depth has to be checked before they are returned.
            if (screen.z <= 0.0f)
            {
                error = "the book in " + name + " is behind the camera";
                return std::nullopt;
            }
            // The offset is added in screen pixels after the projection, so it does not depend on
            // the book's distance. Screen y grows upwards, which is why -20 lands below the
            // centre.
            return Engine::Math::Vector2(screen.x, screen.y) + offset;
        });

    // The coin of a paid unlock flies from the scene's coin counter, which shows the wallet after the charge.
    Runtime::BoardCoinsDisplay::SetFinder(
        []() -> std::optional<Runtime::BoardCoinsDisplay::Found>
        {
            // Inactive counters are searched too, so one that is hidden at the moment can still be
            // found.
            auto* display = Engine::World::FindFirst<CoinsDisplay>(Engine::World::Inactive::Include);
            if (display == nullptr)
                return std::nullopt;
            Engine::World::Ref<CoinsDisplay> target(display);
            return Runtime::BoardCoinsDisplay::Found{&display->Transform(), [target](int32_t coins)
                                                     {
                                                         // The setter may be called after the counter is
                                                         // gone, and then it does nothing.
                                                         if (auto* live = target.Get())
                                                             live->SetValue(coins);
                                                     }};
        });

    // Coins go through the player's cached wallet and the match's pending deltas.
    Runtime::BoardWallet::SetProvider({
        .isReady = [] { return PlayerStateCache::IsReady(); },
        .refresh = [] { return PlayerStateCache::RefreshAsync({}, false, {}, false); },
        .getCoins = [] { return PlayerStateCache::GetCoins(); },
        .addCoins = [](int32_t delta) { return Runtime::LevelProgressRuntime::AddCoinsAsync(delta); },
    });
}

} // namespace QLX::Playground
