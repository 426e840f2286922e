/*
 * Checks what a localized label shows before the tables are loaded, after loading, on a change of
 * language and when a key or table is missing. The localization system reads its settings and
 * tables through ReadFixture, an in-memory set of files, and finishes loading when the main-thread
 * queue is drained. Most tests load the tables first, make a label, then change its entry or the
 * language and read the text back. Localization state is static, so it is reset around every test.
 */
#include "game/shared/QuillmereLocalizedText.h"

#include "platform/app/TestHost.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/l10n/LocalText.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace QLX::Playground::Localization
{
namespace
{

using Engine::L10n::Localization;
using Engine::World::SceneObject;

// An English and an Italian table; "only_en" is missing in Italian, so Italian falls back to English for it.
std::optional<std::string> ReadFixture(const std::string& path)
{
    // Table paths end in the locale code. The default locale is Italian, so a test that selects no
    // language expects Italian text.
    static const std::map<std::string, std::string> files = {
        {"Localization/LocalizationSettings",
         R"({"locales":[{"code":"en","name":"English"},{"code":"it","name":"Italiano"}],
             "defaultLocale":"it","fallbackLocale":"en","tables":["QuillmereQuest_UI"]})"},
        {"Localization/QuillmereQuest_UI/en", R"({"play":"Play","coins":"Coins: {0}","only_en":"English only"})"},
        {"Localization/QuillmereQuest_UI/it", R"({"play":"Gioca","coins":"Monete: {0}"})"},
    };
    // An unknown path gives nullopt, the answer for a file that does not exist.
    const auto found = files.find(path);
    if (found == files.end())
        return std::nullopt;
    return found->second;
}

class QuillmereLocalizedTextTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::World::Scenes::Register("LocalizedTextScene", [](Engine::World::Scene&) {});
        host.Start("LocalizedTextScene");
        host.Step();
        // Installs the fixture reader and clears whatever an earlier test loaded or selected;
        // TearDown calls it without a reader.
        Localization::ResetForTests(&ReadFixture);
    }
    void TearDown() override { Localization::ResetForTests(); }

    // Requesting the operation does not finish it: the drain does the work that was queued. A
    // failed ASSERT leaves this helper but not the test that called it.
    static void InitializeTables()
    {
        Localization::InitializationOp();
        Engine::World::MainThread::Drain();
        ASSERT_TRUE(Localization::IsInitialized());
    }
    static void Select(const std::string& code) { Localization::SetSelectedLocale(Localization::GetLocale(code)); }

    // A label object (inactive while the component is added, as a builder makes it) with the given key.
    static SceneObject& MakeLabel(const std::string& key, bool rich = true, bool plain = false)
    {
        SceneObject& object = SceneObject::Create("Label");
        object.SetActive(false);
        if (rich)
            object.AddComponent<Engine::UI::RichTextLabel>()->SetText("Scene text");
        if (plain)
            object.AddComponent<Engine::UI::TextLabel>()->SetText("Scene text");
        // The key has to be in place before the object becomes active, since that is when the
        // component first looks it up; adding it to an active object would start it with an empty
        // key.
        object.AddComponent<QuillmereLocalizedText>()->entryKey = key;
        object.SetActive(true);
        return object;
    }
    // Needs a label made with `rich` true, as the component is used without a null check.
    static std::string RichOf(SceneObject& object) { return object.GetComponent<Engine::UI::RichTextLabel>()->Text(); }

    Engine::App::TestHost host;
};

// An empty key means that the label keeps its scene text, both when it is enabled and after a
// language change, and that no string is bound at all.
TEST_F(QuillmereLocalizedTextTest, EmptyKeyNeverTouchesTheLabel)
{
    InitializeTables();
    SceneObject& label = MakeLabel("");
    EXPECT_EQ(RichOf(label), "Scene text");
    Select("en");
    host.Step();
    EXPECT_EQ(RichOf(label), "Scene text");
    EXPECT_EQ(label.GetComponent<QuillmereLocalizedText>()->BoundString(), nullptr);
}

// InitializeTables is left out on purpose: the label starts the loading and fills itself in once
// the queue is drained.
TEST_F(QuillmereLocalizedTextTest, ShowsTheKeyUntilTheTablesAreReadThenTheTranslation)
{
    SceneObject& label = MakeLabel("play");
    EXPECT_EQ(RichOf(label), "play") << "the tables are not read before the next drain";
    Engine::World::MainThread::Drain();
    EXPECT_EQ(RichOf(label), "Gioca");
}

TEST_F(QuillmereLocalizedTextTest, SetEntryWithALoadedTranslationShowsItAtOnce)
{
    InitializeTables();
    SceneObject& label = MakeLabel("play");
    auto* text = label.GetComponent<QuillmereLocalizedText>();
    // There is no step or drain before the check, so the text must be written within the call. The
    // argument replaces {0}: "Monete: {0}" becomes "Monete: 42".
    text->SetEntry("coins", {42});
    EXPECT_EQ(RichOf(label), "Monete: 42");
    // New arguments keep the key and format the same entry again.
    text->SetArguments({7});
    EXPECT_EQ(RichOf(label), "Monete: 7");
}

TEST_F(QuillmereLocalizedTextTest, MissingEntriesShowTheKey)
{
    InitializeTables();
    SceneObject& label = MakeLabel("not_there");
    EXPECT_EQ(RichOf(label), "not_there");
    auto* text = label.GetComponent<QuillmereLocalizedText>();
    // Set before SetEntry, which does the lookup. "play" exists in the usual table, so seeing the
    // key and not "Gioca" shows that the table name was used.
    text->tableName = "NoSuchTable";
    text->SetEntry("play", {});
    EXPECT_EQ(RichOf(label), "play") << "an unknown table is no crash, the key stands in";
}

TEST_F(QuillmereLocalizedTextTest, RewritesOnALanguageChange)
{
    InitializeTables();
    SceneObject& play = MakeLabel("play");
    SceneObject& coins = MakeLabel("coins");
    // Given once here and not again after the switch to English, where "Coins: 3" proves that they
    // were kept.
    coins.GetComponent<QuillmereLocalizedText>()->SetArguments({3});
    SceneObject& fallback = MakeLabel("only_en");
    EXPECT_EQ(RichOf(play), "Gioca");
    EXPECT_EQ(RichOf(coins), "Monete: 3");
    EXPECT_EQ(RichOf(fallback), "English only");
    Select("en");
    EXPECT_EQ(RichOf(play), "Play");
    EXPECT_EQ(RichOf(coins), "Coins: 3") << "the arguments survive the language change";
    Select("it");
    EXPECT_EQ(RichOf(play), "Gioca");
}

TEST_F(QuillmereLocalizedTextTest, ADisabledLabelKeepsItsTextAndCatchesUpWhenEnabled)
{
    InitializeTables();
    SceneObject& label = MakeLabel("play");
    auto* text = label.GetComponent<QuillmereLocalizedText>();
    text->SetEnabled(false);
    Select("en");
    EXPECT_EQ(RichOf(label), "Gioca") << "a disabled component keeps its last text";
    text->SetEnabled(true);
    EXPECT_EQ(RichOf(label), "Play");
    // Enabling again subscribes once: one language change writes once and later changes still arrive.
    text->SetEnabled(false);
    text->SetEnabled(true);
    Select("it");
    EXPECT_EQ(RichOf(label), "Gioca");
    // Two rounds of disabling and enabling leave a single subscriber; if disabling did not
    // unsubscribe, the count would grow with each round.
    EXPECT_EQ(text->BoundString()->StringChanged.Count(), 1u);
}

TEST_F(QuillmereLocalizedTextTest, WritesToBothTargetsWhenBothExist)
{
    InitializeTables();
    SceneObject& label = MakeLabel("play", true, true);
    EXPECT_EQ(RichOf(label), "Gioca");
    EXPECT_EQ(label.GetComponent<Engine::UI::TextLabel>()->Text(), "Gioca");
    Select("en");
    EXPECT_EQ(label.GetComponent<Engine::UI::TextLabel>()->Text(), "Play");
}

// With neither kind of label on the object, the component still binds its string and takes a
// language change; there is just nowhere to write.
TEST_F(QuillmereLocalizedTextTest, WithoutTargetsNothingFails)
{
    InitializeTables();
    SceneObject& label = MakeLabel("play", false, false);
    auto* text = label.GetComponent<QuillmereLocalizedText>();
    text->SetEntry("coins", {1});
    Select("en");
    EXPECT_NE(text->BoundString(), nullptr);
}

} // namespace
} // namespace QLX::Playground::Localization
