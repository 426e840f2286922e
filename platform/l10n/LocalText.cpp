/*
 * Resolves a table and key to text through Localization, formats it and delivers it to
 * subscribers. Subscribing binds the text to Localization, which refreshes bound texts when
 * initialisation ends or the selected locale changes; removing the last subscriber or destroying
 * the text unbinds it. The synchronous read turns a missing table into a warning and "", while the
 * asynchronous one reports it as a failed operation. Exceptions from handlers are logged instead
 * of reaching the code that raised the event.
 */
#include "platform/l10n/LocalText.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"

namespace Engine::L10n
{
namespace
{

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
        Core::Log::Error("[Localization] A text handler failed with an unknown error.");
    }
}

// Resolves and formats; throws KeyNotFoundError for a missing table.
std::string Produce(const std::string& table, const std::string& key, const LocalArguments& arguments)
{
    const std::string raw = Localization::ResolveEntry(table, key);
    // Without arguments the text skips the formatter, so braces in it stay as written.
    if (arguments.empty() || raw.empty())
    {
        return raw;
    }
    try
    {
        return FormatArguments(raw, arguments);
    }
    catch (const Core::FormatError& e)
    {
        Core::Log::Warning("[Localization] Cannot format entry '" + key + "' of table '" + table + "': " + e.Message() +
                           " The raw text is used.");
        return raw;
    }
}

} // namespace

Core::Subscription LocalText::StringChangedEvent::Add(Handler handler)
{
    if (!handler)
    {
        return {};
    }
    const Core::Subscription token = _event.Add(handler);
    // Runs after the handler is stored, so the event is already non-empty if the immediate call
    // removes another handler.
    Subscribed(handler);
    return token;
}

bool LocalText::StringChangedEvent::Remove(Core::Subscription token)
{
    const bool removed = _event.Remove(token);
    Unsubscribed();
    return removed;
}

void LocalText::StringChangedEvent::Subscribed(const Handler& callNow)
{
    // Binding comes first and ignores repeats, so a text that is not yet available still reaches
    // the handler through the later refresh.
    Localization::Bind(&_owner);
    if (Localization::IsInitialized())
    {
        // An exception here would leave Add without returning the token of a handler that is
        // already registered.
        try
        {
            callNow(_owner.GetLocalizedString());
        }
        catch (...)
        {
            LogHandlerError(std::current_exception());
        }
    }
}

void LocalText::StringChangedEvent::Unsubscribed()
{
    // The binding belongs to the whole text, not to one handler, so it stays while others are
    // subscribed.
    if (_event.IsEmpty())
    {
        Localization::Unbind(&_owner);
    }
}

LocalText::LocalText() = default;

LocalText::LocalText(std::string table, std::string key, LocalArguments arguments)
    : _table(std::move(table)), _key(std::move(key)), _arguments(std::move(arguments))
{
}

// StringChanged is left to its default initialiser, which ties the new event to this object;
// copying it would keep a reference to the other owner.
LocalText::LocalText(const LocalText& other) : _table(other._table), _key(other._key), _arguments(other._arguments) {}

// Keeps this object's own subscribers and does not notify them; call RefreshString() to show the
// new text.
LocalText& LocalText::operator=(const LocalText& other)
{
    _table = other._table;
    _key = other._key;
    _arguments = other._arguments;
    return *this;
}

LocalText::~LocalText()
{
    // Localization holds a raw pointer to this object, which must be gone before the memory is.
    Localization::Unbind(this);
}

void LocalText::SetReference(std::string table, std::string key)
{
    _table = std::move(table);
    _key = std::move(key);
}

void LocalText::SetArguments(LocalArguments arguments)
{
    _arguments = std::move(arguments);
}

void LocalText::RefreshString()
{
    if (!Localization::IsInitialized())
    {
        return;
    }
    RaiseChanged();
}

void LocalText::RaiseChanged()
{
    // The text is produced once, so all handlers of this round get the same string even if one of
    // them changes the reference.
    const std::string text = GetLocalizedString();
    StringChanged._event.RaiseCatching(LogHandlerError, false, text);
}

std::string LocalText::GetLocalizedString() const
{
    if (IsEmpty() || !Localization::IsInitialized())
    {
        return "";
    }
    try
    {
        return Produce(_table, _key, _arguments);
    }
    catch (const Core::KeyNotFoundError& e)
    {
        Core::Log::Warning("[Localization] " + e.Message());
        return "";
    }
}

Operation<std::string> LocalText::GetLocalizedStringAsync() const
{
    Operation<std::string> op;
    // Captures copies of the reference and arguments rather than this object, which may be changed
    // or destroyed before initialisation completes.
    auto complete = [op, table = _table, key = _key, arguments = _arguments]
    {
        if (table.empty() || key.empty())
        {
            op.Succeed(std::string());
            return;
        }
        try
        {
            op.Succeed(Produce(table, key, arguments));
        }
        catch (const Core::Error& e)
        {
            op.Fail(std::current_exception(), e.Message());
        }
    };
    if (Localization::IsInitialized())
    {
        complete();
        return op;
    }
    try
    {
        // InitializationOp throws when the settings are missing; the caller then gets a failed
        // operation instead of an exception.
        Localization::InitializationOp().Completed([complete](const Operation<void>&) { complete(); });
    }
    catch (const Core::Error& e)
    {
        op.Fail(std::current_exception(), e.Message());
    }
    return op;
}

} // namespace Engine::L10n
