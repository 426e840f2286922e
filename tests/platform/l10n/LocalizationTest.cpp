/*
 * Drives the localization layer from fixture tables: start-up, locale choice, lookup with
 * fallback, argument formatting and change notifications. Start-up is an operation that completes
 * when the main-thread queue is drained, and texts can be requested before or after that point.
 * Localization, Resources and MainThread keep static state, so the fixture resets them before and
 * after its tests and points the resources at the fixture folder.
 */
#include "platform/l10n/Localization.h"
#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Task.h"
#include "platform/l10n/LocalText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Engine::L10n;
using Engine::Core::LogType;
using Engine::World::MainThread;

namespace
{

class LocalizationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MainThread::ResetForTests();
        Engine::Assets::Resources::ResetForTests();
        Engine::Assets::Resources::SetRoot(QLX_L10N_FIXTURES);
        Localization::ResetForTests();
    }
    void TearDown() override
    {
        Localization::ResetForTests();
        Engine::Assets::Resources::ResetForTests();
        MainThread::ResetForTests();
    }

    // One Drain() is enough to finish the start-up. A failing ASSERT here returns from this helper
    // alone, so the calling test carries on and later checks may fail as well.
    static void Initialize()
    {
        Localization::InitializationOp();
        MainThread::Drain();
        ASSERT_TRUE(Localization::IsInitialized());
    }
    // An unknown code stops at the ASSERT, so a null locale is not passed on to
    // SetSelectedLocale().
    static void Select(const std::string& code)
    {
        LocalePtr locale = Localization::GetLocale(code);
        ASSERT_NE(locale, nullptr) << code;
        Localization::SetSelectedLocale(locale);
    }
};

TEST_F(LocalizationTest, InitializationCompletesAtTheNextDrainAndIsShared)
{
    Operation<void> op = Localization::InitializationOp();
    EXPECT_FALSE(op.IsDone()) << "never inside the call";
    EXPECT_EQ(op.Status(), OperationStatus::None);
    std::vector<std::string> calls;
    op.Completed([&](const Operation<void>&) { calls.push_back("first"); });
    op.Completed([&](const Operation<void>&) { calls.push_back("second"); });
    // A second call hands back the same operation instead of starting another, so callers share
    // one start-up.
    EXPECT_TRUE(Localization::InitializationOp() == op);
    MainThread::Drain();
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(op.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    op.Completed([&](const Operation<void>&) { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "a callback added after completion runs at once";
}

// The coroutine holds a reference to the flag, so the caller's variable must live until the task
// has finished.
Engine::World::Task<> AwaitInitialization(bool& resumed)
{
    co_await Localization::InitializationOp();
    resumed = true;
}

TEST_F(LocalizationTest, InitializationCanBeAwaited)
{
    bool resumed = false;
    // The body runs up to co_await and suspends there, because the operation is not done yet. The
    // single Drain() below both completes the operation and resumes the coroutine.
    auto task = AwaitInitialization(resumed);
    EXPECT_FALSE(resumed);
    MainThread::Drain();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(LocalizationTest, MissingSettingsThrowUnreadableTablesFail)
{
    // This reader finds nothing, not even the settings. That is thrown straight from
    // InitializationOp(), unlike a broken table, which is reported through the operation.
    Localization::ResetForTests([](const std::string&) { return std::nullopt; });
    EXPECT_THROW(Localization::InitializationOp(), Engine::Core::InvalidOperationError);
    EXPECT_TRUE(Localization::AvailableLocales().empty());
    EXPECT_EQ(Localization::GetLocale("en"), nullptr);

    // The normal reader is wrapped so that a single table, the Italian one, comes back as broken
    // JSON while other paths still give the fixtures. It is captured by value, so the stored
    // lambda does not depend on this local.
    const auto fixtures = Localization::ResourcesReader();
    Localization::ResetForTests(
        [fixtures](const std::string& path) -> std::optional<std::string>
        {
            if (path == "Localization/TestTable/it")
            {
                return std::string("{ not json");
            }
            return fixtures(path);
        });
    Engine::Core::Log::ScopedCapture log;
    Operation<void> op = Localization::InitializationOp();
    MainThread::Drain();
    // The call itself returned normally; the broken table shows up as a failed status after the
    // drain, with the table's name in the error.
    EXPECT_EQ(op.Status(), OperationStatus::Failed);
    EXPECT_NE(op.Error().find("TestTable"), std::string::npos) << op.Error();
    EXPECT_TRUE(log.Contains(LogType::Error, "Cannot read string table 'TestTable' for 'it'"));
}

TEST_F(LocalizationTest, TestsCanForceAFailure)
{
    // The switch is set before the operation starts, and the failure is still read after a drain,
    // like a real one.
    Localization::ForceInitializationFailure(true);
    Operation<void> op = Localization::InitializationOp();
    MainThread::Drain();
    EXPECT_EQ(op.Status(), OperationStatus::Failed);
    EXPECT_FALSE(op.Error().empty());
}

TEST_F(LocalizationTest, LocalesInAuthoredOrderWithDisplayNames)
{
    // Nothing is initialized in this test: the locale list and the default selection can be read
    // before the tables are loaded.
    const auto locales = Localization::AvailableLocales();
    ASSERT_EQ(locales.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"en", "English"}, {"it", "Italiano"}, {"it-IT", "Italiano (Italia)"}, {"fr", "Français"}};
    for (size_t i = 0; i < locales.size(); ++i)
    {
        EXPECT_EQ(locales[i]->Code(), expected[i].first);
        EXPECT_EQ(locales[i]->DisplayName(), expected[i].second);
    }
    EXPECT_EQ(Localization::SelectedLocale(), Localization::GetLocale("en")) << "the default locale";
    EXPECT_EQ(Localization::FallbackLocale(), Localization::GetLocale("en"));
    EXPECT_EQ(Localization::GetLocale("EN"), nullptr) << "codes are case-sensitive";
    // The language code is the part before the hyphen, and text lookup falls back to it.
    EXPECT_EQ(Localization::GetLocale("it-IT")->LanguageCode(), "it");

    LocalePtr german = Locale::FromCode("de");
    EXPECT_EQ(german->DisplayName(), "German");
    EXPECT_EQ(Locale::FromCode("xx-YY")->DisplayName(), "xx-YY") << "unknown codes show themselves";
    Localization::AddLocale(german);
    // Adding the same locale again changes nothing, so the four authored locales become five, not
    // six.
    Localization::AddLocale(german);
    ASSERT_EQ(Localization::AvailableLocales().size(), 5u);
    EXPECT_EQ(Localization::GetLocale("de"), german);
}

TEST_F(LocalizationTest, ResolutionFallsBackToLanguageThenFallbackLocale)
{
    Initialize();
    struct Case
    {
        const char* locale;
        const char* key;
        const char* expected;
    };
    // The lookup tries the selected locale, then its language, then the fallback locale 'en'. For
    // it-IT, 'greeting' gives its own 'Salve', 'farewell' gives the Italian 'Arrivederci', and
    // 'only_en' goes on to the English text. French ends at English for 'greeting'.
    const Case cases[] = {
        {"en", "greeting", "Hello"},
        {"it", "greeting", "Ciao"},
        {"it-IT", "greeting", "Salve"},
        {"it-IT", "farewell", "Arrivederci"},
        {"it-IT", "only_en", "English only"},
        {"it", "blank", "Blank"},
        {"fr", "greeting", "Hello"},
        {"de", "farewell", "Goodbye"},
        {"en", "missing", ""},
        {"it-IT", "missing", ""},
    };
    for (const auto& c : cases)
    {
        LocalePtr locale = Localization::GetLocale(c.locale);
        // German is not among the authored locales, so it is built from its code and added before
        // it is selected. Its 'farewell' then comes from English.
        if (!locale)
        {
            locale = Locale::FromCode(c.locale);
            Localization::AddLocale(locale);
        }
        Localization::SetSelectedLocale(locale);
        LocalText text("TestTable", c.key);
        EXPECT_EQ(text.GetLocalizedString(), c.expected) << c.locale << " " << c.key;
    }
}

TEST_F(LocalizationTest, MissingEntryIsWarnedOncePerEntry)
{
    Initialize();
    // The capture starts after the start-up, so the count below covers the two lookups alone: the
    // first warns and the second stays quiet.
    Engine::Core::Log::ScopedCapture log;
    LocalText text("TestTable", "missing");
    EXPECT_EQ(text.GetLocalizedString(), "");
    EXPECT_EQ(text.GetLocalizedString(), "");
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "No entry 'missing' in table 'TestTable'"));
}

TEST_F(LocalizationTest, ArgumentsAreFormattedAndBadPatternsGiveTheRawText)
{
    Initialize();
    struct Case
    {
        const char* key;
        LocalArguments arguments;
        const char* expected;
        bool warns;
    };
    // Floats are shown with at most two decimals here, so 3.14159 becomes 3.14 while 2.5 stays as
    // it is, and a bool prints as True. The unclosed placeholder in 'broken' gives the raw text
    // and a warning. Without arguments 'coins' also gives its raw pattern, {0} included, but that
    // is not treated as an error.
    const std::vector<Case> cases = {
        {"coins", {42}, "Coins: 42", false},
        {"welcome", {"Ada", 2.5}, "Welcome back, Ada! You have 2.5 stars.", false},
        {"welcome", {std::string("Bo"), 3.14159f}, "Welcome back, Bo! You have 3.14 stars.", false},
        {"braces", {}, "Use {0} here", false},
        {"braces", {true}, "Use True here", false},
        {"broken", {1}, "Oops {0", true},
        {"coins", {}, "Coins: {0}", false},
    };
    for (const auto& c : cases)
    {
        // A new capture for each row keeps a warning from one pattern out of the next row's count.
        Engine::Core::Log::ScopedCapture log;
        LocalText text("TestTable", c.key, c.arguments);
        EXPECT_EQ(text.GetLocalizedString(), c.expected) << c.key;
        EXPECT_EQ(log.Count(LogType::Warning) > 0, c.warns) << c.key;
    }
    Select("it");
    LocalText coins("TestTable", "coins", {7});
    EXPECT_EQ(coins.GetLocalizedString(), "Monete: 7");
}

TEST_F(LocalizationTest, MissingTableFailsTheOperation)
{
    Initialize();
    LocalText text("NoSuchTable", "greeting");
    Operation<std::string> op = text.GetLocalizedStringAsync();
    // Once initialized, the operation is already complete when it is returned, even if it failed,
    // so no drain is needed.
    ASSERT_TRUE(op.IsDone());
    EXPECT_EQ(op.Status(), OperationStatus::Failed);
    try
    {
        // The operation stores its error as an exception pointer, and rethrowing it is the way to
        // check its type.
        std::rethrow_exception(op.Exception());
    }
    catch (const Engine::Core::KeyNotFoundError&)
    {
        SUCCEED();
    }
    catch (...)
    {
        ADD_FAILURE() << "expected KeyNotFoundError";
    }
    // The synchronous call does not throw for the missing table; a caller who needs the reason has
    // to use the operation.
    EXPECT_EQ(text.GetLocalizedString(), "");
}

TEST_F(LocalizationTest, AsyncTextIsCompleteOnceInitialized)
{
    LocalText text("TestTable", "greeting");
    // Nothing here calls InitializationOp(): asking for the text sets the start-up going, and one
    // Drain() completes both.
    Operation<std::string> early = text.GetLocalizedStringAsync();
    EXPECT_FALSE(early.IsDone());
    MainThread::Drain();
    ASSERT_TRUE(early.IsDone());
    EXPECT_EQ(early.Result(), "Hello");
    Operation<std::string> late = text.GetLocalizedStringAsync();
    ASSERT_TRUE(late.IsDone()) << "already complete: callers may read it at once";
    EXPECT_EQ(late.Result(), "Hello");
}

TEST_F(LocalizationTest, SubscribersGetTheTextWhenAvailableAndOnRefresh)
{
    // Declared before the text, so the vector outlives the subscriber that refers to it.
    std::vector<std::string> seen;
    LocalText text("TestTable", "coins", {1});
    // Subscribing also sets the start-up going, so the first text arrives during the Drain()
    // below.
    text.StringChanged.Add([&](const std::string& s) { seen.push_back(s); });
    EXPECT_TRUE(seen.empty()) << "nothing before the initialisation";
    MainThread::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"Coins: 1"}));

    std::vector<std::string> later;
    const auto token = text.StringChanged.Add([&](const std::string& s) { later.push_back(s); });
    EXPECT_EQ(later, (std::vector<std::string>{"Coins: 1"})) << "a new subscriber is called at once";
    EXPECT_EQ(seen.size(), 1u) << "only the new subscriber";

    // New arguments are stored without telling anyone; subscribers see them at the next
    // RefreshString().
    text.SetArguments({2});
    EXPECT_EQ(seen.size(), 1u) << "arguments alone do not raise";
    text.RefreshString();
    EXPECT_EQ(seen.back(), "Coins: 2");
    EXPECT_EQ(later.back(), "Coins: 2");

    text.StringChanged.Remove(token);
    text.RefreshString();
    // The removed subscriber stays at two calls, one on subscribing and one for the first refresh.
    // The other has three: one after the start-up and one for each refresh.
    EXPECT_EQ(later.size(), 2u);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(LocalizationTest, LocaleChangeNotifiesTheEventThenTextsInBindingOrder)
{
    Initialize();
    std::vector<std::string> order;
    Localization::SelectedLocaleChanged.Add([&](const LocalePtr& l) { order.push_back("locale " + l->Code()); });
    // This text is built before the other but subscribes after it. The expected order below
    // therefore shows that texts are notified in the order of subscribing, not of construction.
    LocalText second("TestTable", "farewell");
    LocalText first("TestTable", "greeting");
    // Without a subscriber this text adds nothing to the recorded order.
    LocalText unbound("TestTable", "greeting");
    first.StringChanged.Add([&](const std::string& s) { order.push_back("first " + s); });
    second.StringChanged.Add([&](const std::string& s) { order.push_back("second " + s); });
    // After the start-up a new subscriber is called at once, so those first calls are dropped
    // before the locale changes.
    order.clear();

    Select("it");
    EXPECT_EQ(order, (std::vector<std::string>{"locale it", "first Ciao", "second Arrivederci"}));
    order.clear();
    Select("it");
    EXPECT_TRUE(order.empty()) << "the same locale changes nothing";
}

TEST_F(LocalizationTest, DestroyedTextsAreNotNotified)
{
    Initialize();
    int calls = 0;
    {
        LocalText text("TestTable", "greeting");
        text.StringChanged.Add([&](const std::string&) { ++calls; });
    }
    // Subscribing already called the handler while the text was alive. The count restarts here, so
    // any call after this point would come from the destroyed text.
    calls = 0;
    Select("it");
    EXPECT_EQ(calls, 0);
}

} // namespace
