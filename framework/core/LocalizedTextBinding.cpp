/*
 * Feeds a localised string into a text label. Creation resolves the label, the fallback text and
 * the string reference; enabling subscribes to string and locale changes and disabling drops both.
 * Refresh requests reach the localised string, whose StringChanged event leads to OnStringChanged,
 * the one place here that writes the label.
 */
#include "framework/core/LocalizedTextBinding.h"

#include "platform/core/Fields.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/RichTextLabel.h"

namespace DIVovoziDozo
{

const Engine::Core::FieldList& LocalizedTextBinding::Fields()
{
    using B = LocalizedTextBinding;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("_table", &B::_table)
                                                    .Add("_entry", &B::_entry)
                                                    .Add("_target", &B::_target)
                                                    .Add("_autoRefreshOnLocaleChange", &B::_autoRefreshOnLocaleChange)
                                                    .Add("_fallbackText", &B::_fallbackText);
    return list;
}

void LocalizedTextBinding::OnCreate()
{
    // The label must be resolved first, since the fallback text below may be read from it.
    if (!_target)
        _target = GetComponent<Engine::UI::RichTextLabel>();
    // Captures the authored text before any localised value overwrites it.
    if (_fallbackText.empty() && _target)
        _fallbackText = _target->Text();
    _localizedString.SetReference(_table, _entry);
}

void LocalizedTextBinding::OnEnable()
{
    // A new subscriber hears the current text at once when the package is ready.
    if (!_localizedString.IsEmpty())
        _stringSubscription =
            _localizedString.StringChanged.Add([this](const std::string& text) { OnStringChanged(text); });
    if (_autoRefreshOnLocaleChange)
        _localeSubscription = Engine::L10n::Localization::SelectedLocaleChanged.Add(
            [this](const Engine::L10n::LocalePtr& locale) { OnLocaleChanged(locale); });
    Refresh();
}

void LocalizedTextBinding::OnDisable()
{
    // The handlers capture this component, so they are removed here to stop a disabled binding
    // from changing its label.
    if (_stringSubscription.IsValid())
        _localizedString.StringChanged.Remove(_stringSubscription);
    // Cleared so that SetStringReference, called while disabled, sees no binding and leaves
    // subscribing to OnEnable.
    _stringSubscription = {};
    if (_localeSubscription.IsValid())
        Engine::L10n::Localization::SelectedLocaleChanged.Remove(_localeSubscription);
    _localeSubscription = {};
}

void LocalizedTextBinding::Refresh()
{
    if (!_localizedString.IsEmpty())
        _localizedString.RefreshString();
}

void LocalizedTextBinding::SetStringReference(std::string table, std::string entry)
{
    // The fields are updated too because OnCreate sets the reference from them; a call made before
    // creation would otherwise be lost. They are copied here since the arguments are moved further
    // down.
    _table = table;
    _entry = entry;
    const bool wasBound = _stringSubscription.IsValid();
    // The old handler comes off before the reference changes, so a text raised during the switch
    // does not reach the label through it.
    if (wasBound)
        _localizedString.StringChanged.Remove(_stringSubscription);
    _stringSubscription = {};
    _localizedString.SetReference(std::move(table), std::move(entry));
    // Being enabled is enough: a binding that started with an empty reference has no subscription
    // yet and gets its first one here.
    if (wasBound || IsActiveAndEnabled())
        _stringSubscription =
            _localizedString.StringChanged.Add([this](const std::string& text) { OnStringChanged(text); });
    Refresh();
}

void LocalizedTextBinding::SetArguments(Engine::L10n::LocalArguments args)
{
    _localizedString.SetArguments(std::move(args));
    Refresh();
}

void LocalizedTextBinding::OnStringChanged(const std::string& text)
{
    // An empty value shows the fallback: with "Play" as fallback, "" puts "Play" in the label,
    // while "Start" is shown as it is.
    if (_target)
        _target->SetText(text.empty() ? _fallbackText : text);
}

void LocalizedTextBinding::OnLocaleChanged(const Engine::L10n::LocalePtr&)
{
    Refresh();
}

} // namespace DIVovoziDozo
