/*
 * Tests the text and tile displays of the play scene and the binder that connects them. Each
 * fixture's Build composes a scene with a board and a level loader, then the tests push levels or
 * raise board and timer events and read the labels and colours that result. The QoL tests also
 * step time, because messages clear themselves after a delay. The binder tests call Bind by hand
 * after the scene is loaded, and check which root is shown, which pieces receive the loader, board
 * and timer, and what is logged.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Core::LogType;
using Engine::Math::Color;
using Engine::UI::TextLabel;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;

TextLabel* NewLabel(SceneObject& parent, const char* name)
{
    return SceneObject::Create(name, parent).AddComponent<TextLabel>();
}

class QoLHudTest : public PlaySceneTest
{
  protected:
    // The labels are handed to the HUD while the scene is being composed. Board and loader are
    // not: the HUD has to find those two itself, which the first test checks.
    void Build()
    {
        LoadScene(
            [this]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                timer = SceneObject::Create("Timer", canvas).AddComponent<HUDTimer>();
                auto& hudObject = SceneObject::Create("QoL", canvas);
                hud = hudObject.AddComponent<QoLHUD>();
                hint = NewLabel(hudObject, "Hint");
                undo = NewLabel(hudObject, "Undo");
                smart = NewLabel(hudObject, "Smart");
                rules = NewLabel(hudObject, "Rules");
                message = NewLabel(hudObject, "Message");
                hud->ConfigureElements(hint, undo, smart, rules, message);
            });
    }

    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    QoLHUD* hud = nullptr;
    TextLabel *hint = nullptr, *undo = nullptr, *smart = nullptr, *rules = nullptr, *message = nullptr;
};

TEST_F(QoLHudTest, ALevelShowsItsCountsRulesAndTheRulesMessage)
{
    Build();
    EXPECT_EQ(hud->boardController.Get(), board);
    EXPECT_EQ(hud->loader.Get(), loader);
    // The fifth and sixth arguments are the shelves and the seconds. The last one holds the
    // smart-swap switch, the hints and the undos, here on, 3 and 2, and these reach the labels
    // without any board event being raised by the test.
    LevelRuntimeLoader::PushPreview(
        MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 120, LevelQolSettings(true, 3, 2)));
    EXPECT_EQ(hint->Text(), "Hint: 3");
    EXPECT_EQ(undo->Text(), "Undo: 2");
    EXPECT_EQ(smart->Text(), "Smart-Swap: ON");
    EXPECT_EQ(rules->Text(), "Regole: ColorPalette \xE2\x86\x92 None");
    EXPECT_EQ(message->Text(), "Regole: ColorPalette \xE2\x86\x92 None");
    // The rules message clears after 2 s.
    host.Advance(1.9, 0.1);
    // At 1.9 s the text must still be there; the next 0.2 s passes the 2 s limit. The margin on
    // both sides keeps the check off the exact frame of the deadline.
    EXPECT_FALSE(message->Text().empty());
    host.Advance(0.2, 0.1);
    EXPECT_TRUE(message->Text().empty());
}

TEST_F(QoLHudTest, MessagesForUsedHintsAndUndosSmartSwapAndTimeRunningOut)
{
    Build();
    // Starts from 3 hints and 2 undos, so the counts 2 and 1 raised below are drops. A drop is
    // what makes the HUD say that one was used.
    LevelRuntimeLoader::PushPreview(
        MakeLevel(RuleId::Language, RuleId::HeightOrder, 1, false, 2, 120, LevelQolSettings(false, 3, 2)));
    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* expected;
        float seconds;
    };
    // The rows run in order on one HUD. The later label checks depend on it: smart swap is turned
    // on and then off, so its label must end at OFF.
    const Case cases[] = {
        {"a hint used", [this] { board->HintCountChanged.Raise(2); }, "Hint usato (2 rimasti)", 2.5f},
        {"an undo used", [this] { board->UndoCountChanged.Raise(1); }, "Undo usato (1 rimasti)", 2.5f},
        {"smart swap on", [this] { board->SmartSwapStateChanged.Raise(true); }, "Smart-Swap attivo", 1.5f},
        {"smart swap off", [this] { board->SmartSwapStateChanged.Raise(false); }, "Smart-Swap disattivato", 1.5f},
        {"time almost up", [this] { timer->WarningStateChanged.Raise(true); },
         "\xE2\x9A\xA0\xEF\xB8\x8F Tempo quasi scaduto!", 2.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(message->Text(), c.expected);
        // Stops 0.1 s before the row's limit, then goes 0.1 s past it. In the first row this also
        // shows that the rules message, whose 2 s run began at the push, does not clear the hint
        // message early at 2 s.
        host.Advance(c.seconds - 0.1, 0.05);
        EXPECT_EQ(message->Text(), c.expected);
        host.Advance(0.2, 0.05);
        EXPECT_EQ(message->Text(), "");
    }
    EXPECT_EQ(hint->Text(), "Hint: 2");
    EXPECT_EQ(undo->Text(), "Undo: 1");
    EXPECT_EQ(smart->Text(), "Smart-Swap: OFF");
    // A count that grows and a warning that ends say nothing.
    board->HintCountChanged.Raise(5);
    // Must run after the loop has cleared the last message, as an empty label is the proof that
    // neither event spoke. The hint count went from 2 to 5, and its label still follows.
    timer->WarningStateChanged.Raise(false);
    EXPECT_EQ(message->Text(), "");
    EXPECT_EQ(hint->Text(), "Hint: 5");
}

TEST_F(QoLHudTest, SilentBeforeTheFirstLevel)
{
    Build();
    // No level has been pushed, so there is no earlier count to compare with. The labels follow
    // the events even so, and -1 is printed as it came.
    board->HintCountChanged.Raise(-1);
    board->SmartSwapStateChanged.Raise(true);
    EXPECT_EQ(hint->Text(), "Hint: -1");
    EXPECT_EQ(smart->Text(), "Smart-Swap: ON");
    EXPECT_EQ(message->Text(), "");
}

TEST_F(QoLHudTest, ASecondMessageRestartsTheClearingTime)
{
    Build();
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::Language, RuleId::None));
    // Lets the 2 s rules message expire first, so that the two messages below are timed alone.
    host.Advance(2.5, 0.1);
    hud->ShowMessage("first");
    host.Advance(2.0, 0.1);
    hud->ShowMessage("second");
    // Now 4 s after "first" and 2 s after "second". The first deadline, at 2.5 s, has passed
    // without clearing the new text; the second falls at 4.5 s, and the last wait ends at 4.6 s.
    host.Advance(2.0, 0.1);
    EXPECT_EQ(message->Text(), "second");
    host.Advance(0.6, 0.1);
    EXPECT_EQ(message->Text(), "");
}

TEST_F(QoLHudTest, AMessageShownWhileDisabledStaysUntilReplaced)
{
    Build();
    hud->SetEnabled(false);
    hud->ShowMessage("kept");
    // Twice the usual 2.5 s: no clearing is run for a message shown while the component is
    // disabled.
    host.Advance(5.0, 0.1);
    EXPECT_EQ(message->Text(), "kept");
}

TEST_F(QoLHudTest, AReplayWithFewerHintsCountsTheDropAndEndsOnTheRules)
{
    Build();
    LevelRuntimeLoader::PushPreview(
        MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 120, LevelQolSettings(false, 3, 0)));
    // Going from 3 hints to 1 looks like used hints to anything that compares counts. The rules
    // line of the new level has to come after such a message, or the player would be left reading
    // about hints never used.
    LevelRuntimeLoader::PushPreview(
        MakeLevel(RuleId::Volumes, RuleId::None, 1, false, 2, 120, LevelQolSettings(false, 1, 0)));
    EXPECT_EQ(hint->Text(), "Hint: 1");
    EXPECT_EQ(message->Text(), "Regole: Volumes \xE2\x86\x92 None");
}

class ShelfStatusTest : public PlaySceneTest
{
  protected:
    // The HUD sits on the tiles' parent and gets that parent and one template tile. Tiles are
    // copies of the template, so the Image and label that the tests read must be on it before
    // Configure.
    void Build()
    {
        LoadScene(
            [this]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                auto& tilesRoot = SceneObject::Create("Tiles", canvas);
                Engine::UI::UiRect::Ensure(tilesRoot).SetSizeOffset({600.0f, 200.0f});
                auto& tile = SceneObject::Create("Template", tilesRoot);
                Engine::UI::UiRect::Ensure(tile).SetSizeOffset({90.0f, 40.0f});
                tile.AddComponent<Engine::UI::Image>();
                NewLabel(tile, "Label");
                hud = tilesRoot.AddComponent<ShelfStatusHUD>();
                hud->Configure(&tilesRoot, &tile);
            });
    }

    // Looks the tile up by name, so the level has to be pushed first. It returns a value, where a
    // fatal assertion cannot be used; an absent tile is therefore recorded as a failure and a
    // default colour is returned.
    Color ColorOf(const char* name)
    {
        auto* object = Engine::World::FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? object->GetComponent<Engine::UI::Image>()->Color() : Color();
    }

    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    ShelfStatusHUD* hud = nullptr;
};

TEST_F(ShelfStatusTest, OneTilePerShelfRowNamedAndLabelledInShelfOrder)
{
    Build();
    // The template must not show up as a tile of its own, yet it has to stay usable, because a
    // second level is built from it below.
    EXPECT_FALSE(Engine::World::FindObject("Template") != nullptr);
    LevelRuntimeLoader::PushPreview(
        MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 3, 120, LevelQolSettings(), 2));
    host.Step();
    const std::vector<std::string> names = {"ShelfStatus_1_1", "ShelfStatus_1_2", "ShelfStatus_2_1",
                                            "ShelfStatus_2_2", "ShelfStatus_3_1", "ShelfStatus_3_2"};
    ASSERT_EQ(hud->Tiles().size(), names.size());
    // Tiles run shelf by shelf, with two rows on each. Index 3 is shelf 1, row 1 counted from
    // zero: its name is ShelfStatus_2_2, its label 2-2 and its key 257.
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto* object = hud->Tiles()[i].Container.Get();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Name(), names[i]);
        EXPECT_TRUE(object->ActiveSelf());
        const std::string label = std::to_string(i / 2 + 1) + "-" + std::to_string(i % 2 + 1);
        EXPECT_EQ(object->GetInChildren<TextLabel>()->Text(), label);
        EXPECT_EQ(hud->Tiles()[i].Key,
                  ShelfStatusHUD::GetKey(static_cast<int32_t>(i / 2), static_cast<int32_t>(i % 2)));
    }
    // A second level rebuilds the tiles rather than adding to them.
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2));
    // Two shelves with one row each replace the six tiles, so both the list and the scene lookup
    // must have forgotten the third shelf.
    host.Step();
    EXPECT_EQ(hud->Tiles().size(), 2u);
    EXPECT_EQ(Engine::World::FindObject("ShelfStatus_3_1"), nullptr);
}

TEST_F(ShelfStatusTest, ColoursFollowTheValidation)
{
    Build();
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::HeightOrder, 1, false, 4));
    using Issue = ShelfRuleIssue;
    // The two flags are the group rule and the order rule. Shelf 1 fails both and must take the
    // primary colour, so the first rule wins over the second; shelf 2 fails the order alone and
    // takes the secondary one. Shelf 9 has no tile, and its result must be passed over without
    // harm to the others.
    const BoardValidationResult result(
        false, false,
        std::vector<ShelfValidationResult>{
            ShelfValidationResult(0, 0, true, true, Issue::None, Issue::None),
            ShelfValidationResult(1, 0, false, false, Issue::GroupMismatch, Issue::OrderMismatch),
            ShelfValidationResult(2, 0, true, false, Issue::None, Issue::OrderMismatch),
            ShelfValidationResult(9, 0, true, true, Issue::None, Issue::None)});
    board->BoardEvaluated.Raise(result);
    EXPECT_EQ(ColorOf("ShelfStatus_1_1"), hud->solvedColor);
    EXPECT_EQ(ColorOf("ShelfStatus_2_1"), hud->primaryFailColor);
    EXPECT_EQ(ColorOf("ShelfStatus_3_1"), hud->secondaryFailColor);
    // No result for the fourth shelf: grey.
    EXPECT_EQ(ColorOf("ShelfStatus_4_1"), ShelfStatusHUD::UnknownColor);
    // A result without shelves must also take back a colour already given: the first tile was
    // solved a moment ago.
    board->BoardEvaluated.Raise(BoardValidationResult());
    EXPECT_EQ(ColorOf("ShelfStatus_1_1"), ShelfStatusHUD::UnknownColor);
}

TEST_F(ShelfStatusTest, AResetBeforeAnyEvaluationLeavesEveryTileGrey)
{
    Build();
    // A board that has not validated anything yet (the scene's own one validates as soon as a level comes).
    auto* fresh = SceneObject::Create("FreshBoard").AddComponent<BoardController>();
    // Binding comes before the push. Otherwise the scene's own board would validate the new level
    // while the HUD still listens to it, and the tiles would already be coloured when the reset
    // arrives.
    hud->Bind(fresh, loader);
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2));
    fresh->BoardReset.Raise();
    EXPECT_EQ(ColorOf("ShelfStatus_1_1"), ShelfStatusHUD::UnknownColor);
    EXPECT_EQ(ColorOf("ShelfStatus_2_1"), ShelfStatusHUD::UnknownColor);
}

TEST_F(ShelfStatusTest, KeysPutTheShelfHighAndTheRowLow)
{
    EXPECT_EQ(ShelfStatusHUD::GetKey(0, 0), 0);
    EXPECT_EQ(ShelfStatusHUD::GetKey(2, 3), 515);
    // The shelf is multiplied by 256 and the row fills the low eight bits, as in 2 x 256 + 3 =
    // 515. Row 257 does not fit there: the key is 257, the same as for row 1 of shelf 1, where a
    // plain sum would give 513. Keys are distinct for rows 0 to 255.
    EXPECT_EQ(ShelfStatusHUD::GetKey(1, 257), 257);
}

class UiBinderTest : public PlaySceneTest
{
  protected:
    // Raw pointers into the loaded scene, valid until the next Build replaces it. The timer stays
    // null for a HUD made without one.
    struct Hud
    {
        SceneObject* root = nullptr;
        HUDTimer* timer = nullptr;
    };

    static Hud MakeHud(const char* name, bool withTimer, bool timerActive = true)
    {
        Hud hud;
        auto& root = SceneObject::Create(name);
        hud.root = &root;
        if (withTimer)
        {
            auto& timerObject = SceneObject::Create("Timer", root);
            // Set before the component is added, so a timer asked to be inactive is not enabled
            // even for a moment. The label and the image below it are what Bind has to find for
            // the timer.
            timerObject.SetActive(timerActive);
            hud.timer = timerObject.AddComponent<HUDTimer>();
            NewLabel(timerObject, "TimerLabel");
            SceneObject::Create("Back", timerObject).AddComponent<Engine::UI::Image>();
        }
        return hud;
    }

    // The callback runs while the scene is composed and fills the binder's sets before the objects
    // start. Bind is left to the test, so that a log capture can be opened around it.
    void Build(std::function<void(GamePlayUIBinder&)> author)
    {
        LoadScene(
            [this, author]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                binder = SceneObject::Create("Binder").AddComponent<GamePlayUIBinder>();
                author(*binder);
            });
    }

    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    GamePlayUIBinder* binder = nullptr;
};

TEST_F(UiBinderTest, TheModeChoosesTheHudAndTheOtherIsHidden)
{
    for (GameplayMode mode : {GameplayMode::Runtime, GameplayMode::Editor})
    {
        SCOPED_TRACE(mode == GameplayMode::Runtime ? "runtime" : "editor");
        // Set before the scene is built. Both modes use the same two HUDs, so the second pass
        // shows that the choice follows the mode and not the order in which the roots were made.
        GameplayModeProvider::SetMode(mode);
        Hud editor, runtime;
        Build(
            [&](GamePlayUIBinder& b)
            {
                editor = MakeHud("EditorUI", true);
                runtime = MakeHud("RuntimeUI", true);
                b.editorSet.root = editor.root;
                b.runtimeSet.root = runtime.root;
            });
        HUDTimer* bound = binder->Bind(loader, board);
        const bool isEditor = mode == GameplayMode::Editor;
        EXPECT_EQ(bound, isEditor ? editor.timer : runtime.timer);
        EXPECT_EQ(editor.root->ActiveSelf(), isEditor);
        EXPECT_EQ(runtime.root->ActiveSelf(), !isEditor);
        EXPECT_EQ(bound->loader.Get(), loader);
        EXPECT_EQ(bound->boardController.Get(), board);
        EXPECT_NE(bound->timerLabel.Get(), nullptr);
        EXPECT_NE(bound->background.Get(), nullptr);
    }
}

TEST_F(UiBinderTest, RootsSwitchBeforeAMissingTimerIsReported)
{
    Hud editor, runtime;
    Build(
        [&](GamePlayUIBinder& b)
        {
            editor = MakeHud("EditorUI", true);
            runtime = MakeHud("RuntimeUI", false);
            // The runtime root starts hidden and has no timer. Bind returns null, yet this root
            // must end up shown and the editor's hidden, which proves that switching is done
            // before the timer search can fail.
            runtime.root->SetActive(false);
            b.editorSet.root = editor.root;
            b.runtimeSet.root = runtime.root;
        });
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(binder->Bind(loader, board), nullptr);
    EXPECT_FALSE(editor.root->ActiveSelf());
    EXPECT_TRUE(runtime.root->ActiveSelf());
    EXPECT_TRUE(
        log.Contains(LogType::Error, "[GamePlayUIBinder] Nessun HUDTimer trovato nel root attivo 'RuntimeUI'."));
}

TEST_F(UiBinderTest, NoRootIsAnError)
{
    // Neither set gets a root, so Bind has nothing to show or search and must return null.
    Build([](GamePlayUIBinder&) {});
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(binder->Bind(loader, board), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "[GamePlayUIBinder] Root UI non assegnata."));
}

TEST_F(UiBinderTest, AnInactiveTimerUnderTheRootIsUsedAndPiecesAreBound)
{
    Hud runtime;
    QoLHUD* qol = nullptr;
    ShelfStatusHUD* shelf = nullptr;
    Build(
        [&](GamePlayUIBinder& b)
        {
            // The timer's object is inactive, so the search under the root has to include inactive
            // objects. Bind returns it without switching it on.
            runtime = MakeHud("RuntimeUI", true, false);
            qol = SceneObject::Create("QoL", *runtime.root).AddComponent<QoLHUD>();
            shelf = SceneObject::Create("Shelf", *runtime.root).AddComponent<ShelfStatusHUD>();
            b.runtimeSet.root = runtime.root;
        });
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(binder->Bind(loader, board), runtime.timer);
    EXPECT_FALSE(runtime.timer->IsActiveAndEnabled());
    EXPECT_EQ(qol->boardController.Get(), board);
    EXPECT_EQ(qol->timer.Get(), runtime.timer);
    EXPECT_EQ(shelf->loader.Get(), loader);
    // A watcher was made under the root and follows the board and the countdown.
    auto* watcher = runtime.root->GetInChildren<RuntimeLevelPlaybackWatcher>(Inactive::Include);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->Object().Name(), "RuntimeLevelPlaybackWatcher");
    EXPECT_EQ(watcher->boardController.Get(), board);
    EXPECT_EQ(watcher->timer.Get(), runtime.timer);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[GamePlayUIBinder] EndScreenController non trovato sotto 'RuntimeUI'."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GamePlayUIBinder] LevelSavePopup non trovato sotto 'RuntimeUI'."));
    // The HUD exists here, so no such warning may appear. The text is searched without a log type,
    // which would catch it at any level.
    EXPECT_FALSE(log.Contains("QoLHUD non trovato"));
}

TEST_F(UiBinderTest, WithoutTheWatcherSettingNoWatcherIsMadeAndMissingPiecesWarn)
{
    Hud runtime;
    Build(
        [&](GamePlayUIBinder& b)
        {
            runtime = MakeHud("RuntimeUI", true);
            b.runtimeSet.root = runtime.root;
            b.createPlaybackWatcher = false;
        });
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(binder->Bind(loader, board), runtime.timer);
    // Inactive objects are searched too, so a watcher that was made but left switched off would
    // also fail this.
    EXPECT_EQ(FindFirst<RuntimeLevelPlaybackWatcher>(Inactive::Include), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GamePlayUIBinder] QoLHUD non trovato sotto 'RuntimeUI'."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GamePlayUIBinder] ShelfStatusHUD non trovato sotto 'RuntimeUI'."));
}

TEST_F(UiBinderTest, AnActiveTimerIsResubscribedToTheInjectedLoader)
{
    Hud runtime;
    LevelRuntimeLoader* other = nullptr;
    Build(
        [&](GamePlayUIBinder& b)
        {
            // A stray loader found first by the countdown on its own.
            auto& stray = SceneObject::Create("Stray");
            stray.AddComponent<BoardController>();
            other = stray.AddComponent<LevelRuntimeLoader>();
            runtime = MakeHud("RuntimeUI", true);
            b.runtimeSet.root = runtime.root;
        });
    binder->Bind(loader, board);
    // ApplyConfig is called on one chosen loader, which tells the two apart. The injected loader's
    // 90 seconds must reach the timer, and the stray's 30 must not: a subscription left from
    // before Bind would change the remaining time.
    loader->ApplyConfig(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 90));
    EXPECT_FLOAT_EQ(runtime.timer->TimeRemaining(), 90.0f);
    other->ApplyConfig(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 30));
    EXPECT_FLOAT_EQ(runtime.timer->TimeRemaining(), 90.0f);
}

} // namespace
} // namespace QLX::Playground
