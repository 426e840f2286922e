/*
 * Holds the localisation state of the process: settings, locales, loaded string tables and the
 * texts to refresh. The first public query reads the settings and posts the loading of the listed
 * tables to the main-thread queue; when that ends, the shared operation completes and the bound
 * texts are refreshed. Lookups walk a chain of locale codes and load table files that have not
 * been tried yet, so unlisted tables and later added locales work too. Changing the selected
 * locale raises its event first and then refreshes the bound texts.
 */
#include "platform/l10n/Localization.h"

#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/io/JsonValue.h"
#include "platform/l10n/LocalText.h"

#include <algorithm>
#include <map>
#include <set>

namespace Engine::L10n
{

Core::Event<const LocalePtr&> Localization::SelectedLocaleChanged;

namespace
{

using Entries = std::map<std::string, std::string, std::less<>>;

struct TableData
{
    // Locale code -> entries; a code present with no entries had a file of its own.
    std::map<std::string, Entries, std::less<>> byLocale;
    // Codes already looked up, whether the file was found, absent or unreadable, so each is read
    // at most once.
    std::set<std::string, std::less<>> triedLocales;
    // Set once a file of any locale has loaded; it separates a missing table from a missing entry.
    bool exists = false;
};

struct State
{
    Localization::ResourceReader reader;
    bool started = false;
    // Also set when the settings exist but cannot be parsed.
    bool settingsMissing = false;
    bool forceFailure = false;
    std::optional<LocalizationSettings> settings;
    Operation<void> initOp;
    std::vector<LocalePtr> locales;
    LocalePtr selected;
    LocalePtr fallback;
    std::map<std::string, TableData, std::less<>> tables;
    // Combinations of table, key and selected locale already reported as missing.
    std::set<std::string, std::less<>> warned;
    // Not owned: a LocalText adds itself on subscription and removes itself in its destructor.
    std::vector<LocalText*> bound;
    // Tells a completion posted before a reset from the current one.
    int generation = 0;
};

// Built at first use, so it does not depend on the initialisation order of other static objects.
State& S()
{
    static State state;
    return state;
}

void Warn(const std::string& text)
{
    Core::Log::Warning("[Localization] " + text);
}

void LogHandlerError(std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        Core::Log::Exception(e);
    }
    catch (...)
    {
        Core::Log::Error("[Localization] A handler failed with an unknown error.");
    }
}

std::optional<std::string> Read(const std::string& path)
{
    State& s = S();
    // An empty reader, as at startup or after a reset without one, falls back to the Resources
    // assets.
    if (!s.reader)
    {
        s.reader = Localization::ResourcesReader();
    }
    return s.reader(path);
}

// Parses one table file; false (with `error`) for unreadable data.
bool ParseTable(const std::string& text, Entries& out, std::string& error, const std::string& where)
{
    IO::JsonValue root;
    if (!IO::JsonValue::TryParse(text, root, &error))
    {
        return false;
    }
    if (!root.IsObject())
    {
        error = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : root.Members())
    {
        std::string entry;
        if (!value.TryGetString(entry))
        {
            Warn("Entry '" + key + "' of " + where + " is not text; it is ignored.");
            // One bad value costs its own entry, not the whole table.
            continue;
        }
        out[key] = std::move(entry);
    }
    return true;
}

// Loads the table's file for one locale once. Returns false only for unreadable data.
bool LoadTableLocale(const std::string& table, const std::string& code, std::string& error)
{
    TableData& data = S().tables[table];
    // The code is marked as tried before the read, so an unreadable file returns false the first
    // time and counts as handled afterwards.
    if (code.empty() || !data.triedLocales.insert(code).second)
    {
        return true;
    }
    const auto text = Read(LocalizationSettings::TablePath(table, code));
    if (!text)
    {
        // A table need not exist in every locale; the lookup chain covers the gap.
        return true;
    }
    Entries entries;
    if (!ParseTable(*text, entries, error, "table '" + table + "' for '" + code + "'"))
    {
        error = "Cannot read string table '" + table + "' for '" + code + "': " + error;
        return false;
    }
    data.byLocale[code] = std::move(entries);
    data.exists = true;
    return true;
}

// Codes to search, best first and without repeats: selected "it-IT" with fallback "en" gives
// it-IT, it, en; selected "en" with fallback "en" gives just en.
std::vector<std::string> Chain()
{
    State& s = S();
    std::vector<std::string> codes;
    auto add = [&codes](const std::string& code)
    {
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
        {
            codes.push_back(code);
        }
    };
    if (s.selected)
    {
        add(s.selected->Code());
        add(s.selected->LanguageCode());
    }
    if (s.fallback)
    {
        add(s.fallback->Code());
    }
    return codes;
}

LocalePtr FindOrMake(const std::string& code)
{
    if (code.empty())
    {
        return nullptr;
    }
    // Prefers the listed instance, because locales are compared by pointer; a code outside the
    // list gets a new Locale that is not added to it.
    if (auto locale = Localization::GetLocale(code))
    {
        return locale;
    }
    return Locale::FromCode(code);
}

void RaiseBound()
{
    // Handlers may bind, unbind or destroy texts while this runs. The loop walks a copy, and looks
    // each pointer up in the live list before using it, so a text destroyed by an earlier handler
    // is skipped.
    const auto snapshot = S().bound;
    for (LocalText* text : snapshot)
    {
        const auto& bound = S().bound;
        if (std::find(bound.begin(), bound.end(), text) != bound.end())
        {
            text->RefreshString();
        }
    }
}

void CompleteInitialization(int generation)
{
    State& s = S();
    // A copy of the operation, so that a reset from one of its handlers, which replaces the
    // state's own, does not pull it away during the call.
    Operation<void> op = s.initOp;
    // A reset between posting and draining raises the generation, so the old callback must not
    // complete the new operation.
    if (generation != s.generation || !s.settings || op.IsDone())
    {
        return;
    }
    if (s.forceFailure)
    {
        const Core::InvalidOperationError error("The localization initialization failed (forced by a test).");
        op.Fail(std::make_exception_ptr(error), error.Message());
        RaiseBound();
        return;
    }
    // Loads every listed table for every known locale, so later lookups of these need no file
    // access. An absent file is accepted; the first unreadable one fails the whole initialisation.
    for (const std::string& table : s.settings->tables)
    {
        for (const LocalePtr& locale : s.locales)
        {
            std::string error;
            if (!LoadTableLocale(table, locale->Code(), error))
            {
                Core::Log::Error("[Localization] " + error);
                const Core::InvalidDataError failure(error);
                op.Fail(std::make_exception_ptr(failure), failure.Message());
                RaiseBound();
                return;
            }
        }
    }
    op.Succeed();
    // Comes after the operation is completed, because RefreshString does nothing until
    // IsInitialized() is true.
    RaiseBound();
}

void EnsureStarted()
{
    State& s = S();
    if (s.started)
    {
        return;
    }
    // Set before any work: FindOrMake below calls GetLocale, which calls this function again and
    // must return at once. It also means that a failed start is not retried until a reset.
    s.started = true;
    const auto text = Read(LocalizationSettings::ResourcePath);
    if (!text)
    {
        s.settingsMissing = true;
        return;
    }
    std::string error;
    s.settings = LocalizationSettings::FromJson(*text, error);
    if (!s.settings)
    {
        Core::Log::Error("[Localization] Cannot read the localization settings: " + error);
        s.settingsMissing = true;
        return;
    }
    for (const LocaleEntry& entry : s.settings->locales)
    {
        s.locales.push_back(std::make_shared<Locale>(entry.code, entry.name));
    }
    // Needs the locale list filled above, so that a listed default resolves to the shared
    // instance.
    s.selected = FindOrMake(s.settings->defaultLocale);
    if (!s.selected && !s.locales.empty())
    {
        // Reached when the settings name no default; the first listed locale then takes its place.
        s.selected = s.locales.front();
    }
    s.fallback = FindOrMake(s.settings->fallbackLocale);
    // Never inside the call: the tables are read at the next drain of the main-thread queue.
    World::MainThread::Post([generation = s.generation] { CompleteInitialization(generation); });
}

} // namespace

// Starts the loading if needed and returns the shared operation; throws when the settings are
// missing or unreadable, as no completion will ever be posted then.
Operation<void> Localization::InitializationOp()
{
    EnsureStarted();
    if (S().settingsMissing)
    {
        throw Core::InvalidOperationError("There is no localization settings asset ('" +
                                          std::string(LocalizationSettings::ResourcePath) + "').");
    }
    return S().initOp;
}

// Not a pure query: the first call reads the settings and schedules the table loading.
bool Localization::IsInitialized()
{
    EnsureStarted();
    return !S().settingsMissing && S().initOp.IsDone();
}

std::vector<LocalePtr> Localization::AvailableLocales()
{
    EnsureStarted();
    return S().locales;
}

LocalePtr Localization::GetLocale(std::string_view code)
{
    EnsureStarted();
    for (const LocalePtr& locale : S().locales)
    {
        if (locale->Code() == code)
        {
            return locale;
        }
    }
    return nullptr;
}

void Localization::AddLocale(const LocalePtr& locale)
{
    EnsureStarted();
    // Null is ignored and duplicates are found by instance, so a second object with the same code
    // is added, though GetLocale keeps returning the earlier one.
    if (locale && std::find(S().locales.begin(), S().locales.end(), locale) == S().locales.end())
    {
        S().locales.push_back(locale);
    }
}

LocalePtr Localization::SelectedLocale()
{
    EnsureStarted();
    return S().selected;
}

void Localization::SetSelectedLocale(const LocalePtr& locale)
{
    EnsureStarted();
    State& s = S();
    // Compares instances, so another object with the same code counts as a change. Null is
    // accepted and leaves the fallback as the whole lookup chain.
    if (locale == s.selected)
    {
        return;
    }
    // Stored before the event, so handlers that read SelectedLocale() see the new value.
    s.selected = locale;
    SelectedLocaleChanged.RaiseCatching(LogHandlerError, false, locale);
    // Before initialisation there is nothing to refresh; its completion raises the bound texts
    // with the locale selected by then.
    if (IsInitialized())
    {
        RaiseBound();
    }
}

LocalePtr Localization::FallbackLocale()
{
    EnsureStarted();
    return S().fallback;
}

// Loads what the chain still lacks, then returns the first non-empty entry in chain order. An
// unknown table throws, while a missing entry gives "" and a warning.
std::string Localization::ResolveEntry(const std::string& table, const std::string& key)
{
    EnsureStarted();
    State& s = S();
    const std::vector<std::string> chain = Chain();
    for (const std::string& code : chain)
    {
        std::string error;
        if (!LoadTableLocale(table, code, error))
        {
            Warn(error);
        }
    }
    const TableData& data = s.tables[table];
    // A table named in the settings counts as existing even without a single file, so its keys
    // give the missing-entry warning instead of the exception.
    const bool listed = s.settings && std::find(s.settings->tables.begin(), s.settings->tables.end(), table) !=
                                          s.settings->tables.end();
    if (!data.exists && !listed)
    {
        throw Core::KeyNotFoundError("There is no string table '" + table + "'.");
    }
    for (const std::string& code : chain)
    {
        const auto locale = data.byLocale.find(code);
        if (locale == data.byLocale.end())
        {
            continue;
        }
        const auto entry = locale->second.find(key);
        // An empty entry counts as untranslated: "" in "it" lets the text of "en" through.
        if (entry != locale->second.end() && !entry->second.empty())
        {
            return entry->second;
        }
    }
    const std::string selected = s.selected ? s.selected->Code() : std::string();
    // Warns once per table, key and selected locale, so switching locale can warn again. The
    // newlines keep the parts apart: "a" with "bc" differs from "ab" with "c".
    if (s.warned.insert(table + "\n" + key + "\n" + selected).second)
    {
        Warn("No entry '" + key + "' in table '" + table + "' for '" + selected + "' or its fallbacks.");
    }
    return "";
}

Localization::ResourceReader Localization::ResourcesReader()
{
    return [](const std::string& path) -> std::optional<std::string>
    {
        const Assets::TextAsset* text = Assets::Resources::LoadText(path);
        if (text == nullptr)
        {
            return std::nullopt;
        }
        return text->Text();
    };
}

// Drops everything, including the bound texts, which bind again at their next subscription.
void Localization::ResetForTests(ResourceReader reader)
{
    State& s = S();
    // Taken before the state is replaced, since a new State starts at 0 and could match a callback
    // that is still queued.
    const int generation = s.generation + 1;
    s = State();
    s.generation = generation;
    s.reader = std::move(reader);
    SelectedLocaleChanged.Clear();
}

// Call it after ResetForTests, which clears the flag, and before the main-thread queue runs the
// posted completion, which reads it.
void Localization::ForceInitializationFailure(bool fail)
{
    S().forceFailure = fail;
}

void Localization::Bind(LocalText* text)
{
    auto& bound = S().bound;
    // One entry per text, however many handlers it has, so a refresh raises it once.
    if (std::find(bound.begin(), bound.end(), text) == bound.end())
    {
        bound.push_back(text);
    }
}

void Localization::Unbind(LocalText* text)
{
    // Does nothing for a text that was not bound, so the LocalText destructor can call it without
    // checking.
    std::erase(S().bound, text);
}

} // namespace Engine::L10n
