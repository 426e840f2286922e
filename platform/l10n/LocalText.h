#pragma once

#include "platform/core/Event.h"
#include "platform/l10n/LocalArgument.h"
#include "platform/l10n/Operation.h"

#include <functional>
#include <string>

namespace Engine::L10n
{

// A localised string reference: table, entry key and format arguments. Subscribers of StringChanged get the text
// at once when the package is initialised (else when the initialisation completes), again after RefreshString()
// and after every change of the selected locale. Resolution: the selected locale, then its language-only code
// ("it-IT" -> "it"), then the fallback locale; a missing entry gives "" (warned once); arguments go through core
// Format ("{0}"), and a format error gives the raw entry text with a warning. Copies share no subscribers.
class LocalText
{
  public:
    using Handler = std::function<void(const std::string&)>;

    // Event with the extra rule that a new subscriber is called at once when the text is available.
    class StringChangedEvent
    {
      public:
        explicit StringChangedEvent(LocalText& owner) : _owner(owner) {}
        StringChangedEvent(const StringChangedEvent&) = delete;
        StringChangedEvent& operator=(const StringChangedEvent&) = delete;

        Core::Subscription Add(Handler handler);
        template <class T, class M>
        requires std::is_member_function_pointer_v<M> Core::Subscription Add(T* target, M method)
        {
            const Core::Subscription token = _event.Add(target, method);
            Subscribed([target, method](const std::string& text) { std::invoke(method, target, text); });
            return token;
        }
        bool Remove(Core::Subscription token);
        template <class T, class M>
        requires std::is_member_function_pointer_v<M>
        bool Remove(const T* target, M method)
        {
            const bool removed = _event.Remove(target, method);
            Unsubscribed();
            return removed;
        }
        size_t Count() const { return _event.Count(); }

      private:
        friend class LocalText;
        void Subscribed(const Handler& callNow);
        void Unsubscribed();

        LocalText& _owner;
        Core::Event<const std::string&> _event;
    };

    LocalText();
    LocalText(std::string table, std::string key, LocalArguments arguments = {});
    LocalText(const LocalText& other);
    LocalText& operator=(const LocalText& other);
    ~LocalText();

    StringChangedEvent StringChanged{*this};

    const std::string& TableName() const { return _table; }
    const std::string& Key() const { return _key; }
    void SetReference(std::string table, std::string key);
    const LocalArguments& Arguments() const { return _arguments; }
    // Takes effect at the next refresh or read.
    void SetArguments(LocalArguments arguments);
    // No table or no key.
    bool IsEmpty() const { return _table.empty() || _key.empty(); }

    // Raises StringChanged for every subscriber with the current text (once the package is initialised).
    void RefreshString();
    // The text now ("" before the initialisation is done).
    std::string GetLocalizedString() const;
    // Already complete when the package is initialised, else completing with it. Fails with KeyNotFoundError for
    // a table that does not exist.
    Operation<std::string> GetLocalizedStringAsync() const;

  private:
    void RaiseChanged();
    friend class Localization;

    std::string _table;
    std::string _key;
    LocalArguments _arguments;
};

} // namespace Engine::L10n
