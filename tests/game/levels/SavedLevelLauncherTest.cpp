/*
 * Drives the saved-level panel the way a player would, by choosing a dropdown entry and pressing
 * buttons, then checks the status text, the option list, the active scene and the files on disk.
 * Most tests save real level files, build a panel with one of the two fixture helpers and then act
 * on it. The order matters: the panel lists the folder while it is being set up, so files saved or
 * deleted later test how it copes with an outdated list. A successful load parks a config in
 * RuntimeLevelConfigStore, and the new scene is active after the next host step.
 */
#include "LevelToolsFixture.h"
#include "ToolsUi.h"

#include "game/levels/LevelBakeUtility.h"
#include "game/levels/SavedLevelLauncher.h"

#include "platform/android/ActivityStandIn.h"
#include "platform/android/ShareOutbox.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

using namespace LevelToolsFixture;
using Engine::IO::File;
using Engine::IO::Path;
using QLX::Playground::SavedLevelLauncher;

namespace
{

class SavedLevelLauncherTest : public LevelToolsTest
{
  protected:
    // MenuScene has to be registered before the host starts in it. Tests that expect no load check
    // that it is still the active scene after a step.
    void SetUp() override
    {
        LevelToolsTest::SetUp();
        Engine::World::Scenes::Register("MenuScene", [](Engine::World::Scene&) {});
        host.Start("MenuScene");
        host.Step();
    }

    static std::string Folder() { return LevelBakeUtility::DefaultDirectory(); }

    // A valid level file whose seed tells which one it is.
    static std::string Save(int32_t scene, int32_t level, const std::string& folder = Folder())
    {
        LevelRecipe recipe;
        // Scene 1, level 70 gives seed 1070, so a parked config can be traced back to its file.
        // The numbers stay distinct while levels are below 1000.
        recipe.seed = scene * 1000 + level;
        const LevelBlobStatic blob = MakeBlob(recipe);
        std::string fullPath;
        std::string error;
        // A failed save is recorded but does not stop the test, and the returned path is then
        // whatever TrySave left in it.
        EXPECT_TRUE(LevelBakeUtility::TrySave(&blob, folder, true, fullPath, error, {}, false,
                                              LevelBakeUtility::ComposeFileName(scene, level)))
            << error;
        return fullPath;
    }

    // The panel the playground builds in code: a dropdown, a load button and a status line.
    SavedLevelLauncher& BuiltInCode()
    {
        auto& canvas = ToolsUi::Canvas();
        auto& panelObject = ToolsUi::Panel(canvas, "SavedLevelPanel");
        // The component is added before any widget exists, so its bindings come from Configure and
        // not from a search of the children.
        auto* panel = panelObject.AddComponent<SavedLevelLauncher>();
        dropdown = &ToolsUi::Dropdown(panelObject, "SavedLevelsDropdown");
        load = &ToolsUi::Button(panelObject, "LoadSavedButton");
        status = &ToolsUi::Label(panelObject, "Status");
        // This panel has no delete, share or share-all button. Those fixture pointers stay null,
        // and tests using this helper must not press them.
        panel->Configure(dropdown, load, status, "GamePlay");
        return *panel;
    }

    // An authored panel with every button.
    SavedLevelLauncher& Authored()
    {
        auto& canvas = ToolsUi::Canvas();
        auto& panelObject = ToolsUi::Panel(canvas, "SavedLevelPanel");
        // Kept inactive while it is put together, so that the component is first enabled with its
        // bindings in place.
        panelObject.SetActive(false);
        dropdown = &ToolsUi::Dropdown(panelObject, "SavedList");
        load = &ToolsUi::Button(panelObject, "LoadButton");
        remove = &ToolsUi::Button(panelObject, "DeleteButton");
        share = &ToolsUi::Button(panelObject, "ExportButton");
        shareAll = &ToolsUi::Button(panelObject, "ShareAllButton");
        status = &ToolsUi::Label(panelObject, "Status");
        auto* panel = panelObject.AddComponent<SavedLevelLauncher>();
        // Wired by the template; the first label below the panel would be the dropdown's caption.
        panel->statusLabel = status;
        // The search can only bind what already hangs below the panel, so it runs after the last
        // widget is created.
        panel->EnsureBindingsFromChildren();
        panelObject.SetActive(true);
        return *panel;
    }

    std::string Status() const { return status->Text(); }

    // Borrowed pointers to widgets that belong to the scene objects. They are null until a helper
    // builds a panel, so Status() needs one of the helpers to have run first.
    Engine::UI::Dropdown* dropdown = nullptr;
    Engine::UI::Button* load = nullptr;
    Engine::UI::Button* remove = nullptr;
    Engine::UI::Button* share = nullptr;
    Engine::UI::Button* shareAll = nullptr;
    Engine::UI::TextLabel* status = nullptr;
};

} // namespace

// The placeholder entry fills the list but does not count as a selection, so each button pressed
// here answers with a request to pick a file. The final step would carry out a scene change if the
// load press had asked for one.
TEST_F(SavedLevelLauncherTest, EmptyFolderShowsNoFileAndEveryActionAsksForOne)
{
    Authored();
    EXPECT_EQ(ToolsUi::OptionTexts(*dropdown), (std::vector<std::string>{"<nessun file>"}));
    load->Press();
    EXPECT_EQ(Status(), "Seleziona un file salvato.");
    remove->Press();
    EXPECT_EQ(Status(), "Seleziona un file da eliminare.");
    share->Press();
    EXPECT_EQ(Status(), "Seleziona un file salvato.");
    host.Step();
    EXPECT_EQ(ActiveScene(), "MenuScene");
}

TEST_F(SavedLevelLauncherTest, SeventyFilesListTheLast64InNameOrderAndEachIsReachable)
{
    // Saved from 70 down to 1, so that creation order cannot pass for name order. With 70 files
    // and room for 64, the first six names drop out and the list starts at level 007.
    for (int32_t level = 70; level >= 1; --level)
        Save(1, level);
    BuiltInCode();
    const auto options = ToolsUi::OptionTexts(*dropdown);
    ASSERT_EQ(options.size(), 64u);
    EXPECT_EQ(options.front(), "SCENA_001_LEVEL_007.qlx");
    EXPECT_EQ(options.back(), "SCENA_001_LEVEL_070.qlx");
    EXPECT_EQ(dropdown->Value(), 0);

    // Index 63 is the last entry: the list starts at level 7, and 7 + 63 = 70, hence seed 1070
    // below.
    dropdown->SetValue(63);
    load->Press();
    std::shared_ptr<LevelRuntimeConfig> parked;
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsumeRuntime(parked));
    EXPECT_EQ(parked->Seed(), 1070);
    host.Step();
    EXPECT_EQ(ActiveScene(), "GamePlay");
}

TEST_F(SavedLevelLauncherTest, AFileDeletedOutsideIsReportedAndNeverAnotherOne)
{
    Save(1, 1);
    const std::string second = Save(1, 2);
    Save(1, 3);
    Authored();
    // Deleted after the panel took its list, so index 1 still shows level 002. If the list were
    // read again on a press, index 1 would mean level 003.
    File::Delete(second);
    dropdown->SetValue(1);

    load->Press();
    // rfind with position 0 tests for a prefix, because the rest of the message is the error's own
    // text.
    EXPECT_EQ(Status().rfind("Errore load: ", 0), 0u) << Status();
    // The call needs a modifiable shared_ptr to write to. The temporary lives until the end of the
    // full expression, and the result is not needed.
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsumeRuntime(*std::make_unique<std::shared_ptr<LevelRuntimeConfig>>()));
    share->Press();
    EXPECT_EQ(Status(), "Condivisione fallita: File .qlx non trovato.");
    remove->Press();
    EXPECT_EQ(Status(), "File inesistente.");
    EXPECT_TRUE(File::Exists(Path::Combine(Folder(), "SCENA_001_LEVEL_001.qlx")));
    EXPECT_TRUE(File::Exists(Path::Combine(Folder(), "SCENA_001_LEVEL_003.qlx")));
    // The delete press lists the folder again even though its file was gone, so the outdated entry
    // disappears.
    EXPECT_EQ(ToolsUi::OptionTexts(*dropdown),
              (std::vector<std::string>{"SCENA_001_LEVEL_001.qlx", "SCENA_001_LEVEL_003.qlx"}));
    host.Step();
    EXPECT_EQ(ActiveScene(), "MenuScene");
}

TEST_F(SavedLevelLauncherTest, AFileAddedOutsideNeverShiftsTheActionOntoIt)
{
    Save(1, 2);
    Save(1, 3);
    Authored();
    // Sorts before everything listed: a fresh listing would put it under the shown index.
    const std::string added = Save(1, 1);
    dropdown->SetValue(0);

    load->Press();
    std::shared_ptr<LevelRuntimeConfig> parked;
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsumeRuntime(parked));
    // Index 0 was listed as level 002, giving 1002. Seed 1001 would mean the press had followed a
    // fresh listing to the added file.
    EXPECT_EQ(parked->Seed(), 1002);

    remove->Press();
    EXPECT_EQ(Status(), "Eliminato SCENA_001_LEVEL_002.qlx");
    EXPECT_TRUE(File::Exists(added));
    EXPECT_FALSE(File::Exists(Path::Combine(Folder(), "SCENA_001_LEVEL_002.qlx")));
    // After the delete the panel lists again, and only now does the added level 001 show up.
    EXPECT_EQ(ToolsUi::OptionTexts(*dropdown),
              (std::vector<std::string>{"SCENA_001_LEVEL_001.qlx", "SCENA_001_LEVEL_003.qlx"}));
}

TEST_F(SavedLevelLauncherTest, LevelPlaygroundTargetLoadsGamePlay)
{
    Save(2, 5);
    SavedLevelLauncher& panel = BuiltInCode();
    panel.OverrideTargetScene("LevelPlayground");
    // The playground name is translated when the scene is resolved. The stored target keeps its
    // own name, as the check after the empty override shows.
    EXPECT_EQ(panel.ResolveLevelSceneName(), "GamePlay");
    // An empty override is ignored and leaves the earlier target in place.
    panel.OverrideTargetScene("");
    EXPECT_EQ(panel.targetLevelScene, "LevelPlayground");

    QLX::Playground::SceneFlowSceneReference reference;
    reference.fallbackSceneName = "ConfigPlayground";
    // A scene reference wins over the target name. It is reset before the load, so that the press
    // goes by the target again.
    panel.sceneFlowReference = reference;
    EXPECT_EQ(panel.ResolveLevelSceneName(), "ConfigPlayground");
    panel.sceneFlowReference.reset();

    load->Press();
    host.Step();
    EXPECT_EQ(ActiveScene(), "GamePlay");
}

TEST_F(SavedLevelLauncherTest, MissingNamedDeleteButtonMakesTheLastButtonDelete)
{
    struct Case
    {
        std::vector<std::string> buttons;
        std::string expectedDelete;
        std::string expectedShareAll;
    };
    // Row by row: with no matching name the last button becomes delete; a name match ignores case
    // and beats the last position; the fallback may pick a button that also serves as share all; a
    // named delete button leaves share all alone; a lone load button is never taken as delete.
    const Case cases[] = {
        {{"LoadSavedButton", "Other", "Third"}, "Third", ""},
        {{"LoadSavedButton", "removebutton", "Third"}, "removebutton", ""},
        {{"LoadSavedButton", "ExportAllButton"}, "ExportAllButton", "ExportAllButton"},
        {{"LoadSavedButton", "ShareAllLevelsButton", "DeleteButton"}, "DeleteButton", "ShareAllLevelsButton"},
        {{"LoadSavedButton"}, "", ""},
    };
    for (const Case& c : cases)
    {
        auto& canvas = ToolsUi::Canvas();
        auto& panelObject = ToolsUi::Panel(canvas, "Panel");
        ToolsUi::Dropdown(panelObject, "List");
        ToolsUi::Label(panelObject, "Status");
        for (const std::string& name : c.buttons)
            ToolsUi::Button(panelObject, name);
        auto* panel = panelObject.AddComponent<SavedLevelLauncher>();
        panel->EnsureBindingsFromChildren();
        EXPECT_TRUE(panel->HasBindings());
        EXPECT_EQ(panel->loadButton->Object().Name(), "LoadSavedButton");
        EXPECT_EQ(panel->deleteButton ? panel->deleteButton->Object().Name() : "", c.expectedDelete);
        EXPECT_EQ(panel->shareAllButton ? panel->shareAllButton->Object().Name() : "", c.expectedShareAll);
        // The dropdown is created before the status label, so its caption, an object named
        // "Label", is met first.
        EXPECT_EQ(panel->statusLabel->Object().Name(), "Label") << "the first label below the panel";
    }
}

TEST_F(SavedLevelLauncherTest, SharesTheShownFileAndAllFilesThroughTheOutbox)
{
    Save(1, 1);
    Save(1, 2);
    Authored();
    dropdown->SetValue(1);
    share->Press();
    EXPECT_EQ(Status(), "Condiviso: SCENA_001_LEVEL_002.qlx");
    EXPECT_TRUE(File::Exists(Path::Combine(Engine::Android::ShareOutbox::Folder(), "SCENA_001_LEVEL_002.qlx")));

    shareAll->Press();
    // The expected name is read from the clock after the press, so it only matches while the test
    // clock stands still in between.
    const std::string zipName = "Levels_" + Engine::Core::Clock::Now().ToString("yyyyMMdd_HHmmss") + ".zip";
    EXPECT_EQ(Status(), "Condivisi tutti: " + zipName);
    EXPECT_TRUE(File::Exists(Path::Combine(Folder(), "Exports/" + zipName)));
}

TEST_F(SavedLevelLauncherTest, ShareAllOnAndroidGrantsReadOnlyAndAFailedShareKeepsTheArchive)
{
    Save(1, 1);
    Authored();
    Engine::Android::ActivityStandIn::Install();
    shareAll->Press();
    const auto shares = Engine::Android::ActivityStandIn::StartedShares();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].type, "application/zip");
    // Compared for equality, so any flag beyond read access would fail the test.
    EXPECT_EQ(shares[0].flags, Engine::Android::ActivityStandIn::FlagGrantReadUriPermission);

    // A device whose file provider is not declared: the archive stays on the device.
    Engine::Android::ActivityOptions options;
    options.PackageName = "com.other.app";
    Engine::Android::ActivityStandIn::Install(options);
    // Archive names are stamped to the second. Moving on by one second gives the second archive
    // its own name, so the first one cannot satisfy the existence check.
    host.Clock().AdvanceSeconds(1.0);
    shareAll->Press();
    const std::string zipPath =
        Path::Combine(Folder(), "Exports/Levels_" + Engine::Core::Clock::Now().ToString("yyyyMMdd_HHmmss") + ".zip");
    EXPECT_EQ(Status().rfind("Export in " + zipPath + " (share fallita: ", 0), 0u) << Status();
    EXPECT_TRUE(File::Exists(zipPath));
}

TEST_F(SavedLevelLauncherTest, ShareAllOfAnEmptyFolderIsAnExportError)
{
    // The folder is created so that the error is about missing level files and not about a missing
    // folder.
    Engine::IO::Directory::Create(Folder());
    Authored();
    shareAll->Press();
    EXPECT_EQ(Status(), "Errore export: Nessun file .qlx da esportare.");
}

TEST_F(SavedLevelLauncherTest, EditorModeListsTheEditorFolder)
{
    Save(1, 1);
    // Switched before the panel is built, because the folder is listed during setup. Each folder
    // holds one file, so the single option shows which one was read.
    GameplayModeProvider::SetMode(GameplayMode::Editor);
    Save(3, 4, Path::Combine(Engine::IO::Paths::PersistentData(), "EditorLevels"));
    BuiltInCode();
    EXPECT_EQ(ToolsUi::OptionTexts(*dropdown), (std::vector<std::string>{"SCENA_003_LEVEL_004.qlx"}));
}

TEST_F(SavedLevelLauncherTest, DisablingRemovesTheButtonListenersAndEnablingListsAgain)
{
    SavedLevelLauncher& panel = Authored();
    EXPECT_EQ(load->OnClick().RunTimeCount(), 1);
    panel.SetEnabled(false);
    EXPECT_EQ(load->OnClick().RunTimeCount(), 0);
    EXPECT_EQ(remove->OnClick().RunTimeCount(), 0);
    Save(1, 9);
    panel.SetEnabled(true);
    // Exactly one listener again: enabling must not stack a second one, or a single press would
    // act twice. The file saved while the panel was disabled appears because enabling lists the
    // folder anew.
    EXPECT_EQ(load->OnClick().RunTimeCount(), 1);
    EXPECT_EQ(ToolsUi::OptionTexts(*dropdown), (std::vector<std::string>{"SCENA_001_LEVEL_009.qlx"}));
}
