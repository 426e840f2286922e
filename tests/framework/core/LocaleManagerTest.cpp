/*
 * Checks how LocaleManager chooses the locale at start-up, changes it on request and remembers the
 * choice in Preferences, and how a LocalizedTextBinding keeps its label in step. The fixture
 * writes real locale and table files, points Resources at them and then starts the host. Creation
 * is asynchronous, so the Create helper steps the host until the task is done. The manager, the
 * locator, the selected locale and the preferences are all static state, which is why the table
 * test clears each of them before every row.
 */
#include "framework/core/LocaleManager.h"

#include "framework/core/CoreModule.h"
#include "framework/core/LocalizedTextBinding.h"
#include "framework/core/ServicesLocator.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/l10n/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichTextLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace DIVovoziDozo
{
namespace
{

using Engine::L10n::LocalePtr;
using Engine::L10n::Localization;
using Engine::Prefs::Preferences;

// Makes the parent folders first, since opening a stream does not create them. The temporary
// stream closes at the end of its statement, so the file is complete on return.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Three shipped locales (English first, the default) and one table.
class LocaleManagerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ServicesLocator::ResetForTests();
        CoreModule::ResetStatics();
        const std::string root = host.DataFolder() + "/L10nResources";
        WriteFile(root + "/Localization/LocalizationSettings.json",
                  R"({"locales":[{"code":"en","name":"English"},{"code":"it","name":"Italiano"},)"
                  R"({"code":"fr","name":"Francais"}],"defaultLocale":"en","fallbackLocale":"en","tables":["UI"]})");
        // Tables lie in a folder named after the table, one file per locale code. The entry named
        // empty exists with an empty value, which the binding test uses to reach its fallback.
        WriteFile(root + "/Localization/UI/en.json", R"({"title":"Library","empty":""})");
        WriteFile(root + "/Localization/UI/it.json", R"({"title":"Biblioteca","empty":""})");
        WriteFile(root + "/Localization/UI/fr.json", R"({"title":"Bibliotheque","empty":""})");
        Engine::Assets::Resources::SetRoot(root);
        // Done after the root is set and before the host starts, so that localization data from an
        // earlier test is not reused.
        Localization::ResetForTests();
        Engine::World::Scenes::Register("LocaleTestScene", [](Engine::World::Scene&) {});
        host.Start("LocaleTestScene");
        host.Step();
    }
    void TearDown() override
    {
        CoreModule::ResetStatics();
        ServicesLocator::ResetForTests();
    }

    // Waits at most ten frames, so a task that never finishes fails the test instead of hanging
    // it. Returns null on failure; the fallback locale is always en.
    std::shared_ptr<LocaleManager> Create(bool remember = true, std::string defaultCode = "en")
    {
        auto task = LocaleManager::CreateAsync(remember, std::move(defaultCode), "en");
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i)
            host.Step();
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        return task.IsCompletedSuccessfully() ? task.Result() : nullptr;
    }

    // Gives an empty string when no locale is selected, so the checks can compare plain text.
    static std::string Selected()
    {
        LocalePtr locale = Localization::SelectedLocale();
        return locale ? locale->Code() : "";
    }

    Engine::App::TestHost host;
};

TEST_F(LocaleManagerTest, StartUpRestoresTheRememberedLocaleOrSelectsTheDefault)
{
    struct Case
    {
        const char* name;
        // Null means that the key is never written. The last check of the row then expects the key
        // to be still missing, so selecting the default must not store it.
        const char* stored;
        bool remember;
        const char* defaultCode;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"remembered Italian", "it", true, "en", "it"},
        {"nothing stored: default", nullptr, true, "fr", "fr"},
        {"stored but remembering off: default", "it", false, "fr", "fr"},
        {"blank stored value: default", "  ", true, "fr", "fr"},
    };
    for (const Case& c : cases)
    {
        // The old manager and its registration have to go first, because CreateAsync returns an
        // existing manager and would ignore the row's arguments.
        CoreModule::ResetStatics();
        ServicesLocator::ResetForTests();
        Localization::ResetForTests();
        Preferences::DeleteAll();
        if (c.stored != nullptr)
            Preferences::SetString(LocaleManager::PreferenceKey, c.stored);

        auto manager = Create(c.remember, c.defaultCode);
        ASSERT_NE(manager, nullptr) << c.name;
        EXPECT_EQ(Selected(), c.expected) << c.name;
        EXPECT_EQ(LocaleManager::Instance(), manager) << c.name;
        std::shared_ptr<LocaleManager> registered;
        EXPECT_TRUE(ServicesLocator::TryGet(registered)) << c.name;
        // Restoring never rewrites the key.
        EXPECT_EQ(Preferences::GetString(LocaleManager::PreferenceKey, "<none>"),
                  c.stored != nullptr ? c.stored : "<none>")
            << c.name;
    }
}

TEST_F(LocaleManagerTest, SecondCreateReturnsTheSameManager)
{
    auto first = Create();
    // The different arguments have no effect once a manager exists: the selected locale stays en
    // instead of becoming fr.
    auto second = Create(false, "fr");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Selected(), "en");
}

TEST_F(LocaleManagerTest, ChangingTheLocaleRemembersItOnlyWhenAsked)
{
    auto manager = Create();
    std::vector<std::string> changes;
    manager->LocaleChanged.Add([&changes](const LocalePtr& locale) { changes.push_back(locale->Code()); });

    // The task is already complete when SetLocaleAsync returns, so no host step is needed before
    // reading the preference.
    EXPECT_TRUE(manager->SetLocaleAsync(manager->FindLocale("fr"), true).IsCompletedSuccessfully());
    EXPECT_EQ(Preferences::GetString(LocaleManager::PreferenceKey), "fr");
    // Saved at once: a fresh store reads it back.
    Preferences::ResetForTests();
    EXPECT_EQ(Preferences::GetString(LocaleManager::PreferenceKey), "fr");

    // Without remembering, the selected locale becomes it while the stored code stays fr, so the
    // two may differ on purpose.
    EXPECT_TRUE(manager->SetLocaleAsync(manager->FindLocale("it"), false).IsCompletedSuccessfully());
    EXPECT_EQ(Preferences::GetString(LocaleManager::PreferenceKey), "fr");

    // The selected locale again, and none: no change, nothing written.
    manager->SetLocaleAsync(manager->FindLocale("it"), true);
    manager->SetLocaleAsync(nullptr, true);
    // Four calls gave two notifications: repeating the selected locale and passing null raise
    // nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"fr", "it"}));
    EXPECT_EQ(Preferences::GetString(LocaleManager::PreferenceKey), "fr");
    EXPECT_EQ(Selected(), "it");
}

TEST_F(LocaleManagerTest, FindLocaleIsExactAndMakesMissingLocales)
{
    auto manager = Create();
    EXPECT_EQ(manager->FindLocale("   "), nullptr);
    EXPECT_EQ(manager->FindLocale(""), nullptr);
    LocalePtr english = manager->FindLocale("en");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->DisplayName(), "English");
    // The comparison is case-sensitive, so EN does not match en and a new locale with exactly that
    // code is made.
    LocalePtr upper = manager->FindLocale("EN");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, english);
    EXPECT_EQ(upper->Code(), "EN");
    EXPECT_EQ(manager->FindLocale("EN"), upper) << "added to the package, found again";
}

TEST_F(LocaleManagerTest, BindingShowsTheLocalisedTextFollowsLocaleChangesAndFallsBack)
{
    auto manager = Create();
    auto& canvas = Engine::World::SceneObject::Create("Canvas");
    canvas.AddComponent<Engine::UI::Canvas>();
    auto& object = Engine::World::SceneObject::Create("Title", canvas);
    // Kept inactive until the label text and both binding keys are set, so the binding finds them
    // complete when it goes live.
    object.SetActive(false);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText("Authored");
    auto* binding = object.AddComponent<LocalizedTextBinding>();
    binding->_table = "UI";
    binding->_entry = "title";
    object.SetActive(true);
    // The text is already replaced when activation returns, without a host step.
    EXPECT_EQ(label->Text(), "Library");

    // The binding follows the locale change by itself, and the label is updated before the call
    // returns.
    manager->SetLocaleAsync(manager->FindLocale("it"), false);
    EXPECT_EQ(label->Text(), "Biblioteca");

    // The entry is found but blank, so the label goes back to the text it had before the binding
    // first replaced it, not to the last translation shown.
    binding->SetStringReference("UI", "empty");
    EXPECT_EQ(label->Text(), "Authored") << "an empty value shows the label's authored text";
}

} // namespace
} // namespace DIVovoziDozo
