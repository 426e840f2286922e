/*
 * Checks that what a tutorial popup shows agrees with the data it is given, and that triggers
 * reach the tutorial service in the form it matches. The fixture builds popups by hand, so a test
 * can leave out a body label, and hands the data to Show as std::any. Other tests follow a trigger
 * from an emitter through the dispatcher to the service, or resolve an entry's texts against
 * tables kept in memory. The catalog and picture tests read the real resources and level files, so
 * a change of those assets can break them without any change of code.
 */
#include "TutorialTestWorld.h"

#include "game/play/GamePlayDriver.h"
#include "game/play/TutorialTriggerDispatcher.h"
#include "game/tutorials/TutorialInstructionPopup.h"
#include "game/tutorials/TutorialPictures.h"
#include "game/tutorials/TutorialTriggerEmitter.h"

#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/Template.h"
#include "platform/engine/Templates.h"
#include "platform/io/File.h"
#include "platform/l10n/LocalText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTexture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>

namespace QLX::Tutorials::Testing
{
namespace
{

using Engine::UI::RichTextLabel;
using Engine::World::SceneObject;

// Popups here are called directly, without a popup manager: the tests load their scene with no UI
// root and put the popup on a canvas of its own.
class TutorialPopupContentTest : public TutorialTestWorld
{
  protected:
    // A popup on a canvas with the labels it is given; sizes as in the shipped template.
    TutorialInstructionPopup& MakePopup(bool right, bool bottom)
    {
        auto& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        Engine::UI::UiRect::Ensure(canvas).SetSizeOffset({1080.0f, 1920.0f});
        auto& root = SceneObject::Create("Popup", canvas);
        auto* popup = root.AddComponent<TutorialInstructionPopup>();
        // Each label gets a box of its own size but the same font size, 40. The body texts wrap
        // and overflow by these numbers, so a change here moves the point where the long body
        // splits.
        auto label = [&root](const char* name, Engine::Math::Vector2 size)
        {
            auto& object = SceneObject::Create(name, root);
            auto& rect = Engine::UI::UiRect::Ensure(object);
            rect.SetSizeOffset(size);
            auto* made = object.AddComponent<RichTextLabel>();
            made->SetFontSize(40.0f);
            return made;
        };
        popup->titleLabel = label("Title", {860.0f, 110.0f});
        // A label that is not asked for leaves its field on the popup unset, which is how the
        // one-label test gets its two cases.
        if (right)
            popup->rightBodyLabel = label("BodyRight", {420.0f, 200.0f});
        if (bottom)
            popup->bottomBodyLabel = label("BodyBottom", {860.0f, 340.0f});
        auto& buttonObject = SceneObject::Create("Confirm", root);
        buttonObject.AddComponent<Engine::UI::Image>();
        popup->confirmButton = buttonObject.AddComponent<Engine::UI::Button>();
        popup->confirmLabel = label("ConfirmLabel", {400.0f, 120.0f});
        auto& picture = SceneObject::Create("Picture", root);
        popup->illustrationImage = picture.AddComponent<Engine::UI::Image>();
        return *popup;
    }

    // Id and title are fixed, so a test names just what it varies. The default image is an empty
    // reference and stands for a tutorial without a picture.
    static TutorialInstructionPopupData Data(std::string body, std::string confirm = "Avanti",
                                             Engine::Assets::AssetRef<Engine::UI::Sprite> image = {})
    {
        return TutorialInstructionPopupData("t", image, "Titolo", std::move(body), std::move(confirm));
    }
};

// Must be too long for the 420 by 200 label at font size 40, or nothing overflows into the second
// one. It is plain ASCII, so its byte count is also its character count, which the split check
// relies on.
const char* kLongBody = "Tocca un libro per sollevarlo, poi tocca un altro libro: i due si scambiano di posto. Puoi "
                        "anche trascinarlo sull'altro. Metti in ordine ogni scaffale prima che finisca il tempo, e "
                        "guarda la riga delle regole in basso per sapere che cosa chiede il livello.";

TEST_F(TutorialPopupContentTest, TheBodyStartsBesideThePictureAndContinuesUnderIt)
{
    LoadNamed("Main", false, false);
    auto& popup = MakePopup(true, true);
    // The old text makes the later check for an empty bottom label mean something: Show has to
    // clear it, or it would stand under the new body.
    popup.bottomBodyLabel->SetText("left over from before");
    popup.Show(std::any(Data(kLongBody)));
    RichTextLabel& right = *popup.rightBodyLabel;
    RichTextLabel& bottom = *popup.bottomBodyLabel;
    // The right label owns the whole text and the bottom one has none of its own; it continues the
    // other through the link. Giving the bottom label a second copy would break this.
    EXPECT_EQ(right.LinkedLabel(), &bottom);
    EXPECT_EQ(right.OverflowMode(), Engine::UI::TextOverflowMode::Linked);
    EXPECT_TRUE(right.WordWrapping());
    EXPECT_EQ(right.Text(), kLongBody);
    EXPECT_EQ(bottom.Text(), "");
    // Laid out at once: the first label is full and the rest starts in the second.
    ASSERT_TRUE(right.IsTextOverflowing());
    // The index of the first character that no longer fits. The margin of 20 at both ends asks for
    // a real share of the text in each label, not a split after a word or just before the end.
    const int split = right.FirstOverflowCharacter();
    EXPECT_GT(split, 20);
    EXPECT_LT(split, static_cast<int>(std::string(kLongBody).size()) - 20);
}

TEST_F(TutorialPopupContentTest, WithOneBodyLabelItTakesTheWholeBody)
{
    LoadNamed("Main", false, false);
    auto& onlyBottom = MakePopup(false, true);
    onlyBottom.Show(std::any(Data(kLongBody)));
    EXPECT_EQ(onlyBottom.bottomBodyLabel->Text(), kLongBody);

    auto& onlyRight = MakePopup(true, false);
    // Linked is set beforehand to show that Show puts the mode back to Overflow when there is no
    // bottom label to continue in. Left as Linked, the label would point at nothing.
    onlyRight.rightBodyLabel->SetOverflowMode(Engine::UI::TextOverflowMode::Linked);
    onlyRight.Show(std::any(Data(kLongBody)));
    EXPECT_EQ(onlyRight.rightBodyLabel->Text(), kLongBody);
    EXPECT_EQ(onlyRight.rightBodyLabel->OverflowMode(), Engine::UI::TextOverflowMode::Overflow);
    EXPECT_EQ(onlyRight.rightBodyLabel->LinkedLabel(), nullptr);
    EXPECT_TRUE(onlyRight.rightBodyLabel->WordWrapping());
}

TEST_F(TutorialPopupContentTest, TitleButtonAndPictureComeFromTheDataAndTheButtonIsBoundOnce)
{
    LoadNamed("Main", false, false);
    auto& popup = MakePopup(true, true);
    auto picture = Engine::Assets::Resources::Load<Engine::UI::Sprite>("Tutorial/Pictures/LevelStart");
    // Stops here if the sprite did not load; otherwise the comparison below could hold with null
    // on both sides.
    ASSERT_TRUE(picture);
    popup.Show(std::any(Data("b", "Avanti", picture)));
    EXPECT_EQ(popup.titleLabel->Text(), "Titolo");
    EXPECT_EQ(popup.confirmLabel->Text(), "Avanti");
    EXPECT_EQ(popup.illustrationImage->GetSprite(), picture.Get());
    EXPECT_TRUE(popup.illustrationImage->Object().ActiveSelf());

    // Shown again without data: the last data again; no picture hides the image; a blank label uses the fallback.
    popup.Show(std::any());
    EXPECT_EQ(popup.titleLabel->Text(), "Titolo");
    // Two spaces count as no label at all, so the button falls back to OK. This data also carries
    // no image, while the first Show had made the image visible, so hiding has to be done
    // actively.
    popup.Show(std::any(Data("b", "  ")));
    EXPECT_EQ(popup.confirmLabel->Text(), "OK");
    EXPECT_FALSE(popup.illustrationImage->Object().ActiveSelf());
    // Show has run three times by now. A listener added by each call would make one press run the
    // handler three times.
    EXPECT_EQ(popup.confirmButton->OnClick().ListenerCount(), 1);
}

TEST_F(TutorialPopupContentTest, TextsComeFromTheTableWhenItHasThemAndFromTheFallbackOtherwise)
{
    // The function stands in for the resource files: it maps a path to JSON text, and nullopt
    // means there is no such file. English is the default locale and Italian the fallback, with
    // different texts for Hello, so the result tells which table was read.
    Engine::L10n::Localization::ResetForTests(
        [](const std::string& path) -> std::optional<std::string>
        {
            if (path == "Localization/LocalizationSettings")
                return R"({"$type":"Engine.L10n.LocalizationSettings","locales":[{"code":"it","name":"Italiano"},
                    {"code":"en","name":"English"}],"defaultLocale":"en","fallbackLocale":"it",
                    "tables":["Tips"]})";
            if (path == "Localization/Tips/en")
                return R"({"Hello":"  Hello there  ","Same":"Same","Blank":"   "})";
            if (path == "Localization/Tips/it")
                return R"({"Hello":"Ciao"})";
            return std::nullopt;
        });
    TutorialPopupEntry entry;
    entry.localizationTable = "Tips";
    struct Case
    {
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // Before the package has read its tables: the fallback (or the key), never a wait.
    const Case before[] = {{"Hello", "fallback", "fallback"}, {"Hello", "  ", "Hello"}, {"", "fb", "fb"}};
    // With the tables unread, Hello gives its fallback; with a blank fallback it gives the key
    // itself; an empty key leaves only the fallback.
    for (const Case& c : before)
        EXPECT_EQ(entry.ResolveLocalized(c.key, c.fallback), c.expected) << c.key;
    // Starts the reading of the tables, which needs steps of the host to finish. The assertion
    // after it keeps the second set of cases from running against unread tables.
    Engine::L10n::Localization::InitializationOp();
    host.Step(2);
    ASSERT_TRUE(Engine::L10n::Localization::IsInitialized());
    // Key and value are both trimmed, so " Hello " finds "  Hello there  " and gives "Hello
    // there". A value equal to its key, as with Same, counts as not translated, and so does a
    // blank one; both give the fallback. Only when the fallback is empty too does the key show.
    const Case after[] = {{"Hello", "fallback", "Hello there"},
                          {" Hello ", "fallback", "Hello there"},
                          {"Same", "fallback", "fallback"},
                          {"Blank", "fallback", "fallback"},
                          {"Missing", "fallback", "fallback"},
                          {"Missing", "", "Missing"},
                          {"   ", "fb", "fb"}};
    for (const Case& c : after)
        EXPECT_EQ(entry.ResolveLocalized(c.key, c.fallback), c.expected) << c.key;
    entry.localizationTable = "NoSuchTable";
    EXPECT_EQ(entry.ResolveLocalized("Hello", "fallback"), "fallback");
}

TEST_F(TutorialPopupContentTest, TheEmitterRaisesItsTriggerOncePerSessionAndRetriesAfterAMiss)
{
    RegisterService();
    // Not show-once, and the listener below dismisses each match at once, so the same trigger can
    // match again later in the test. A match left pending would make the next emit.a a miss.
    service->SetDefinitions({{"a", "emit.a", false, 0}});
    // A match counts only when someone listens (the director, in the game).
    service->TutorialMatched().Add([this](const auto& e) { service->DismissPending(e.TutorialId()); });
    std::vector<std::string> raised;
    Playground::TutorialTriggerDispatcher::SetListener([&raised](const std::string& id) { raised.push_back(id); });
    LoadNamed("Main", false, false);
    auto& object = SceneObject::Create("Emitter");
    auto* emitter = object.AddComponent<TutorialTriggerEmitter>();
    emitter->verboseLogs = true;
    Engine::Core::Log::ScopedCapture log;

    // The emitter has no id yet. It warns and stops before the dispatcher, so the listener hears
    // nothing.
    emitter->Emit();
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[TutorialTriggerEmitter] Trigger id is empty."));

    emitter->EmitCustom("  emit.none  ");
    // The field keeps the id as it was given, spaces included; trimming happens on the way out, as
    // the recorded "emit.none" shows. No definition matches it, so the emitter does not count it
    // as emitted and may try again.
    EXPECT_EQ(emitter->triggerId, "  emit.none  ");
    EXPECT_FALSE(emitter->Emitted());
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[TutorialTriggerEmitter] Tutorial service unavailable for trigger 'emit.none'."));
    emitter->EmitCustom("emit.a");
    EXPECT_TRUE(emitter->Emitted());
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Log, "[TutorialTriggerEmitter] Trigger emitted 'emit.a'."));
    // Blocked, since the emitter has already had a match and is still limited to once per session.
    // The listener's record stays at two ids: the miss and the hit.
    emitter->Emit();
    EXPECT_EQ(raised, (std::vector<std::string>{"emit.none", "emit.a"}));
    // Without the limit the emitter raises again, with the id the last EmitCustom left in its
    // field.
    emitter->oncePerSession = false;
    emitter->Emit();
    EXPECT_EQ(raised.size(), 3u);

    // Raised on enable and on start when asked.
    auto& second = SceneObject::Create("Second");
    // Inactive while its fields are set. Added to an active object, the component would be enabled
    // before it had an id or knew that it should emit.
    second.SetActive(false);
    auto* onEnable = second.AddComponent<TutorialTriggerEmitter>();
    onEnable->triggerId = "emit.a";
    onEnable->emitOnEnable = true;
    onEnable->emitOnStart = true;
    onEnable->oncePerSession = false;
    second.SetActive(true);
    // The count goes from 3 to 4 inside SetActive, before any step; the one for start follows with
    // the next step and makes 5.
    EXPECT_EQ(raised.size(), 4u);
    host.Step();
    EXPECT_EQ(raised.size(), 5u);
}

TEST_F(TutorialPopupContentTest, TheDispatcherHandsTrimmedIdsToTheServiceAndSaysWhetherAnythingMatched)
{
    // No service is registered yet, so there is nothing to match against and Raise reports false.
    EXPECT_FALSE(Playground::TutorialTriggerDispatcher::Raise("t"));
    RegisterService();
    service->SetDefinitions({{"a", "t", true, 0}});
    int matched = 0;
    service->TutorialMatched().Add([&matched](const auto&) { ++matched; });
    // An id of spaces is empty once trimmed and matches nothing, while "  t  " becomes "t" and
    // matches once.
    EXPECT_FALSE(Playground::TutorialTriggerDispatcher::Raise("   "));
    EXPECT_TRUE(Playground::TutorialTriggerDispatcher::Raise("  t  "));
    EXPECT_EQ(matched, 1);
    // Show-once and waiting: nothing more matches.
    EXPECT_FALSE(Playground::TutorialTriggerDispatcher::Raise("t"));
}

// Every trigger a new player meets across the shipped levels names a tutorial, in both languages, with a picture.
TEST_F(TutorialPopupContentTest, TheShippedCatalogTeachesEveryTriggerOfTheShippedLevels)
{
    auto catalog = Engine::Assets::Resources::Load<TutorialPopupCatalog>(TutorialPopupCatalog::ResourcesPath);
    ASSERT_TRUE(catalog);
    ASSERT_NE(catalog->PopupPrefab().Get(), nullptr);
    EXPECT_NE(catalog->PopupPrefab().Get()->Root().GetComponent<TutorialInstructionPopup>(), nullptr);

    std::set<std::string> raised;
    // The manifest holds one level file name per line. Blank lines are skipped and do not count,
    // so a level's number is its place among the named ones, starting at 1.
    const std::string manifest =
        Engine::IO::File::ReadAllText(std::string(QLX_STREAMING_ASSETS_DIR) + "/Levels/levels_manifest.txt");
    int level = 0;
    std::istringstream lines(manifest);
    for (std::string name; std::getline(lines, name);)
    {
        if (name.empty())
            continue;
        ++level;
        std::optional<Runtime::LevelBlobStatic> blob;
        std::shared_ptr<const Runtime::LevelRuntimeConfig> config;
        std::string error;
        ASSERT_TRUE(Runtime::LevelBakeUtility::TryLoad(std::string(QLX_STREAMING_ASSETS_DIR) + "/Levels/" + name, blob,
                                                       config, error))
            << error;
        // Many levels raise the same triggers; the set keeps each once.
        for (const std::string& trigger : Playground::GamePlayDriver::TutorialTriggersFor(*config, level, nullptr))
            raised.insert(trigger);
    }
    // The exact count must change with the manifest. It also keeps an empty manifest from passing,
    // since then no trigger would be collected.
    ASSERT_EQ(level, 28);

    std::map<std::string, const TutorialPopupEntry*> byTrigger;
    for (const TutorialPopupEntry& entry : catalog->Entries())
    {
        EXPECT_TRUE(entry.IsValid()) << entry.tutorialId;
        EXPECT_TRUE(entry.ShowOnce()) << entry.tutorialId;
        // emplace reports false for a trigger that is already in the map, so two entries of the
        // catalog may not share one.
        EXPECT_TRUE(byTrigger.emplace(entry.TriggerId(), &entry).second) << entry.TriggerId();
        // No entry waits for a trigger the game never raises.
        EXPECT_EQ(raised.count(entry.TriggerId()), 1u) << entry.TriggerId();
    }
    for (const std::string& trigger : raised)
    {
        // The level number and the bare rule ids repeat what other triggers already teach.
        const bool repeat = trigger.rfind("gameplay.level.", 0) == 0 && trigger != "gameplay.level.started";
        // rfind with position 0 tests for a prefix. So "gameplay.rule.x" is a bare rule and may go
        // without a tutorial, while "gameplay.rule.primary.x" needs one. In the same way
        // "gameplay.level.7" is a repeat, but "gameplay.level.started" is not.
        const bool bareRule =
            trigger.rfind("gameplay.rule.", 0) == 0 && trigger.rfind("gameplay.rule.primary.", 0) != 0 &&
            trigger.rfind("gameplay.rule.secondary.", 0) != 0 && trigger.rfind("gameplay.rule.combo.", 0) != 0;
        if (!repeat && !bareRule)
        {
            EXPECT_EQ(byTrigger.count(trigger), 1u) << "no tutorial for " << trigger;
        }
    }
    // Named one by one because the loop above asks only for triggers that some level raises. Were
    // one of these no longer raised, that loop would not miss it.
    for (const char* booster :
         {"gameplay.booster.time_extend.intro", "gameplay.booster.time_stop.intro", "gameplay.booster.auto_shelf.intro",
          "gameplay.locked_book.present", "gameplay.groups.above_two.first_present"})
        EXPECT_EQ(byTrigger.count(booster), 1u) << booster;

    // Both tables hold every key, the two languages differ, and the fallbacks are the Italian texts.
    const std::string folder = std::string(QLX_ASSETS_DIR) + "/Resources/Localization/";
    for (const TutorialPopupEntry& entry : catalog->Entries())
    {
        const std::string table = folder + entry.localizationTable + "/";
        const auto it = nlohmann::json::parse(Engine::IO::File::ReadAllText(table + "it.json"));
        const auto en = nlohmann::json::parse(Engine::IO::File::ReadAllText(table + "en.json"));
        for (const auto& [key, fallback] :
             {std::pair{entry.titleKey, entry.title}, std::pair{entry.bodyKey, entry.body},
              std::pair{entry.confirmLabelKey, entry.confirmLabel}})
        {
            // Has to stop the test: reading a key that is absent from a const json object is
            // undefined behaviour.
            ASSERT_TRUE(it.contains(key) && en.contains(key)) << key;
            EXPECT_EQ(it[key].get<std::string>(), fallback) << key;
            // Asks for different texts under each key, so even a short button label such as "OK"
            // may not be the same in both languages.
            EXPECT_NE(it[key].get<std::string>(), en[key].get<std::string>()) << key;
        }
        ASSERT_NE(entry.image.Get(), nullptr) << entry.tutorialId;
    }
}

TEST_F(TutorialPopupContentTest, EveryPictureIsDrawnAndTheyDifferFromEachOther)
{
    // Holds the pixels of each picture. Two equal pictures fall together, and the size ends up
    // below the number of names.
    std::set<std::vector<std::uint8_t>> distinct;
    for (const std::string& name : TutorialPictures::Names())
    {
        auto sprite = Engine::Assets::Resources::Load<Engine::UI::Sprite>(name);
        ASSERT_TRUE(sprite) << name;
        const Engine::UI::UiTexture* texture = sprite->Texture();
        ASSERT_NE(texture, nullptr) << name;
        ASSERT_EQ(texture->Width(), TutorialPictures::Width);
        ASSERT_EQ(texture->Height(), TutorialPictures::Height);
        // Corners are clear (the rounded wall panel), the middle is opaque.
        EXPECT_EQ(texture->GetPixel(0, 0).a, 0) << name;
        EXPECT_EQ(texture->GetPixel(TutorialPictures::Width / 2, TutorialPictures::Height / 2).a, 255) << name;
        distinct.insert(texture->Pixels());
    }
    EXPECT_EQ(distinct.size(), TutorialPictures::Names().size());
}

} // namespace
} // namespace QLX::Tutorials::Testing
