// The sample's text table: the language choice, the built-in table, the CSV reader and its override, and the
// labels found by their authored text.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/sample/SandboxLocalization.h"
#include "framework/sample/SandboxLocalizationBootstrap.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "platform/core/Log.h"

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using Table = SandboxLocalization::Table;

class SandboxLocalizationTest : public SampleWorld
{
  protected:
    // The base set-up must come first: it resets the statics and prepares the resource folder and
    // locales that the scene start and the tests rely on.
    void SetUp() override
    {
        SampleWorld::SetUp();
        StartEmptyScene();
    }
};

TEST_F(SandboxLocalizationTest, TheSelectedLocalePicksTheColumn)
{
    struct Case
    {
        const char* code;
        const char* coins;
    };
    // Regional codes such as it-IT and es-419 use the column of their language, and " ES " shows
    // that case and outer blanks are ignored. PT and de-DE have no column and fall back to
    // English. The French text has a no-break space before its colon, so an ordinary space would
    // fail the comparison.
    const Case cases[] = {{"en", "Coins: 5"},        {"it", "Monete: 5"},      {"it-IT", "Monete: 5"},
                          {"fr", "Pièces\u00a0: 5"}, {"es-419", "Monedas: 5"}, {" ES ", "Monedas: 5"},
                          {"PT", "Coins: 5"},        {"de-DE", "Coins: 5"}};
    for (const Case& c : cases)
    {
        SelectLocale(c.code);
        EXPECT_EQ(SandboxLocalization::Get("hud_coins_label", {5}), c.coins) << c.code;
    }
    // With no locale selected at all, the code resolves to English too.
    Engine::L10n::Localization::SetSelectedLocale(nullptr);
    EXPECT_EQ(SandboxLocalization::ResolveLocaleCode(), "en");
}

TEST_F(SandboxLocalizationTest, TheBuiltInTableHoldsItsEntriesAndLookupsFallBackToTheKey)
{
    const Table& table = SandboxLocalization::Entries();
    // The sizes here and below are exact, so adding or removing a built-in entry, or changing its
    // formatted flag, means updating these numbers.
    EXPECT_EQ(table.size(), 86u);
    int formatted = 0;
    for (const auto& [key, entry] : table)
    {
        formatted += entry.IsFormatted ? 1 : 0;
        // Built-in entries must be filled in all four languages. The CSV reader is laxer and
        // accepts empty cells.
        EXPECT_FALSE(entry.En.empty() || entry.It.empty() || entry.Fr.empty() || entry.Es.empty()) << key;
    }
    EXPECT_EQ(formatted, 10);
    SelectLocale("en");
    EXPECT_EQ(SandboxLocalization::Get(""), "");
    EXPECT_EQ(SandboxLocalization::Get("Coins {0}", {5}), "Coins 5") << "a missing key formats itself";
    EXPECT_EQ(SandboxLocalization::Get("missing_key"), "missing_key");
    EXPECT_EQ(SandboxLocalization::Get("hud_coins_label"), "Coins: {0}") << "no arguments, no formatting";
    // This text needs two arguments and gets one. The result is the untouched template and not a
    // half-filled "Only one ({1})".
    EXPECT_EQ(SandboxLocalization::Get("hud_slot_option_label", {"Only one"}), "{0} ({1})")
        << "placeholders that do not fit leave the text raw";
    EXPECT_EQ(SandboxLocalization::Get("hud_auth_status_signed_in", {"Guest", "Ada", "42"}), "Guest: Ada\nID: 42");
}

TEST_F(SandboxLocalizationTest, TheCsvReaderFollowsItsQuotingRules)
{
    Table table;
    std::vector<std::string> issues;
    // Rows count from the header as row 1: greeting is 2, quoted 3, the first nav_home 4, the row
    // without a key 5 and the second nav_home 6. The keyless row is dropped without an issue but
    // still counted, which is why the duplicate is reported at row 6. Blanks around a key are
    // trimmed, or the two nav_home rows would not clash. Line ends may be mixed, and a quoted cell
    // may contain one.
    ASSERT_TRUE(SandboxLocalization::TryParseCsv("key,en,it,fr,es,formatted\r\n"
                                                 "greeting,Hello {0},Ciao {0},,Hola {0},yes\n"
                                                 "quoted,\"a,\"\"b\"\"\",x\n"
                                                 "  nav_home  ,Home,Casa,Accueil,Inicio, Y \n"
                                                 ",skipped\n"
                                                 "nav_home,Home 2,Casa 2,Accueil 2,Inicio 2,0\n"
                                                 "multi,\"one\ntwo\",,,\n",
                                                 table, issues));
    // Checked before the lookups below, because operator[] would insert an empty entry for a
    // missing key and so change the size.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table["greeting"].Fr, "") << "an empty cell stays empty";
    EXPECT_TRUE(table["greeting"].IsFormatted);
    // Inside quotes a comma is plain text and a doubled quote stands for one, so the cell reads
    // a,"b".
    EXPECT_EQ(table["quoted"].En, "a,\"b\"");
    EXPECT_EQ(table["quoted"].Es, "") << "missing columns are empty";
    EXPECT_EQ(table["nav_home"].It, "Casa 2") << "the later row wins";
    EXPECT_FALSE(table["nav_home"].IsFormatted);
    EXPECT_EQ(table["multi"].En, "one\ntwo");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], "Duplicate key 'nav_home' (row 6)");

    // Cleared before each further parse, so that the count that follows is for that call alone.
    issues.clear();
    // Four columns are one short of the required five, so the parse fails as a whole and gives a
    // single issue.
    EXPECT_FALSE(SandboxLocalization::TryParseCsv("key,en,it,fr\nx,1,2,3\n", table, issues));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], "Header must contain at least key,en,it,fr,es");
    issues.clear();
    EXPECT_TRUE(SandboxLocalization::TryParseCsv("a,b,c,d,e\n", table, issues)) << "any five names do";
    // The four entries of the first parse are gone by now; a table passed in again does not keep
    // its old rows.
    EXPECT_TRUE(table.empty());
}

TEST_F(SandboxLocalizationTest, ACsvInTheResourcesReplacesTheBuiltInTable)
{
    WriteResource("SandboxLocalization.csv", "key,en,it,fr,es,formatted\n"
                                             "greeting,Hello {0},Ciao {0},,Hola {0},yes\n"
                                             "greeting,Hi {0},Ciao {0},,Hola {0},yes\n");
    // Both the file and the capture are in place before the first lookup. The table is read no
    // earlier than the calls below, so the duplicate warning falls inside the capture.
    Engine::Core::Log::ScopedCapture log;
    SelectLocale("fr");
    // The French cell is empty, and the lookup returns it as it is, falling back neither to
    // English nor to the key.
    EXPECT_EQ(SandboxLocalization::Get("greeting", {"Ana"}), "");
    SelectLocale("es-MX");
    EXPECT_EQ(SandboxLocalization::Get("greeting", {"Ana"}), "Hola Ana");
    SelectLocale("en");
    // The second greeting row replaced the first. It is row 3 of the file, the number given in the
    // warning below.
    EXPECT_EQ(SandboxLocalization::Get("greeting", {"Ana"}), "Hi Ana");
    EXPECT_EQ(SandboxLocalization::Get("nav_home"), "nav_home") << "the built-in entries are gone";
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[DIVovoziDozo] Sandbox localization CSV warnings:\nDuplicate key 'greeting' (row 3)"));
}

TEST_F(SandboxLocalizationTest, AShortHeaderOrABlankFileKeepsTheBuiltInTable)
{
    // The first text has a header that is one column short, the second holds only blanks. Had the
    // first been accepted, the lookup would give X instead of HOME.
    for (const char* text : {"key,en,it,fr\nnav_home,X,Y,Z\n", "   \n"})
    {
        // Drops the table read in the previous round, so that the new file is looked at.
        SandboxLocalization::ResetForTests();
        WriteResource("SandboxLocalization.csv", text);
        // The resources are reset too, so that the previous round's file is not served again. The
        // root is then set once more before the lookup.
        Engine::Assets::Resources::ResetForTests();
        Engine::Assets::Resources::SetRoot(resources);
        SelectLocale("en");
        EXPECT_EQ(SandboxLocalization::Get("nav_home"), "HOME") << text;
    }
}

TEST_F(SandboxLocalizationTest, LabelsAreFoundByTheirAuthoredTextAndFollowTheLocale)
{
    EXPECT_EQ(SandboxLocalizationBootstrap::TextMappings().size(), 61u);
    const Table builtIn = SandboxLocalization::BuiltInTable();
    for (const auto& [text, key] : SandboxLocalizationBootstrap::TextMappings())
    {
        // Throws if a mapping names a key the built-in table lacks, which fails the test.
        const auto& entry = builtIn.at(key);
        // These two are left out of the comparison because their labels are authored with a
        // number, as in "coins: 0", while the table holds a template with a placeholder.
        if (key == "hud_coins_label" || key == "hud_gems_label")
            continue;
        EXPECT_TRUE(text == entry.It || text == entry.En) << key;
    }
    // Outer blanks go, the Windows line end becomes a plain newline, and the tab and spaces after
    // it shrink to one space. That space stays, because only the ends of the whole text are
    // trimmed.
    EXPECT_EQ(SandboxLocalizationBootstrap::Normalize("  coins:\r\n\t  0 "), "coins:\n 0");
    EXPECT_EQ(SandboxLocalizationBootstrap::Normalize(" \t "), "");
    EXPECT_EQ(SandboxLocalizationBootstrap::FindKey("coins:   0"), "hud_coins_label");

    SelectLocale("en");
    auto& root = Engine::World::SceneObject::Create("Root");
    auto& coins = Engine::World::SceneObject::Create("Coins", root);
    auto* coinsLabel = coins.AddComponent<Engine::UI::TextLabel>();
    // Upper case and extra spaces on purpose: the label must still match the key found above for
    // the lower-case text.
    coinsLabel->SetText("COINS:   0");
    auto& hidden = Engine::World::SceneObject::Create("Hidden", root);
    auto* mapLabel = hidden.AddComponent<Engine::UI::TextLabel>();
    mapLabel->SetText("MAPPA");
    // Switched off before Apply runs, so this label is localised while its object is inactive.
    hidden.SetActive(false);
    auto& other = Engine::World::SceneObject::Create("Other", root);
    auto* otherLabel = other.AddComponent<Engine::UI::TextLabel>();
    otherLabel->SetText("Not in the table");
    auto& rich = Engine::World::SceneObject::Create("Rich", root);
    auto* richLabel = rich.AddComponent<Engine::UI::RichTextLabel>();
    richLabel->SetText("MAPPA");

    SandboxLocalizationBootstrap::Apply(&root);
    EXPECT_EQ(coinsLabel->Text(), "Coins: {0}") << "raw until arguments are set";
    EXPECT_EQ(mapLabel->Text(), "MAP") << "inactive labels too";
    EXPECT_EQ(otherLabel->Text(), "Not in the table");
    EXPECT_EQ(richLabel->Text(), "MAPPA") << "rich-text labels are not examined";
    // The component was added by Apply; the test never adds it itself.
    coins.GetComponent<SandboxLocalizedText>()->SetArguments({4});
    EXPECT_EQ(coinsLabel->Text(), "Coins: 4");

    SelectLocale("it");
    EXPECT_EQ(coinsLabel->Text(), "Monete: 4") << "an enabled component follows the locale";
    EXPECT_EQ(mapLabel->Text(), "MAP") << "a disabled one does not, until it is enabled again";
    // Enabling makes the component read the locale again, so it catches up with the change it
    // missed.
    hidden.SetActive(true);
    EXPECT_EQ(mapLabel->Text(), "MAPPA");
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
