/*
 * Checks how Resources turns names into assets: finding the file, choosing the type, filling the
 * fields and handing back the same instance on later loads. The fixture registers the sample
 * types, resets the static state and sets the root to a temporary folder, so each test writes its
 * files first and then loads them by name without extension. The samples count their enable and
 * disable calls, which shows when an asset's life starts and ends. Bad content is reported in the
 * log, so many tests capture it around the load.
 */
#include "platform/assets/Resources.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/MainThread.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "tests/platform/io/TempFolder.h"

#include <gtest/gtest.h>

namespace Engine::Assets
{
namespace
{

using Core::FieldList;
using Core::LogType;

enum class Difficulty
{
    Easy,
    Normal,
    Hard,
};

// A plain struct with its own field list, not an asset. It is read in place as a nested object or
// as an array element, and members that are not mentioned keep the values given here.
struct Tier
{
    std::int32_t level = 1;
    std::string label = "t";

    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<Tier>().Add("level", &Tier::level).Add("label", &Tier::label);
        return list;
    }
};

int g_enabled = 0;
// Counted outside the instances, because an asset can no longer be asked once it has been
// destroyed.
int g_disabled = 0;

// Covers each kind of field the reader handles here: numbers, text, flag, enum, array, nested
// struct and references to other assets. The defaults differ from zero where possible, so a field
// that was wrongly cleared is noticed.
class SampleSettings : public Asset
{
  public:
    std::int32_t coins = 10;
    float speed = 1.5f;
    std::string title = "default";
    bool enabled = true;
    Difficulty difficulty = Difficulty::Normal;
    std::vector<std::int32_t> steps;
    Tier tier;
    std::vector<Tier> tiers;
    // Refers to its own type, which lets two files point at each other.
    AssetRef<SampleSettings> next;
    AssetRef<TextAsset> table;
    // Left out of Fields, so no file can set it. It counts OnEnable calls on this one instance and
    // should be 1 after a load.
    int enables = 0;

    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<SampleSettings>()
                                          .Add("coins", &SampleSettings::coins)
                                          .Add("speed", &SampleSettings::speed)
                                          .Add("title", &SampleSettings::title)
                                          .Add("enabled", &SampleSettings::enabled)
                                          .Add("difficulty", &SampleSettings::difficulty)
                                          .Add("steps", &SampleSettings::steps)
                                          .Add("tier", &SampleSettings::tier)
                                          .Add("tiers", &SampleSettings::tiers)
                                          .Add("next", &SampleSettings::next)
                                          .Add("table", &SampleSettings::table);
        return list;
    }

  protected:
    void OnEnable() override
    {
        ++enables;
        ++g_enabled;
    }
    void OnDisable() override { ++g_disabled; }
};

// A second registered type that is unrelated to SampleSettings, used to ask for a file under the
// wrong type.
class OtherAsset : public Asset
{
  public:
    std::int32_t x = 0;

    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<OtherAsset>().Add("x", &OtherAsset::x);
        return list;
    }
};

struct ResourcesFixture : ::testing::Test
{
    ResourcesFixture()
    {
        RegisterAssetType<SampleSettings>("Tests.Assets.SampleSettings", "Tests.Assets");
        RegisterAssetType<OtherAsset>("Tests.Assets.OtherAsset", "Tests.Assets");
        // Enum fields are read through this table: by name, or by an integer that matches one of
        // the listed members.
        Core::TypeRegistry::RegisterEnum<Difficulty>(
            "Tests.Assets.Difficulty", "Tests.Assets",
            {{"Easy", Difficulty::Easy}, {"Normal", Difficulty::Normal}, {"Hard", Difficulty::Hard}});
        Resources::ResetForTests();
        Resources::SetRoot(temp.Path());
        // Zeroed after the reset, so that disable calls made while old assets are dropped are not
        // counted in this test.
        g_enabled = 0;
        g_disabled = 0;
    }
    ~ResourcesFixture() override
    {
        // The reset comes before the drain, so main-thread work it queues is run now and not in
        // the next test. The folder still exists here, since temp is destroyed after this body.
        Resources::ResetForTests();
        World::MainThread::Drain();
    }

    // Creates the parent folder first, so relative may contain subfolders, as in Bad/Case0.json.
    void Write(const std::string& relative, const std::string& text)
    {
        const std::string file = temp / relative;
        IO::Directory::Create(IO::Path::GetDirectoryName(file));
        IO::File::WriteAllText(file, text);
    }

    IO::Testing::TempFolder temp;
};

TEST_F(ResourcesFixture, AnAssetFileSetsOnlyWhatDiffersFromTheDefaultsAndIsEnabledOnce)
{
    // Missing members are left alone at every depth: tier has only a label and keeps level 1, and
    // the empty second entry of tiers becomes a default Tier with level 1 and label t.
    Write("Settings/Main Settings.json", R"({"$type":"Tests.Assets.SampleSettings","coins":25,"difficulty":"Hard",)"
                                         R"("steps":[1,2,3],"tier":{"label":"gold"},"tiers":[{"level":4},{}]})");
    Core::Log::ScopedCapture log;
    const auto settings = Resources::Load<SampleSettings>("Settings/Main Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->coins, 25);
    EXPECT_EQ(settings->speed, 1.5f);
    EXPECT_EQ(settings->title, "default");
    EXPECT_EQ(settings->difficulty, Difficulty::Hard);
    EXPECT_EQ(settings->steps, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(settings->tier.level, 1);
    EXPECT_EQ(settings->tier.label, "gold");
    ASSERT_EQ(settings->tiers.size(), 2u);
    EXPECT_EQ(settings->tiers[0].level, 4);
    EXPECT_EQ(settings->tiers[1].label, "t");
    EXPECT_EQ(settings->enables, 1);
    EXPECT_EQ(settings->Name(), "Main Settings");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ResourcesFixture, EveryLoadGivesTheSameInstanceAndCaseOnlyMattersWhenBothExist)
{
    // The two names differ only in case, so this needs a file system that tells them apart. An
    // exact match wins for each of them.
    Write("Audio/Music.json", R"({"$type":"Tests.Assets.SampleSettings","title":"upper"})");
    Write("Audio/music.json", R"({"$type":"Tests.Assets.SampleSettings","title":"lower"})");
    Write("Only/Once.json", R"({"$type":"Tests.Assets.SampleSettings"})");
    const auto upper = Resources::Load<SampleSettings>("Audio/Music");
    const auto lower = Resources::Load<SampleSettings>("Audio/music");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->title, "upper");
    EXPECT_EQ(lower->title, "lower");
    EXPECT_EQ(Resources::Load<SampleSettings>("Audio/Music"), upper);
    // No file matches only/ONCE exactly, so the lookup falls back to ignoring case. Both spellings
    // must share one instance, not load the file twice.
    EXPECT_EQ(Resources::Load<SampleSettings>("only/ONCE"), Resources::Load<SampleSettings>("Only/Once"));
    EXPECT_EQ(upper->enables, 1);
    EXPECT_EQ(Resources::Load<Asset>("Audio/Music").Get(), upper.Get()) << "a base type finds it too";
}

TEST_F(ResourcesFixture, AMissingFileOrAnotherTypeGivesNoneWithoutAnError)
{
    Write("Main.json", R"({"$type":"Tests.Assets.SampleSettings"})");
    Write("Plain.txt", "text");
    Core::Log::ScopedCapture log;
    // The file exists but holds another type, which a direct load treats as not found, without
    // logging. A reference inside an asset file is stricter and logs an error.
    EXPECT_FALSE(Resources::Load<OtherAsset>("Main"));
    EXPECT_FALSE(Resources::Load<SampleSettings>("Missing"));
    // Plain exists only as a .txt file, which can serve a TextAsset but not a typed asset.
    EXPECT_FALSE(Resources::Load<SampleSettings>("Plain"));
    EXPECT_FALSE(Resources::Load<SampleSettings>("Main.json")) << "names have no extension";
    EXPECT_FALSE(Resources::Load<TextAsset>("Nope"));
    // Loading with the right type still works after the failed attempt with the wrong one, so that
    // miss is not remembered for the name.
    EXPECT_TRUE(Resources::Load<SampleSettings>("Main"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ResourcesFixture, NamesCannotLeaveTheResourcesFolder)
{
    // Placed beside the later root, so ../Outside names a real file and can fail only because the
    // name is refused.
    Write("Outside.json", R"({"$type":"Tests.Assets.SampleSettings"})");
    Write("Res/Inside.json", R"({"$type":"Tests.Assets.SampleSettings","next":{"$asset":"../Outside"}})");
    Resources::SetRoot(temp / "Res");
    const char* kNames[] = {"../Outside", "/Outside", "./Inside", "Sub//Inside", ""};
    // ./Inside would also reach an existing file on disk. Names are judged by their form, so it is
    // refused as well.
    for (const char* name : kNames)
    {
        EXPECT_FALSE(Resources::Load<SampleSettings>(name)) << name;
    }
    const auto inside = Resources::Load<SampleSettings>("Inside");
    ASSERT_TRUE(inside);
    // The same rule holds for references: the asset loads, but its link out of the folder stays
    // empty.
    EXPECT_FALSE(inside->next);
}

TEST_F(ResourcesFixture, MalformedFilesAndFieldsAreLoggedWithFileAndFieldAndKeepDefaults)
{
    // loads tells whether an asset comes back at all. errors and warnings hold one fragment per
    // expected entry, so their sizes double as the expected counts. check looks at the resulting
    // values and may be null.
    struct Case
    {
        const char* name;
        const char* text;
        bool loads;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        std::function<void(const SampleSettings&)> check;
    };
    const Case kCases[] = {
        {"unparseable text",
         R"({"$type":"Tests.Assets.SampleSettings","coins":)",
         true,
         {"is not a valid asset file"},
         {},
         [](const SampleSettings& s)
         {
             // The text breaks off right after the coins key. The caller still gets an asset of
             // the requested type, with nothing but defaults.
             EXPECT_EQ(s.coins, 10);
             EXPECT_EQ(s.title, "default");
         }},
        {"top level is no object",
         "[1,2]",
         true,
         {"the top level is not an object"},
         {},
         [](const SampleSettings& s) { EXPECT_EQ(s.coins, 10); }},
        {"wrong kinds",
         R"({"$type":"Tests.Assets.SampleSettings","coins":"many","speed":2,"title":7,)"
         R"("tier":{"level":1.5},"steps":[1,"x",3],"difficulty":"Impossible"})",
         true,
         {"field 'coins'", "field 'title'", "field 'tier.level'", "field 'steps[1]'", "field 'difficulty'"},
         {},
         [](const SampleSettings& s)
         {
             EXPECT_EQ(s.coins, 10);
             // A whole number is accepted for a float, whereas 1.5 for the integer level is
             // refused and not rounded.
             EXPECT_EQ(s.speed, 2.0f) << "the fields that fit are still read";
             EXPECT_EQ(s.title, "default");
             EXPECT_EQ(s.tier.level, 1);
             // Only the bad element is dropped, so [1,"x",3] becomes {1, 3}. The error names
             // steps[1], its position in the file and not in the result.
             EXPECT_EQ(s.steps, (std::vector<std::int32_t>{1, 3}));
             EXPECT_EQ(s.difficulty, Difficulty::Normal);
         }},
        {"enum by integer, unknown fields",
         R"({"$type":"Tests.Assets.SampleSettings","difficulty":0,"colour":1})",
         true,
         {},
         {"unknown field 'colour'"},
         [](const SampleSettings& s) { EXPECT_EQ(s.difficulty, Difficulty::Easy); }},
        // An integer that is no member is refused like an unknown name: code switching on the member never sees it.
        {"enum by an integer that is no member",
         R"({"$type":"Tests.Assets.SampleSettings","difficulty":99,"coins":4})",
         true,
         {"field 'difficulty' should be a member of"},
         {},
         [](const SampleSettings& s)
         {
             // The refused value leaves Normal in place, and coins, which follows it in the file,
             // is still read.
             EXPECT_EQ(s.difficulty, Difficulty::Normal);
             EXPECT_EQ(s.coins, 4);
         }},
        {"enum by a negative integer",
         R"({"$type":"Tests.Assets.SampleSettings","difficulty":-1})",
         true,
         {"field 'difficulty' should be a member of"},
         {},
         [](const SampleSettings& s) { EXPECT_EQ(s.difficulty, Difficulty::Normal); }},
        {"no type",
         R"({"coins":3})",
         true,
         {"has no \"$type\""},
         {},
         [](const SampleSettings& s) { EXPECT_EQ(s.coins, 3); }},
        {"unknown type",
         R"({"$type":"Tests.Assets.Nothing","coins":3})",
         false,
         {"not a registered asset type"},
         {},
         nullptr},
        {"missing reference",
         R"({"$type":"Tests.Assets.SampleSettings","next":{"$asset":"Gone"}})",
         true,
         {"field 'next' refers to 'Gone'"},
         {},
         [](const SampleSettings& s) { EXPECT_FALSE(s.next); }},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new name for each case, since a repeated name would return the asset loaded earlier.
        const std::string name = "Bad/Case" + std::to_string(n++);
        Write(name + ".json", c.text);
        Core::Log::ScopedCapture log;
        const auto settings = Resources::Load<SampleSettings>(name);
        EXPECT_EQ(static_cast<bool>(settings), c.loads);
        // The exact counts catch extra or repeated messages, which the fragment checks below would
        // miss.
        EXPECT_EQ(log.Count(LogType::Error), c.errors.size());
        EXPECT_EQ(log.Count(LogType::Warning), c.warnings.size());
        for (const auto& fragment : c.errors)
        {
            EXPECT_TRUE(log.Contains(LogType::Error, fragment)) << fragment;
        }
        for (const auto& fragment : c.warnings)
        {
            EXPECT_TRUE(log.Contains(LogType::Warning, fragment)) << fragment;
        }
        for (const auto& entry : log.Entries())
        {
            // The full path must be in every entry, so that a message alone is enough to find the
            // file.
            EXPECT_NE(entry.text.find(temp / (name + ".json")), std::string::npos) << "names the file: " << entry.text;
        }
        // An asset of unknown type does not load and has no check. Those that do load are enabled
        // once even when their file was faulty.
        if (settings && c.check)
        {
            c.check(*settings);
            EXPECT_EQ(settings->enables, 1);
        }
    }
}

TEST_F(ResourcesFixture, TextAssetsGiveTextAndBytes)
{
    // The last argument writes a byte order mark, which is 3 bytes in UTF-8. Text drops it and has
    // 21 characters, while Bytes keeps it and has 24.
    IO::File::WriteAllText(temp / "table.csv", "key,value\nhello,ciao\n", true);
    Write("notes.txt", "plain");
    Write("data.json", R"({"$type":"Tests.Assets.SampleSettings"})");
    const auto table = Resources::Load<TextAsset>("table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Text(), "key,value\nhello,ciao\n");
    EXPECT_EQ(table->Bytes().size(), 3u + table->Text().size()) << "bytes keep the BOM";
    EXPECT_EQ(Resources::Load<TextAsset>("notes")->Text(), "plain");
    const auto json = Resources::Load<TextAsset>("data");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->Text(), R"({"$type":"Tests.Assets.SampleSettings"})");
    // One file can be loaded as raw text and as a typed asset. The two are separate objects, so
    // the instance kept for a name also depends on the type asked for.
    EXPECT_NE(json.Get(), static_cast<Asset*>(Resources::Load<SampleSettings>("data").Get()));
    EXPECT_EQ(Resources::Load<TextAsset>("table"), table);
}

TEST_F(ResourcesFixture, ReferencesLoadTheirTargetsIncludingCyclesAndTextAssets)
{
    // A points to B and B points back to A. While A loads, B's reference must resolve to that same
    // A; reading A afresh would never end.
    Write("A.json", R"({"$type":"Tests.Assets.SampleSettings","title":"a","next":{"$asset":"B"},)"
                    R"("table":{"$asset":"Tables/Words"}})");
    Write("B.json", R"({"$type":"Tests.Assets.SampleSettings","title":"b","next":{"$asset":"A"}})");
    Write("C.json", R"({"$type":"Tests.Assets.SampleSettings","next":{"$asset":"Other"}})");
    Write("Other.json", R"({"$type":"Tests.Assets.OtherAsset","x":1})");
    Write("Tables/Words.txt", "w");
    const auto a = Resources::Load<SampleSettings>("A");
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->next);
    EXPECT_EQ(a->next->title, "b");
    EXPECT_EQ(a->next->next, a);
    ASSERT_TRUE(a->table);
    EXPECT_EQ(a->table->Text(), "w");
    // An asset reached through a reference is shared with direct loads of its name.
    EXPECT_EQ(Resources::Load<SampleSettings>("B"), a->next);

    Core::Log::ScopedCapture log;
    const auto c = Resources::Load<SampleSettings>("C");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->next);
    // Other exists and loads as OtherAsset, but next accepts only SampleSettings. The mismatch is
    // logged and the reference stays empty, while C itself still loads.
    EXPECT_TRUE(log.Contains(LogType::Error, "field 'next' refers to 'Other'"));
}

TEST_F(ResourcesFixture, CreatedAndLoadedAssetsAreEnumeratedUntilDestroyed)
{
    Write("Loaded.json", R"({"$type":"Tests.Assets.SampleSettings"})");
    const auto made = Asset::Create<SampleSettings>();
    EXPECT_EQ(made->enables, 1) << "OnEnable runs before Create returns";
    const auto loaded = Resources::Load<SampleSettings>("Loaded");
    const auto other = Asset::Create<OtherAsset>();

    auto all = FindAllLoaded<SampleSettings>();
    ASSERT_EQ(all.size(), 2u);
    // Results come in the order the assets came into being: made was created before loaded was
    // read.
    EXPECT_EQ(all[0], made);
    EXPECT_EQ(all[1], loaded);
    // Asking for the base type also counts the OtherAsset, giving 2 + 1 = 3.
    EXPECT_EQ(FindAllLoaded<Asset>().size(), 3u);

    // A second reference to the same asset. Destroy ends the asset itself, so both references turn
    // empty although only made is passed in.
    AssetRef<SampleSettings> copy = made;
    Destroy(made);
    EXPECT_EQ(g_disabled, 1);
    EXPECT_FALSE(made);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    Destroy(copy);
    EXPECT_EQ(g_disabled, 1) << "destroying a dead asset does nothing";
    ASSERT_EQ(FindAllLoaded<SampleSettings>().size(), 1u);

    Destroy(loaded);
    // Destroying a loaded asset also makes Resources forget it. The next load reads the file into
    // a new instance, whose own enable count starts again at 1.
    const auto reloaded = Resources::Load<SampleSettings>("Loaded");
    ASSERT_TRUE(reloaded) << "a destroyed loaded asset is read again";
    EXPECT_EQ(reloaded->enables, 1);
    // Runs the queued main-thread work, to show that nothing left from the destroyed instances
    // takes the new one or the unrelated asset with it.
    World::MainThread::Drain();
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(other);
}

TEST_F(ResourcesFixture, BuiltInsAndRegisteredLoadersServeOtherKinds)
{
    // Neither registered as an asset type nor given a field list; the loader alone is enough to
    // make it loadable.
    class Blob : public Asset
    {
      public:
        std::string source;
    };
    // Served without any file under the root. The second load below returns the same object, so
    // the result of the factory is kept.
    Resources::RegisterBuiltIn("Builtin/White", [] { return std::make_shared<OtherAsset>(); });
    // Loaders are chosen by the requested type and look for files with the listed extensions. The
    // loader receives the full path and fills in only the content.
    Resources::RegisterLoader(typeid(Blob), {".bin"},
                              [](const std::string& file)
                              {
                                  auto blob = std::make_shared<Blob>();
                                  blob->source = file;
                                  return blob;
                              });
    Write("Pictures/Icon.bin", "xx");
    const auto white = Resources::Load<OtherAsset>("Builtin/White");
    ASSERT_TRUE(white);
    EXPECT_EQ(Resources::Load<OtherAsset>("Builtin/White"), white);
    // Asked for in lower case, yet source shows the spelling on disk. The name Icon comes from
    // Resources, since the loader never sets one.
    const auto blob = Resources::Load<Blob>("pictures/icon");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->source, temp / "Pictures/Icon.bin");
    EXPECT_EQ(blob->Name(), "Icon");
    // The exact spelling gives the instance made for the lower-case request, so custom loaders
    // share the same caching rule.
    EXPECT_EQ(Resources::Load<Blob>("Pictures/Icon"), blob);
}

} // namespace
} // namespace Engine::Assets
