/*
 * Keeps a label in step with one string-table entry. Binding creates the LocalText and hooks its
 * change event. Apply then writes at once whatever is available, and Refresh asks for the text
 * again, which arrives through HandleStringChanged. Both paths end in Write. Enabling and
 * disabling add and remove the two subscriptions, while the bound entry itself survives a disable.
 */
#include "game/shared/QuillmereLocalizedText.h"

#include "platform/core/Fields.h"
#include "platform/l10n/LocalText.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

namespace QLX::Playground::Localization
{

QuillmereLocalizedText::QuillmereLocalizedText() = default;

// Both handlers capture this, and the locale event is static and outlives the component, so
// neither may stay registered.
QuillmereLocalizedText::~QuillmereLocalizedText()
{
    Unsubscribe();
}

const Engine::Core::FieldList& QuillmereLocalizedText::Fields()
{
    using C = QuillmereLocalizedText;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("tableName", &C::tableName)
                                                    .Add("entryKey", &C::entryKey)
                                                    .Add("applyInEditor", &C::applyInEditor)
                                                    .Add("previewLocaleCode", &C::previewLocaleCode)
                                                    .Add("_tmp", &C::_tmp)
                                                    .Add("_text", &C::_text);
    return list;
}

// The order matters: BindEntry replaces the LocalText with one for the new key, Apply fills the
// label straight away, and Refresh requests the text through the new subscription.
void QuillmereLocalizedText::SetEntry(std::string key, Engine::L10n::LocalArguments args)
{
    entryKey = std::move(key);
    arguments = std::move(args);
    BindEntry();
    Apply();
    Refresh();
}

void QuillmereLocalizedText::SetArguments(Engine::L10n::LocalArguments args)
{
    arguments = std::move(args);
    BindEntry();
    Apply();
    Refresh();
}

void QuillmereLocalizedText::OnCreate()
{
    FindTargets();
    BindEntry();
    Apply();
    Refresh();
}

void QuillmereLocalizedText::OnEnable()
{
    // The validity check keeps a repeated enable from registering a second handler.
    if (!_localeSubscription.IsValid())
        _localeSubscription = Engine::L10n::Localization::SelectedLocaleChanged.Add(
            [this](const Engine::L10n::LocalePtr&) { Refresh(); });
    // An entry bound earlier only needs its listener back; otherwise binding is tried now, which
    // does nothing lasting while the key is empty.
    if (_localizedString)
        Subscribe();
    else
        BindEntry();
    // Picks up a language change that happened while disabled.
    Refresh();
}

void QuillmereLocalizedText::OnDisable()
{
    Unsubscribe();
}

void QuillmereLocalizedText::OnDestroy()
{
    // Unsubscribe needs the LocalText alive to remove the handler, so the reset comes after it.
    Unsubscribe();
    _localizedString.reset();
}

void QuillmereLocalizedText::FindTargets()
{
    // A reference that is already set wins; the lookup on the own object only fills gaps.
    if (!_tmp)
        _tmp = GetComponent<Engine::UI::RichTextLabel>();
    if (!_text)
        _text = GetComponent<Engine::UI::TextLabel>();
}

void QuillmereLocalizedText::BindEntry()
{
    if (_localizedString && _stringSubscription.IsValid())
        _localizedString->StringChanged.Remove(_stringSubscription);
    // Subscribe returns early on a valid token, so without this reset the new LocalText would
    // never get a handler.
    _stringSubscription = {};
    if (entryKey.empty())
    {
        _localizedString.reset();
        return;
    }
    _localizedString = std::make_unique<Engine::L10n::LocalText>(tableName, entryKey, arguments);
    Subscribe();
}

void QuillmereLocalizedText::Subscribe()
{
    if (!_localizedString || _stringSubscription.IsValid())
        return;
    _stringSubscription =
        _localizedString->StringChanged.Add([this](const std::string& text) { HandleStringChanged(text); });
}

void QuillmereLocalizedText::Unsubscribe()
{
    if (_localizedString && _stringSubscription.IsValid())
        _localizedString->StringChanged.Remove(_stringSubscription);
    _stringSubscription = {};
    if (_localeSubscription.IsValid())
        Engine::L10n::Localization::SelectedLocaleChanged.Remove(_localeSubscription);
    _localeSubscription = {};
}

void QuillmereLocalizedText::Apply()
{
    if (!_localizedString)
        return;
    // The key is the fallback: while the operation is pending, has failed or gives an empty text,
    // a key such as "shop_title" is shown as it stands.
    std::string result = entryKey;
    try
    {
        const auto op = _localizedString->GetLocalizedStringAsync();
        if (op.IsDone() && op.Status() == Engine::L10n::OperationStatus::Succeeded && !op.Result().empty())
            result = op.Result();
    }
    catch (const std::exception&)
    {
        // A table the package does not know: the key stands in, as for any missing entry.
    }
    if (!result.empty())
        Write(result);
}

void QuillmereLocalizedText::Refresh()
{
    if (!_localizedString)
        return;
    // Handed over before the refresh so that the text is formatted with the current arguments.
    _localizedString->SetArguments(arguments);
    _localizedString->RefreshString();
}

void QuillmereLocalizedText::HandleStringChanged(const std::string& text)
{
    Write(text.empty() ? entryKey : text);
}

// Either label may be absent; when both exist, both get the same text.
void QuillmereLocalizedText::Write(const std::string& text)
{
    if (Engine::UI::RichTextLabel* label = _tmp.Get())
        label->SetText(text);
    if (Engine::UI::TextLabel* label = _text.Get())
        label->SetText(text);
}

} // namespace QLX::Playground::Localization
