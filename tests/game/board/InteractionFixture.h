/*
 * Builds a playable two-shelf board in a test host and gives tests helpers to point, click and
 * drag on it. SetUp clears process-wide state, then Build registers a scene under a fresh name,
 * loads it, pushes a level and steps frames until the books are in place. Slots are turned into
 * screen points through the main camera, and the mouse helpers feed synthetic input one frame at a
 * time, so a test acts along the same path as a player. Log messages are collected during the
 * whole test and can be searched by text.
 */
#pragma once

#include "BoardTestBooks.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardState.h"
#include "game/board/BoardView.h"
#include "game/board/BoardWallet.h"
#include "game/board/BookView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/content/BoardStage.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/SyntheticInput.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Layouts of the two-shelf, six-column test level: rows hold books of one colour each (0-5, 6-11).
namespace TestLayouts
{
// Books 0 and 6 exchanged: swapping slots 0 and 6 solves the board and no other single swap does.
inline std::vector<int32_t> OneSwapAway()
{
    return {6, 1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11};
}

// Books 0, 2 and 6 moved round: swapping slots 0 and 2 gives the one-swap layout.
inline std::vector<int32_t> TwoSwapsAway()
{
    // Swapping slots 0 and 2 gives {6, 1, 2, ...}; swapping slots 0 and 6 after that brings books
    // 0 and 6 home.
    return {2, 1, 6, 3, 4, 5, 0, 7, 8, 9, 10, 11};
}
} // namespace TestLayouts

// The board stage as the gameplay scene builds it (camera framing, library, books), with the gameplay input and
// the board interaction on it, in a clean headless world; the pointer is the real synthetic mouse or touch screen.
class InteractionTest : public testing::Test
{
  protected:
    struct Options
    {
        bool withInput = true;
        bool withTimer = true;
    };

    void SetUp() override
    {
        // Types are registered before a scene is built from them. The resets clear statics that a
        // previous test in the same process may have left, and TearDown repeats them so that
        // nothing set here reaches the next test.
        QLX::Runtime::BoardModule::RegisterTypes();
        QLX::Runtime::BoardModule::ResetStatics();
        Engine::Core::DebugCommands::ResetForTests();
        QLX::Runtime::BoardWallet::SetProvider({});
        QLX::Runtime::BoardCoinsDisplay::SetFinder({});
        // Only the id of the subscription is kept; TearDown wraps it again to unsubscribe.
        logSubscription = Engine::Core::Log::MessageReceived
                              .Add([this](const std::string& text, const std::string&, Engine::Core::LogType)
                                   { logs.push_back(text); })
                              .Id();
    }

    void TearDown() override
    {
        // The callback captures this fixture and writes to its log vector, so it has to be removed
        // before the fixture is destroyed.
        Engine::Core::Log::MessageReceived.Remove(Engine::Core::Subscription(logSubscription));
        QLX::Runtime::BoardWallet::SetProvider({});
        QLX::Runtime::BoardCoinsDisplay::SetFinder({});
        Engine::Core::DebugCommands::ResetForTests();
        QLX::Runtime::BoardModule::ResetStatics();
    }

    void LoadEmptyScene()
    {
        // Static, so the number keeps rising across tests and no scene name is registered twice in
        // one process.
        static int counter = 0;
        const std::string name = "InteractionEmptyScene" + std::to_string(++counter);
        Engine::World::Scenes::Register(name, [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        // The load is only requested above; this frame carries it out.
        host.Step(1);
    }

    // Builds the stage with the level shown and steps until the books stand on their anchors.
    void Build(std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config, Options options = Options{true, true})
    {
        using namespace QLX::Runtime;
        static int counter = 0;
        const std::string name = "InteractionScene" + std::to_string(++counter);
        // The callback runs later, during the frame step, so the options are captured by value.
        Engine::World::Scenes::Register(
            name,
            [this, options](Engine::World::Scene&)
            {
                // Comes first because the timer and the interaction object below take their
                // loader, controller and parent from the stage.
                stage = BoardStage::Build();
                if (options.withTimer)
                {
                    auto& timerObject = Engine::World::SceneObject::Create("Timer");
                    // Keeps the object inactive while the component is added and its references
                    // are set, so that it is first enabled with the loader and controller already
                    // in place. The input object below follows the same pattern for its actions.
                    timerObject.SetActive(false);
                    hudTimer = timerObject.AddComponent<HUDTimer>();
                    hudTimer->loader = stage.Loader;
                    hudTimer->boardController = stage.Controller;
                    timerObject.SetActive(true);
                }
                if (options.withInput)
                {
                    auto& inputObject = Engine::World::SceneObject::Create("Input");
                    inputObject.SetActive(false);
                    input = inputObject.AddComponent<QLXGameplayInput>();
                    input->gameplayActions =
                        Engine::Assets::Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
                    inputObject.SetActive(true);
                }
                auto& object = Engine::World::SceneObject::Create("BoardInteraction", stage.Controller->Object());
                interaction = object.AddComponent<BoardInteractionController>();
            });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        host.Step(1);
        // Pushed only after the scene frame, when the loader exists; the further frames let the
        // view place the books.
        LevelRuntimeLoader::PushPreview(std::move(config));
        host.Step(3);
    }

    // Two shelves of one row of `columns` same-size books grouped by colour per shelf, on the fallback library as
    // the first shipped levels are; `start` is the layout shown.
    static std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig>
    Level(std::vector<int32_t> start, int32_t shelves = 2, int32_t columns = 6, std::vector<bool> locked = {},
          std::vector<bool> blocked = {}, int32_t timeSeconds = 60,
          QLX::Runtime::LevelQolSettings qol = QLX::Runtime::LevelQolSettings(false, 3, 3))
    {
        using namespace QLX::Runtime;
        // One slot per book. With the default shape this is 2 x 6 = 12, and every per-slot vector
        // in the config must have this length.
        const size_t n = static_cast<size_t>(shelves * columns);
        std::vector<BookMeta> books;
        // Integer division gives the colour group: books 0 to 5 get 0 and books 6 to 11 get 1, so
        // in the goal layout each shelf holds one colour.
        for (size_t i = 0; i < n; ++i)
            books.push_back(BoardTestBooks::Book(static_cast<int>(i) / columns, static_cast<int>(i)));
        books = BoardTestBooks::Numbered(std::move(books));
        // An empty start stands for the identity layout, which is also the goal, so the level
        // begins solved. Empty lock and block lists likewise stand for "none".
        if (start.empty())
            start = BoardTestBooks::Identity(n);
        if (locked.empty())
            locked.assign(n, false);
        if (blocked.empty())
            blocked.assign(n, false);
        return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
            .seed = 7,
            .dimensions = BoardDimensions(shelves, 1, columns),
            .primaryRule = RuleId::ColorPalette,
            .secondaryRule = RuleId::None,
            .timeSeconds = timeSeconds,
            .libraryId = LibraryFor(shelves, columns),
            .catalog = books,
            .startLayout = start,
            .goalLayout = BoardTestBooks::Identity(n),
            .visuals = std::vector<BookVisualDescriptor>(n, BookVisualDescriptor("BOOK_GENERIC", {})),
            .qolSettings = qol,
            .lockedBooks = locked,
            .blockedSlots = blocked,
            .logicalBandsPerShelf = 1,
        });
    }

    // The generated library made for that shape, else the fallback one.
    static std::string LibraryFor(int32_t shelves, int32_t columns)
    {
        // Indexed by the number of shelves; entry 0 only fills the place. The range check comes
        // first in the condition below, so the table is never read outside its 11 entries.
        static const int32_t kColumns[] = {0, 6, 6, 7, 7, 8, 8, 9, 10, 11, 12};
        if (shelves < 1 || shelves > 10 || kColumns[shelves] != columns)
            return "";
        // The number is padded to two digits: 2 shelves of 6 give LIBRARY_TIER02, 10 shelves of 12
        // give LIBRARY_TIER10, and 2 shelves of 7 match no entry.
        const std::string number = std::to_string(shelves);
        return "LIBRARY_TIER" + std::string(number.size() < 2 ? "0" : "") + number;
    }

    // Looks up by slot, not by book number: in the two-swap layout Book(0) is the view of book 2.
    // Keep the pointer to follow one book, and call again to see who stands in the slot now.
    QLX::Runtime::BookView* Book(int32_t slot) const { return stage.View->GetOccupant(slot); }

    // The screen point of a slot's book centre.
    Engine::Math::Vector2 ScreenOf(int32_t slot) const
    {
        // The slot must be occupied, since the view is used unchecked. The point holds for the
        // camera and book position of this moment, so ask again after either has moved.
        const Engine::Math::Vector3 world = Book(slot)->GetColliderWorldCenter();
        const Engine::Math::Vector3 screen = Engine::Render::Camera::Main()->WorldToScreen(world);
        return Engine::Math::Vector2(screen.x, screen.y);
    }

    std::vector<int32_t> Layout() const
    {
        // Copied into a vector of its own, so a test can compare it after the board has changed.
        const auto layout = stage.Controller->Grid()->WorkingState()->Layout();
        return std::vector<int32_t>(layout.begin(), layout.end());
    }

    // Mouse steps, one frame each.
    void MouseTo(Engine::Math::Vector2 at)
    {
        Engine::Input::SyntheticInput::MoveMouse(at.x, at.y);
        host.Step(1);
    }
    void MouseDown(Engine::Math::Vector2 at)
    {
        // Move and press fall in the same frame, so the press lands at the given point and not
        // where the pointer was before.
        Engine::Input::SyntheticInput::MoveMouse(at.x, at.y);
        Engine::Input::SyntheticInput::PressMouse();
        host.Step(1);
    }
    void MouseUp()
    {
        Engine::Input::SyntheticInput::ReleaseMouse();
        host.Step(1);
    }
    // Press and release take a frame each, which keeps the two edges apart for code that reads
    // input per frame.
    void Click(Engine::Math::Vector2 at)
    {
        MouseDown(at);
        MouseUp();
    }
    // Press, move to `to` over several frames (held past the promotion time), release.
    void DragMouse(Engine::Math::Vector2 from, Engine::Math::Vector2 to, int frames = 12)
    {
        MouseDown(from);
        // Starts at 1 because the press already stands at the start point. With 12 frames and a
        // distance of 120 pixels each step is 10, and the last one has factor 1 and ends exactly
        // on the target.
        for (int i = 1; i <= frames; ++i)
            MouseTo(Engine::Math::Vector2::LerpUnclamped(from, to, static_cast<float>(i) / frames));
        MouseUp();
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& line : logs)
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    int CountLogged(const std::string& text) const
    {
        int count = 0;
        // Counts matching lines, so a text found twice in one line still adds 1.
        for (const auto& line : logs)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    Engine::App::TestHost host;
    QLX::Runtime::BoardStage::Result stage;
    // This pointer and the two below are filled by the scene callback in Build. They stay null
    // before that, and the timer and input also when the options leave them out.
    QLX::Runtime::HUDTimer* hudTimer = nullptr;
    QLX::Runtime::QLXGameplayInput* input = nullptr;
    QLX::Runtime::BoardInteractionController* interaction = nullptr;
    std::vector<std::string> logs;
    std::uint64_t logSubscription = 0;
};
