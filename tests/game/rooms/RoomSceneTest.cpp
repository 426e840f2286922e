// The library room as a player meets it: the room built by the game's own builder, taps through the synthetic mouse,
// in a real window under Xvfb (screenshots checked and kept for a look with QLX_KEEP_SHOTS=1) and headless.
#include "RoomsFixture.h"
#include "tests/platform/render/WindowTestSupport.h"
#include "tests/platform/render/XvfbDisplay.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/anim/NavAgent.h"
#include "platform/engine/Find.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderWindow.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Math::Vector2;
using Engine::Math::Vector3;

class RoomSceneTest : public RoomsTest, public testing::WithParamInterface<bool>
{
  protected:
    void SetUp() override
    {
        RoomsTest::SetUp();
        if (!GetParam())
            return;
        display = std::make_unique<XvfbDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "No X server for the windowed test: " << display->Error();
        Engine::Render::RenderModule::Install();
        std::string error;
        QLX_LEAKS_IGNORED_HERE;
        window = OpenTestWindow(error);
        if (window == nullptr)
            GTEST_SKIP() << "No OpenGL 3.3 window under Xvfb: " << error;
        KeepGraphicsDriverLoaded();
    }

    void TearDown() override
    {
        {
            QLX_LEAKS_IGNORED_HERE;
            window.reset();
        }
        RoomsTest::TearDown();
        display.reset();
    }

    void OpenRoom()
    {
        Engine::World::Scenes::LoadAsync(RoomScene::SceneName, Engine::World::LoadSceneMode::Single);
        host.Step(30);
        selector = Engine::World::FindFirst<RoomLevelSelector>();
        switcher = Engine::World::FindFirst<RoomVariantSwitcher>();
    }

    Vector2 ScreenOf(const std::string& path) const
    {
        auto* object = Engine::World::FindObject(path);
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr)
            return {};
        const Vector3 screen = Engine::Render::Camera::Main()->WorldToScreen(object->Transform().Position());
        // The window is half the reference screen.
        return Vector2(screen.x, screen.y);
    }

    // With a window: draws, reads the frame back and keeps the picture when asked to. Headless: nothing.
    std::shared_ptr<Engine::Render::Texture> Shoot(const char* name)
    {
        if (!window)
            return nullptr;
        host.Step(1);
        const std::string path =
            (std::filesystem::temp_directory_path() / (std::string("qlx-room-") + name + ".png")).string();
        EXPECT_TRUE(Engine::Render::Screenshot(path));
        host.Step(1);
        window->Present();
        std::string error;
        auto shot = Engine::Render::Texture::Load(path, true, &error);
        EXPECT_NE(shot, nullptr) << error;
        if (std::getenv("QLX_KEEP_SHOTS") == nullptr)
            std::remove(path.c_str());
        return shot;
    }

    static bool IsCream(const Engine::Render::Texture& shot, int x, int y)
    {
        const auto p = shot.GetPixel(x, y);
        return p.r > 235 && p.g > 225 && p.b > 205 && p.b < 235;
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<Engine::Render::RenderWindow> window;
};

TEST_P(RoomSceneTest, APlayerPicksAShelfReadsTheSummaryAndStarts)
{
    // The first room done with two stars a level: the second room, levels 8 to 14, with the first booster.
    std::map<int32_t, int32_t> stars;
    for (int32_t id = 1; id <= 7; ++id)
        stars[id] = 2;
    SeedStars(stars, {}, CloudWallet{120, 3, 1, 2});
    OpenRoom();
    ASSERT_NE(switcher, nullptr);
    ASSERT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    ASSERT_NE(selector->CurrentSelection(), nullptr);
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 8);
    if (auto shot = Shoot("1-room"))
    {
        // Warm: the floor under the middle of the room is brighter in red than in blue.
        const auto floor = shot->GetPixel(270, 240);
        EXPECT_GT(floor.r, floor.b);
        EXPECT_FALSE(IsCream(*shot, 270, 480));
    }

    // The shelf of level 9 is locked: a tap on it changes nothing.
    host.Tap(ScreenOf("LibraryRoom/Variant_Env_Flower/Shelf_2/Plaque/Face"));
    host.Step(2);
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 8);
    // A tap just beside the first plaque's number passes its transparent corner... the plaque itself picks it.
    host.Tap(ScreenOf("LibraryRoom/Variant_Env_Flower/Shelf_1/Plaque/Face"));
    host.Step(2);
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 8);
    // The mascot walks to the shelf and turns to the camera.
    host.Advance(3.0);
    auto* mascot = Engine::World::FindFirst<Engine::Anim::NavAgent>();
    ASSERT_NE(mascot, nullptr);
    const Vector3 anchor =
        Engine::World::FindObject("LibraryRoom/Variant_Env_Flower/Shelf_1/NavAnchor")->Transform().Position();
    EXPECT_LT((mascot->Transform().Position() - anchor).Magnitude(), 0.4f);
    EXPECT_LT(Vector3::Angle(mascot->Transform().Forward(), Vector3(0, 0, -1)), 3.0f);

    ASSERT_TRUE(host.TapPath("RoomHud/Play"));
    host.Step(5);
    auto* popups = DIVovoziDozo::UI::UICoreRoot::Active()->PopupManager();
    ASSERT_TRUE(popups->HasOpenPopup());
    auto* summary = dynamic_cast<PreLevelSummaryView*>(popups->CurrentPopup());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Summary().LevelId, 8);
    EXPECT_EQ(summary->Summary().TimeExtendCount, 3);
    EXPECT_TRUE(summary->timeExtendButton->Object().ActiveInHierarchy());
    EXPECT_FALSE(summary->timeStopButton->Object().ActiveInHierarchy());
    EXPECT_EQ(summary->timeExtendCountLabel->Text(), "3");
    EXPECT_TRUE(summary->ruleComboImage->Object().ActiveInHierarchy());
    if (auto shot = Shoot("2-summary"))
        EXPECT_TRUE(IsCream(*shot, 100, 250));

    std::vector<DIVovoziDozo::SceneFlow::AppState> requests;
    auto token = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
        [&requests](const DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent& e)
        { requests.push_back(e.TargetState()); });
    ASSERT_TRUE(host.TapPath("UICoreRoot/PopupCanvas/Popups/PreLevelSummaryPopup(Clone)/Panel/PlayButton"));
    host.Advance(0.5);
    DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(token);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], DIVovoziDozo::SceneFlow::AppState::Interlude);
    EXPECT_EQ(Runtime::LevelProgressRuntime::PendingLevelId(), 8);
    EXPECT_EQ(Runtime::LevelProgressRuntime::CurrentEnvironmentId(), "Env_Flower");
}

TEST_P(RoomSceneTest, FloorTapsWalkTheMascotAndCountForTheReward)
{
    OpenRoom();
    ASSERT_NE(selector, nullptr);
    ASSERT_GE(selector->RewardClickTarget(), 5);
    auto* mascot = Engine::World::FindFirst<Engine::Anim::NavAgent>();
    ASSERT_NE(mascot, nullptr);
    host.Advance(3.0);
    if (auto shot = Shoot("3-walk-start"))
        EXPECT_FALSE(IsCream(*shot, 270, 480));
    // Three taps on the floor: the rug, by the door, the front of the room.
    const Vector3 targets[] = {{0.0f, 0.0f, 2.0f}, {1.2f, 0.0f, 7.6f}, {-2.4f, 0.0f, -2.4f}};
    for (size_t i = 0; i < std::size(targets); ++i)
    {
        const Vector3 screen = Engine::Render::Camera::Main()->WorldToScreen(targets[i]);
        host.Tap(Vector2(screen.x, screen.y));
        host.Advance(6.0);
        EXPECT_LT((mascot->Transform().Position() - targets[i]).Magnitude(), 0.5f) << i;
        const std::string name = "4-walk-" + std::to_string(i + 1);
        Shoot(name.c_str());
    }
    // Each floor tap reached the reward's count (the first reward comes after five taps at the earliest).
    EXPECT_EQ(selector->RewardClickCount(), 3);
}

TEST_P(RoomSceneTest, ATapOnAButtonOverTheDoorIsTheButtonsNotTheDoors)
{
    // The first room done with three stars a level, shown again as the map would: its door is open.
    std::map<int32_t, int32_t> stars;
    for (int32_t id = 1; id <= 7; ++id)
        stars[id] = 3;
    SeedStars(stars);
    OpenRoom();
    switcher->SelectVariantById("Env_Base");
    host.Step(3);
    ASSERT_EQ(switcher->CurrentVariant()->Id(), "Env_Base");
    auto* door = switcher->CurrentVariant()->Object().GetInChildren<RoomExitDoor>();
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->IsUnlocked());
    const Vector3 at =
        Engine::Render::Camera::Main()->WorldToScreen(door->Transform().Position() + Vector3(0.0f, 1.2f, -0.15f));

    // A HUD button lying over the door takes the tap.
    Engine::World::SceneObject& canvas = Engine::World::SceneObject::Create("OverDoor");
    canvas.AddComponent<Engine::UI::Canvas>();
    canvas.AddComponent<Engine::UI::CanvasScaler>();
    canvas.AddComponent<Engine::UI::UiRaycaster>();
    Engine::World::SceneObject& buttonObject = Engine::World::SceneObject::Create("Button", canvas);
    buttonObject.AddComponent<Engine::UI::Image>();
    auto* button = buttonObject.AddComponent<Engine::UI::Button>();
    int clicks = 0;
    button->OnClick().AddListener([&clicks] { ++clicks; });
    auto& rect = Engine::UI::UiRect::Ensure(buttonObject);
    const Vector2 anchor(at.x / static_cast<float>(Engine::World::Screen::Width()),
                         at.y / static_cast<float>(Engine::World::Screen::Height()));
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset({300, 300});
    host.Step(2);
    host.Tap(Vector2(at.x, at.y));
    host.Advance(1.0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Base");

    // Without it the same tap goes through the door into the next room.
    canvas.SetActive(false);
    host.Step(2);
    host.Tap(Vector2(at.x, at.y));
    host.Advance(1.0);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
}

INSTANTIATE_TEST_SUITE_P(Room, RoomSceneTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Window" : "Headless"; });

} // namespace
} // namespace QLX::Playground::Testing
