/*
 * Plays the save popup the way a designer would, pressing its buttons and typing in its fields,
 * then checks the saved files, the status line, the countdown and the started shares. Most tests
 * call BuildInCode, which creates the widgets, hands them to the popup and binds it to the scene's
 * loader, board and timer. Others leave widgets out, to see what the popup finds among its
 * children or builds for itself. A level arrives through LevelRuntimeLoader::PushPreview, and the
 * buttons then act on it. Pushing a level also hides an open panel, so the order of pushing and
 * opening matters throughout.
 */
#include "LevelToolsFixture.h"
#include "ToolsUi.h"

#include "game/levels/ILevelEndScreen.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"

#include "platform/android/ActivityStandIn.h"
#include "platform/android/ShareOutbox.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"

using namespace LevelToolsFixture;
using Engine::IO::File;
using Engine::IO::Path;
using Engine::Prefs::Preferences;
using Engine::World::SceneObject;
using QLX::Playground::LevelSavePopup;

namespace
{

// Stands in for the level-play end screen: counts the resets it is asked for.
class FakeEndScreen : public Engine::World::Component, public QLX::Playground::ILevelEndScreen
{
  public:
    void ResetState() override { ++resets; }
    int resets = 0;
};

// Adds a canvas and the popup's widgets to the level scene. The widgets belong to their scene
// objects; the fixture only borrows pointers to press, type and read, and never deletes them.
class LevelSavePopupTest : public LevelToolsTest
{
  protected:
    // The base SetUp puts the mode back to Runtime, so Editor has to be set after it, and before
    // the scene loads so that the loader and the board are created with that mode in force.
    void SetUp() override
    {
        LevelToolsTest::SetUp();
        GameplayModeProvider::SetMode(GameplayMode::Editor);
        LoadLevelScene();
        canvas = &ToolsUi::Canvas();
    }

    // The popup as the playground builds it in code: the popup object is the panel, the open button sits on
    // the canvas.
    LevelSavePopup& BuildInCode()
    {
        auto& root = ToolsUi::Panel(*canvas, "LevelSavePopup");
        auto* built = root.AddComponent<LevelSavePopup>();
        ToolsUi::Label(root, "Title", "Salva livello");
        // Not a child of the panel, because hiding the panel must leave a button on screen that
        // can bring it back.
        open = &ToolsUi::Button(*canvas, "OpenButton");
        sceneInput = &ToolsUi::Input(root, "SceneIdInput");
        ToolsUi::Label(root, "SceneLabel", "Scene ID");
        levelInput = &ToolsUi::Input(root, "LevelIdInput");
        ToolsUi::Label(root, "LevelLabel", "Level ID");
        // Starts switched on, so repeated saves under the same ids replace the file unless a test
        // turns it off.
        overwrite = &ToolsUi::Toggle(root, "OverwriteToggle", true);
        save = &ToolsUi::Button(root, "SaveButton");
        replay = &ToolsUi::Button(root, "ReplayButton");
        discard = &ToolsUi::Button(root, "DiscardButton");
        close = &ToolsUi::Button(root, "CloseButton");
        list = &ToolsUi::Dropdown(root, "SavedList");
        loadSaved = &ToolsUi::Button(root, "LoadSavedButton");
        share = &ToolsUi::Button(root, "ExportButton");
        shareAll = &ToolsUi::Button(root, "ShareAllButton");
        status = &ToolsUi::Label(root, "Status");
        // Widgets go in before Bind, so that binding works on these and not on fallbacks. Many
        // arguments have the same type: a swapped pair would still compile and show up only as a
        // button doing another one's job.
        built->ConfigureUI(&root, open, save, replay, discard, close, sceneInput, levelInput, status, list, loadSaved,
                           overwrite, share, shareAll);
        built->Bind(loader, board, timer);
        popup = built;
        return *built;
    }

    // Worked out at each call, so it follows the persistent folder in force at that moment.
    static std::string Folder() { return Path::Combine(Engine::IO::Paths::PersistentData(), "EditorLevels"); }

    // Loads a saved file through the same utility the game uses. A failed load is recorded with
    // its error and an empty blob comes back, so the caller's comparison still runs instead of
    // reading an empty optional.
    static LevelBlobStatic ReadFile(const std::string& name)
    {
        std::optional<LevelBlobStatic> blob;
        std::shared_ptr<const LevelRuntimeConfig> config;
        std::string error;
        EXPECT_TRUE(LevelBakeUtility::TryLoad(Path::Combine(Folder(), name), blob, config, error)) << error;
        return blob.value_or(LevelBlobStatic{});
    }

    // Call it after an opening, since opening fills both id fields itself and would replace
    // anything typed earlier. It does not report success; the outcome has to be read from Status
    // or from the file.
    void SaveAs(const std::string& sceneId, const std::string& levelId)
    {
        sceneInput->SetText(sceneId);
        levelInput->SetText(levelId);
        save->Press();
    }

    std::string Status() const { return status->Text(); }

    // SetUp fills the canvas and BuildInCode the widgets; until then they are null. A test that
    // builds its own popup sets only the pointers that it and Status use.
    SceneObject* canvas = nullptr;
    LevelSavePopup* popup = nullptr;
    Engine::UI::Button* open = nullptr;
    Engine::UI::Button* save = nullptr;
    Engine::UI::Button* replay = nullptr;
    Engine::UI::Button* discard = nullptr;
    Engine::UI::Button* close = nullptr;
    Engine::UI::Button* loadSaved = nullptr;
    Engine::UI::Button* share = nullptr;
    Engine::UI::Button* shareAll = nullptr;
    Engine::UI::TextInput* sceneInput = nullptr;
    Engine::UI::TextInput* levelInput = nullptr;
    Engine::UI::Toggle* overwrite = nullptr;
    Engine::UI::Dropdown* list = nullptr;
    Engine::UI::TextLabel* status = nullptr;
};

// Has to match the default startLayout of LevelRecipe, with books 4 and 3 exchanged. Finding it in
// a file shows that the configured start was stored and not the board of the moment.
const std::vector<int32_t> kConfiguredStart = {0, 1, 2, 4, 3, 5, 6, 7};

} // namespace

TEST_F(LevelSavePopupTest, BoundPopupIsHiddenWithItsOpenButtonAtTheTopRight)
{
    BuildInCode();
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(save->Object().ActiveSelf());
    // In this build the popup sits on the panel object itself, so hiding takes two things:
    // children switched off and the background image disabled. Either one alone would leave part
    // of the panel visible.
    EXPECT_FALSE(popup->GetComponent<Engine::UI::Image>()->Enabled());
    EXPECT_TRUE(open->Object().ActiveInHierarchy());
    auto& rect = Engine::UI::UiRect::Ensure(open->Object());
    // With anchor and pivot both at (1, 1), the offset is the distance between the two top right
    // corners, so (-40, -40) leaves 40 units to the right edge and 40 to the top.
    EXPECT_EQ(rect.AnchorMin(), (Engine::Math::Vector2{1.0f, 1.0f}));
    EXPECT_EQ(rect.Pivot(), (Engine::Math::Vector2{1.0f, 1.0f}));
    EXPECT_EQ(rect.AnchorOffset(), (Engine::Math::Vector2{-40.0f, -40.0f}));
    EXPECT_EQ(open->Transform().Parent(), &canvas->Transform());
}

TEST_F(LevelSavePopupTest, OpeningByHandPausesOnceAndClosingOrDiscardingResumes)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Both ways of hiding must release the pause alike. The second round also shows that a
    // released pause can be claimed again.
    for (Engine::UI::Button* hide : {close, discard})
    {
        open->Press();
        // A press while the panel is already open must not claim another pause, or the single hide
        // below would leave the countdown standing.
        open->Press();
        EXPECT_TRUE(popup->IsShown());
        EXPECT_TRUE(save->Object().ActiveSelf());
        EXPECT_TRUE(timer->IsPaused());
        EXPECT_TRUE(popup->HoldsManualPause());
        hide->Press();
        EXPECT_FALSE(popup->IsShown());
        EXPECT_FALSE(timer->IsPaused()) << "two openings held one pause, and one resume freed it";
        // The flag alone would not prove that time runs again, so one second of host time has to
        // lower the remaining time.
        const float before = timer->TimeRemaining();
        host.Advance(1.0);
        EXPECT_LT(timer->TimeRemaining(), before);
    }
}

TEST_F(LevelSavePopupTest, SavingAfterOpeningByHandStoresTheBoardAsItStands)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    BoardValidationResult result;
    // Moves book 1 to slot 0 and book 0 to slot 1. Slots 3 and 4 stay wrong, so the level is not
    // solved and the popup does not open by itself as a victory.
    ASSERT_TRUE(board->TrySwap(0, 1, result));
    open->Press();
    SaveAs("1", "1");
    const std::string path = Path::Combine(Folder(), "SCENA_001_LEVEL_001.qlx");
    EXPECT_EQ(Status(), "Salvato in " + path);
    // The file begins with 1, 0 as the board does now, while the configured start begins with 0,
    // 1.
    EXPECT_EQ(ReadFile("SCENA_001_LEVEL_001.qlx").StartLayout, (std::vector<int32_t>{1, 0, 2, 4, 3, 5, 6, 7}));
    // Taken from the level id that was typed in.
    EXPECT_EQ(ReadFile("SCENA_001_LEVEL_001.qlx").LevelNumber, 1);
    EXPECT_TRUE(popup->IsShown()) << "the panel stays open after a save";
    EXPECT_TRUE(timer->IsPaused()) << "a save neither pauses nor resumes";
    EXPECT_EQ(ToolsUi::OptionTexts(*list), (std::vector<std::string>{"SCENA_001_LEVEL_001.qlx"}));

    // The next save (the layout flag spent) stores the start the level was configured with.
    SaveAs("1", "2");
    // The board has not changed since the first save and still begins with 1, 0, so the different
    // layout in this file comes from the spent flag alone.
    EXPECT_EQ(ReadFile("SCENA_001_LEVEL_002.qlx").StartLayout, kConfiguredStart);
}

TEST_F(LevelSavePopupTest, VictoryOpensWithAQuestionAndSavesTheConfiguredStart)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Solving opens the popup without a press on the open button.
    ASSERT_TRUE(Solve());
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(Status(), "Vittoria! Vuoi salvare questo livello?");
    EXPECT_TRUE(popup->ResultAvailable());
    SaveAs("2", "5");
    // The solved board reads 0 to 7. Stored as the start, it would give a level that is finished
    // before the first move, so the configured start is what has to be in the file.
    EXPECT_EQ(ReadFile("SCENA_002_LEVEL_005.qlx").StartLayout, kConfiguredStart);
    close->Press();
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(LevelSavePopupTest, TimeOutOpensWithItsQuestionAndAnOpenPauseIsDroppedNotResumed)
{
    BuildInCode();
    LevelRecipe recipe;
    recipe.timeSeconds = 2;
    LevelRuntimeLoader::PushPreview(MakeLevel(recipe));
    // Half a second past the limit of two, so the countdown has surely run out.
    host.Advance(2.5);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(Status(), "Tempo scaduto. Vuoi salvare comunque?");
    close->Press();
    open->Press();
    // The claim has to exist at this point, otherwise the check after the next push would pass
    // without anything being dropped.
    EXPECT_TRUE(popup->HoldsManualPause());

    // A new level drops the claim and hides the panel.
    LevelRuntimeLoader::PushPreview(MakeLevel());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(popup->HoldsManualPause());
    // The time-out belonged to the earlier level and must not be offered as the result of the new
    // one.
    EXPECT_FALSE(popup->ResultAvailable());
}

TEST_F(LevelSavePopupTest, OverwriteOffRefusesAnExistingFileAndOnReplacesIt)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    open->Press();
    // With no file of that name yet, the switched-off toggle must not stand in the way of the
    // first save.
    overwrite->SetIsOn(false);
    SaveAs("1", "1");
    // A search from position 0 that finds its text at 0 is a prefix test; the path after the
    // prefix does not matter here.
    ASSERT_EQ(Status().rfind("Salvato in ", 0), 0u) << Status();
    const auto first = File::ReadAllBytes(Path::Combine(Folder(), "SCENA_001_LEVEL_001.qlx"));

    LevelRecipe other;
    // The seed is stored in the file, so another seed gives other bytes and an unwanted overwrite
    // cannot go unnoticed.
    other.seed = 99;
    LevelRuntimeLoader::PushPreview(MakeLevel(other));
    // The push has hidden the panel, hence the second opening. The toggle is set again after it,
    // so the check does not depend on what an opening does to the toggle.
    open->Press();
    overwrite->SetIsOn(false);
    SaveAs("1", "1");
    EXPECT_EQ(Status(), "Il file esiste già (SCENA_001_LEVEL_001.qlx). Attiva 'Overwrite' per sostituire.");
    // The message alone would not prove that the file was left as it was, so its bytes are
    // compared too.
    EXPECT_EQ(File::ReadAllBytes(Path::Combine(Folder(), "SCENA_001_LEVEL_001.qlx")), first);

    overwrite->SetIsOn(true);
    SaveAs("1", "1");
    EXPECT_EQ(Status().rfind("Salvato in ", 0), 0u) << Status();
    EXPECT_EQ(ReadFile("SCENA_001_LEVEL_001.qlx").Seed, 99);
}

TEST_F(LevelSavePopupTest, IdParserTable)
{
    struct Case
    {
        const char* text;
        std::optional<int32_t> id;
    };
    // The first run of digits is the id, and what stands before or after it is skipped, a minus
    // sign included: "L-003x" gives 3, "-5" gives 5, and "1a2" stops at the letter and gives 1.
    // Zero, no digits and a number too large for 32 bits give no id; the last row is the largest
    // value still accepted.
    const Case cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"+5", 5},
        {"-5", 5},
        {"0012", 12},
        {"abc12def", 12},
        {"L-003x", 3},
        {"1a2", 1},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"x0y", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483647", 2147483647},
    };
    // The quotes in the failure text make blank and empty inputs visible.
    for (const Case& c : cases)
        EXPECT_EQ(LevelSavePopup::ParseId(c.text), c.id) << "'" << c.text << "'";
}

TEST_F(LevelSavePopupTest, InvalidIdsAreRefusedAndDigitsNameTheFile)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    open->Press();
    struct Case
    {
        const char* scene;
        const char* level;
        std::string status;
    };
    // Numbers are padded to at least three digits and never cut: 12 becomes 012, while 1234 keeps
    // all four. "lvl 45" is accepted because the parser skips to the digits, and becomes 045.
    const Case cases[] = {
        {"0", "1", "Scene ID non valido."},
        {"scene", "1", "Scene ID non valido."},
        {"1", "", "Level ID non valido."},
        {"12", "3", "Salvato in " + Path::Combine(Folder(), "SCENA_012_LEVEL_003.qlx")},
        {"1234", "lvl 45", "Salvato in " + Path::Combine(Folder(), "SCENA_1234_LEVEL_045.qlx")},
    };
    // All cases run on one open popup, so a refused save must leave it ready for the next attempt.
    for (const Case& c : cases)
    {
        SaveAs(c.scene, c.level);
        EXPECT_EQ(Status(), c.status) << c.scene << " / " << c.level;
    }
    EXPECT_EQ(ReadFile("SCENA_1234_LEVEL_045.qlx").LevelNumber, 45);
}

TEST_F(LevelSavePopupTest, TheNextOpeningShowsTheLastSavedIdsInThreeDigits)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    open->Press();
    // With nothing saved yet, both ids start at 1.
    EXPECT_EQ(sceneInput->Text(), "001");
    EXPECT_EQ(levelInput->Text(), "001");
    SaveAs("12", "3");
    // Scene id 0 is refused, so this attempt must leave no trace: the next opening shows level 003
    // from the good save and not 009.
    SaveAs("0", "9");
    close->Press();
    open->Press();
    EXPECT_EQ(sceneInput->Text(), "012");
    EXPECT_EQ(levelInput->Text(), "003");
    // Stored as a plain number; the leading zeros exist only in the field.
    EXPECT_EQ(Preferences::GetInt(LevelSavePopup::PrefLastSceneId), 12);

    // Written past the popup, as its own saves refuse ids below 1. The fields are filled on
    // opening, so the new value shows only after closing and opening again.
    Preferences::SetInt(LevelSavePopup::PrefLastSceneId, -4);
    close->Press();
    open->Press();
    EXPECT_EQ(sceneInput->Text(), "001") << "stored ids below 1 show as 1";
}

TEST_F(LevelSavePopupTest, ReplayWithoutALevelSaysSoAndWithOneResetsTheEnd)
{
    BuildInCode();
    // Opened before any level was pushed, so replay and save both have nothing to work on, and
    // each says so in its own words.
    open->Press();
    replay->Press();
    EXPECT_EQ(Status(), "Nessun livello da rigiocare.");
    save->Press();
    EXPECT_EQ(Status(), "Nessuna configurazione da salvare.");

    // Neither the end screen nor the watcher is handed to the popup, so it has to find them in the
    // scene. The watcher exists before the level is played so that it can notice the end.
    auto& endObject = SceneObject::Create("EndScreen", *canvas);
    auto* endScreen = endObject.AddComponent<FakeEndScreen>();
    auto& watcherObject = SceneObject::Create("RuntimeLevelPlaybackWatcher", board->Object());
    auto* watcher = watcherObject.AddComponent<QLX::Playground::RuntimeLevelPlaybackWatcher>();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Kept for comparison: a replayed copy has the same contents, so only its identity can tell it
    // from the config played first.
    const auto played = loader->CurrentConfig();
    ASSERT_TRUE(Solve());
    // Confirms that there is a finished level to undo; otherwise the checks after the replay would
    // hold without any reset.
    ASSERT_TRUE(watcher->ReturnAvailable());
    ASSERT_TRUE(popup->IsShown());

    replay->Press();
    EXPECT_EQ(endScreen->resets, 1);
    EXPECT_FALSE(watcher->ReturnAvailable());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(popup->ResultAvailable());
    // A null config would also differ from the one played, so it is ruled out before the
    // comparison and the reads below.
    ASSERT_NE(loader->CurrentConfig(), nullptr);
    EXPECT_NE(loader->CurrentConfig(), played) << "a copy is pushed";
    EXPECT_EQ(loader->CurrentConfig()->StartLayout(), kConfiguredStart);
    // The board was solved before the replay, so this shows that the copy was really put on it.
    EXPECT_FALSE(board->LastValidation().IsSolved());
}

TEST_F(LevelSavePopupTest, WithoutALoaderSavingSaysSo)
{
    // ConfigureUI is left out on purpose, so Bind has to collect the widgets from the children.
    auto& root = ToolsUi::Panel(*canvas, "LevelSavePopup");
    auto* bare = root.AddComponent<LevelSavePopup>();
    save = &ToolsUi::Button(root, "SaveButton");
    // Without its own, every button role falls to the first button below: the save button.
    for (const char* name : {"ReplayButton", "DiscardButton", "CloseButton", "LoadSavedButton"})
        ToolsUi::Button(root, name);
    status = &ToolsUi::Label(root, "Status");
    bare->Bind(nullptr, board, timer);
    // The test made no open button, so this is one the popup provided; the check guards the press
    // that follows.
    ASSERT_TRUE(bare->openButton);
    bare->openButton->Press();
    save->Press();
    EXPECT_EQ(Status(), "Loader assente.");
}

TEST_F(LevelSavePopupTest, LoadingASavedFilePlaysItAndActsOnTheEntryShown)
{
    BuildInCode();
    // Named for its place in the sorted list: this blob is saved as level 2, the other one as
    // level 1.
    LevelRecipe second;
    second.seed = 2002;
    const LevelBlobStatic blob = MakeBlob(second);
    std::string fullPath;
    std::string error;
    // Written straight to the folder, so the popup can learn of the file only by looking on disk.
    ASSERT_TRUE(LevelBakeUtility::TrySave(&blob, Folder(), true, fullPath, error, {}, false,
                                          LevelBakeUtility::ComposeFileName(1, 2)));
    auto& endObject = SceneObject::Create("EndScreen", *canvas);
    auto* endScreen = endObject.AddComponent<FakeEndScreen>();
    // The level being played has seed 7, so seed 2002 later on can only come from the loaded file.
    LevelRuntimeLoader::PushPreview(MakeLevel());
    open->Press();
    ASSERT_EQ(ToolsUi::OptionTexts(*list), (std::vector<std::string>{"SCENA_001_LEVEL_002.qlx"}));

    // A file saved elsewhere after the list was shown sorts first; the entry shown is still the one loaded.
    LevelRecipe first;
    first.seed = 1001;
    const LevelBlobStatic other = MakeBlob(first);
    // The folder now holds level 1 at index 0 and level 2 at index 1, while the list still shows
    // level 2 at index 0. Loading by index from a fresh look at the folder would give seed 1001.
    ASSERT_TRUE(LevelBakeUtility::TrySave(&other, Folder(), true, fullPath, error, {}, false,
                                          LevelBakeUtility::ComposeFileName(1, 1)));
    loadSaved->Press();
    EXPECT_EQ(Status(), "Caricato SCENA_001_LEVEL_002.qlx");
    ASSERT_NE(loader->CurrentConfig(), nullptr);
    EXPECT_EQ(loader->CurrentConfig()->Seed(), 2002);
    EXPECT_EQ(endScreen->resets, 1);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(timer->IsPaused()) << "the new level dropped the hand pause";

    // Opening reads the folder again, so the list has both files. Deleting level 2 after that
    // leaves its entry in the list at index 1, with no file behind it.
    open->Press();
    File::Delete(Path::Combine(Folder(), "SCENA_001_LEVEL_002.qlx"));
    list->SetValue(1);
    loadSaved->Press();
    EXPECT_EQ(Status().rfind("Errore load: ", 0), 0u) << Status();
    // A failed load must leave the level already loaded in place.
    EXPECT_EQ(loader->CurrentConfig()->Seed(), 2002);
}

TEST_F(LevelSavePopupTest, SharesTheShownFileAndAllFilesReadOnlyOnAndroid)
{
    BuildInCode();
    LevelRuntimeLoader::PushPreview(MakeLevel());
    open->Press();
    SaveAs("3", "1");
    // No activity is installed yet, so this share takes the desktop way and ends as a copy in the
    // outbox.
    share->Press();
    EXPECT_EQ(Status(), "Condiviso: SCENA_003_LEVEL_001.qlx");
    EXPECT_TRUE(File::Exists(Path::Combine(Engine::Android::ShareOutbox::Folder(), "SCENA_003_LEVEL_001.qlx")));

    Engine::Android::ActivityStandIn::Install();
    share->Press();
    shareAll->Press();
    // The name holds the time down to the second and is composed here after the share, so the
    // match relies on the clock staying within that second.
    const std::string zipName = "Levels_" + Engine::Core::Clock::Now().ToString("yyyyMMdd_HHmmss") + ".zip";
    EXPECT_EQ(Status(), "Condivisi tutti: " + zipName);
    const auto shares = Engine::Android::ActivityStandIn::StartedShares();
    // The desktop share from before the install is not among them.
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].type, "application/octet-stream");
    EXPECT_EQ(shares[1].type, "application/zip");
    EXPECT_EQ(shares[1].streamPath, Path::Combine(Folder(), "Exports/" + zipName));
    // Compared as a whole and not bit by bit, so one more flag of whatever kind would fail.
    for (const auto& sent : shares)
        EXPECT_EQ(sent.flags, Engine::Android::ActivityStandIn::FlagGrantReadUriPermission);
}

TEST_F(LevelSavePopupTest, ATemplateWithoutShareButtonsGetsBothFallbacksBelowThePanel)
{
    auto& root = ToolsUi::Panel(*canvas, "LevelSavePopup");
    auto& panelObject = ToolsUi::Panel(root, "Panel");
    // No share buttons and no ConfigureUI call: the template offers an open and a save button, and
    // Bind has to add the rest.
    ToolsUi::Button(root, "OpenButton");
    ToolsUi::Button(root, "SaveButton");
    auto* authored = root.AddComponent<LevelSavePopup>();
    authored->Bind(loader, board, timer);

    ASSERT_TRUE(authored->exportButton);
    ASSERT_TRUE(authored->shareAllButton);
    struct Expect
    {
        Engine::UI::Button* button;
        const char* name;
        const char* caption;
        Engine::Math::Vector2 size;
        float fontSize;
    };
    // The longer caption gets a wider button and a smaller font, 220 units at 22 against 180 at
    // 26.
    const Expect expected[] = {
        {authored->exportButton.Get(), "ExportButton_Fallback", "CONDIVIDI", {180.0f, 60.0f}, 26.0f},
        {authored->shareAllButton.Get(), "ShareAllButton_Fallback", "CONDIVIDI TUTTO", {220.0f, 60.0f}, 22.0f},
    };
    for (const Expect& e : expected)
    {
        SceneObject& object = e.button->Object();
        EXPECT_EQ(object.Name(), e.name);
        EXPECT_EQ(object.Transform().Parent(), &panelObject.Transform());
        auto& rect = Engine::UI::UiRect::Ensure(object);
        // (0.5, 0) is the middle of the panel's lower edge, and the offset of -120 leads down from
        // there.
        EXPECT_EQ(rect.AnchorMin(), (Engine::Math::Vector2{0.5f, 0.0f}));
        EXPECT_EQ(rect.AnchorOffset(), (Engine::Math::Vector2{0.0f, -120.0f}));
        EXPECT_EQ(rect.SizeOffset(), e.size);
        auto* label = object.Transform().FindChild("Label")->Object().GetComponent<Engine::UI::TextLabel>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), e.caption);
        EXPECT_EQ(label->FontSize(), e.fontSize);
        EXPECT_EQ(e.button->GetComponent<Engine::UI::Image>()->Color(), (Engine::Math::Color{0.0f, 0.0f, 0.0f, 0.4f}));
    }
    // Here the panel is an object of its own below the popup, so it can be deactivated whole, and
    // the fallbacks go with it as its children.
    EXPECT_FALSE(panelObject.ActiveSelf()) << "hidden with its panel";
}

TEST_F(LevelSavePopupTest, ATemplateWithOnlyALevelIdFieldGetsAClonedSceneIdField)
{
    auto& root = ToolsUi::Panel(*canvas, "LevelSavePopup");
    auto& panelObject = ToolsUi::Panel(root, "Panel");
    ToolsUi::Button(root, "OpenButton");
    // Filled with a value so that the clone would show it if the text were copied along.
    auto& level = ToolsUi::Input(panelObject, "LevelIdInput", "7");
    Engine::UI::UiRect::Ensure(level.Object()).SetAnchorOffset({-240.0f, 90.0f});
    auto& levelLabel = ToolsUi::Label(panelObject, "LevelLabel", "?");
    Engine::UI::UiRect::Ensure(levelLabel.Object()).SetAnchorOffset({-240.0f, 130.0f});
    auto* authored = root.AddComponent<LevelSavePopup>();
    // Called directly, since finding and completing the widgets needs no loader, board or timer.
    authored->EnsureBindingsFromChildren();

    // The authored field must be kept; only the missing one is made.
    ASSERT_EQ(authored->levelIdInput.Get(), &level);
    ASSERT_TRUE(authored->sceneIdInput);
    Engine::UI::TextInput& scene = *authored->sceneIdInput;
    EXPECT_EQ(scene.Object().Name(), "SceneIdInput");
    EXPECT_EQ(scene.Transform().Parent(), &panelObject.Transform());
    // The clone sits 80 units below its model, from 90 down to 10. Its label moves by the same
    // amount, from 130 to 50, so it stays 40 above its field.
    EXPECT_EQ(Engine::UI::UiRect::Ensure(scene.Object()).AnchorOffset(), (Engine::Math::Vector2{-240.0f, 10.0f}));
    EXPECT_EQ(scene.Text(), "");
    EXPECT_EQ(scene.ContentType(), Engine::UI::InputContentType::Integer);
    // The authored field is set to whole numbers as well, not just the clone.
    EXPECT_EQ(level.ContentType(), Engine::UI::InputContentType::Integer);
    auto placeholderText = [](Engine::UI::TextInput& field)
    { return field.Placeholder()->Object().GetComponent<Engine::UI::TextLabel>()->Text(); };
    EXPECT_EQ(placeholderText(level), "001");
    EXPECT_EQ(placeholderText(scene), "001");

    // The authored "?" is replaced, so the two fields can be told apart whatever the template
    // said.
    EXPECT_EQ(levelLabel.Text(), "Level ID");
    Engine::World::Transform* sceneLabel = panelObject.Transform().FindChild("SceneLabel");
    ASSERT_NE(sceneLabel, nullptr);
    EXPECT_EQ(sceneLabel->Object().GetComponent<Engine::UI::TextLabel>()->Text(), "Scene ID");
    EXPECT_EQ(Engine::UI::UiRect::Ensure(sceneLabel->Object()).AnchorOffset(), (Engine::Math::Vector2{-240.0f, 50.0f}));
}

TEST_F(LevelSavePopupTest, AMissingOrBorrowedOpenButtonIsBuilt)
{
    // The lookup takes the first button below for a missing open button: here the save button.
    auto& root = ToolsUi::Panel(*canvas, "LevelSavePopup");
    ToolsUi::Panel(root, "Panel");
    auto& saveButton = ToolsUi::Button(root, "SaveButton");
    auto* authored = root.AddComponent<LevelSavePopup>();
    // Has to begin before Bind, or a message logged during binding would be missed.
    Engine::Core::Log::ScopedCapture capture;
    authored->Bind(loader, board, timer);
    ASSERT_TRUE(authored->openButton);
    // Keeping the borrowed button would make one press both open the popup and save.
    EXPECT_NE(authored->openButton.Get(), &saveButton);
    EXPECT_EQ(authored->openButton->Object().Name(), "OpenButton_Fallback");
    // Placed on the canvas and not below the popup, so it stays visible while the panel is hidden.
    EXPECT_EQ(authored->openButton->Transform().Parent(), &canvas->Transform());
    EXPECT_EQ(Engine::UI::UiRect::Ensure(authored->openButton->Object()).SizeOffset(),
              (Engine::Math::Vector2{200.0f, 64.0f}));
    EXPECT_TRUE(authored->openButton->Object().ActiveInHierarchy());
    EXPECT_FALSE(capture.Contains("[LevelSavePopup] Open button missing even after fallback."));

    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Existing is not enough: the built button must also be wired to the opening.
    authored->openButton->Press();
    EXPECT_TRUE(authored->IsShown());
    EXPECT_TRUE(timer->IsPaused());
}

namespace
{

// Centred on the parent, `offset` from its centre.
void Place(Engine::World::Component& widget, Engine::Math::Vector2 offset, Engine::Math::Vector2 size)
{
    auto& rect = Engine::UI::UiRect::Ensure(widget.Object());
    // Both anchors lie on one point, so the size offset is the whole size and not an addition to a
    // stretched one.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(offset);
}

} // namespace

TEST_F(LevelSavePopupTest, ADesignerTapsOpenSaveAndClose)
{
    // Unlike Press, a tap has to travel through the event system and the raycaster and hit the
    // button where it lies, so this test needs them as well as real positions and sizes.
    canvas->AddComponent<Engine::UI::CanvasScaler>();
    canvas->AddComponent<Engine::UI::UiRaycaster>();
    auto& events = SceneObject::Create("EventSystem");
    events.AddComponent<Engine::UI::UiEventSystem>();
    events.AddComponent<Engine::UI::StandalonePointerModule>();
    BuildInCode();
    // Where the playground puts them.
    Place(*popup, {0.0f, 0.0f}, {720.0f, 520.0f});
    // Only the size is set, because the popup has already anchored this button at the top right.
    Engine::UI::UiRect::Ensure(open->Object()).SetSizeOffset({200.0f, 64.0f});
    Place(*sceneInput, {-240.0f, 160.0f}, {320.0f, 60.0f});
    Place(*levelInput, {-240.0f, 90.0f}, {320.0f, 60.0f});
    Place(*save, {-180.0f, 40.0f}, {180.0f, 60.0f});
    Place(*close, {0.0f, -200.0f}, {200.0f, 60.0f});
    LevelRuntimeLoader::PushPreview(MakeLevel());
    // Runs one frame with everything in place before the first tap.
    host.Step();

    ASSERT_TRUE(host.TapPath("Canvas/OpenButton"));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(timer->IsPaused());
    ASSERT_TRUE(host.TapPath("Canvas/LevelSavePopup/SaveButton"));
    EXPECT_EQ(Status(), "Salvato in " + Path::Combine(Folder(), "SCENA_001_LEVEL_001.qlx"));
    ASSERT_TRUE(host.TapPath("Canvas/LevelSavePopup/CloseButton"));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(timer->IsPaused());
    // The same path took a tap a moment ago, so the refusal comes from the closed panel and not
    // from a wrong name.
    EXPECT_FALSE(host.TapPath("Canvas/LevelSavePopup/SaveButton")) << "hidden with the panel";
}
