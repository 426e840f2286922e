/*
 * Turns authored tutorial entries into two forms: trigger definitions, which tie a tutorial to its
 * trigger, and popup data with the texts already resolved. The catalog walks its entries, drops
 * those without usable ids and builds the definitions. An entry builds its popup data on request,
 * looking up each text by key and falling back to the authored one. Ids are trimmed on both paths,
 * so the definition and the popup data of one entry carry the same tutorial id.
 */
#include "game/tutorials/TutorialPopupCatalog.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Template.h"
#include "platform/l10n/LocalText.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Sprite.h"

#include <exception>
#include <utility>

namespace QLX::Tutorials
{

using DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition;
using Engine::Core::Strings::Trim;

TutorialInstructionPopupData::TutorialInstructionPopupData(std::string tutorialId,
                                                           Engine::Assets::AssetRef<Engine::UI::Sprite> image,
                                                           std::string title, std::string body,
                                                           std::string confirmLabel)
    : _tutorialId(std::move(tutorialId)), _image(std::move(image)), _title(std::move(title)), _body(std::move(body)),
      _confirmLabel(std::move(confirmLabel))
{
}

std::string TutorialPopupEntry::TutorialId() const
{
    return Trim(tutorialId);
}

std::string TutorialPopupEntry::TriggerId() const
{
    return Trim(triggerId);
}

bool TutorialPopupEntry::IsValid() const
{
    // Checked after trimming, so an id made of spaces counts as empty.
    return !TutorialId().empty() && !TriggerId().empty();
}

TutorialTriggerDefinition TutorialPopupEntry::ToDefinition() const
{
    return TutorialTriggerDefinition(TutorialId(), TriggerId(), showOnce, priority);
}

TutorialInstructionPopupData TutorialPopupEntry::ToPopupData() const
{
    // Texts are resolved now and stored as plain strings; data built before a language change
    // keeps the old ones.
    std::string resolvedTitle = ResolveLocalized(titleKey, title);
    std::string resolvedBody = ResolveLocalized(bodyKey, body);
    std::string resolvedConfirm = ResolveLocalized(confirmLabelKey, confirmLabel);
    return TutorialInstructionPopupData(TutorialId(), image, std::move(resolvedTitle), std::move(resolvedBody),
                                        std::move(resolvedConfirm));
}

std::string TutorialPopupEntry::ResolveLocalized(const std::string& key, const std::string& fallback) const
{
    const std::string normalizedKey = Trim(key);
    // Without a key the authored text is returned as it stands, even if empty.
    if (normalizedKey.empty())
        return fallback;
    std::string table = Trim(localizationTable);
    if (table.empty())
        table = DefaultLocalizationTable;
    try
    {
        if (Engine::L10n::Localization::IsInitialized())
        {
            Engine::L10n::LocalText text(table, normalizedKey);
            const auto operation = text.GetLocalizedStringAsync();
            // Does not wait: an operation still running counts as a miss, and this call returns
            // the fallback.
            if (operation.IsDone() && operation.Status() == Engine::L10n::OperationStatus::Succeeded)
            {
                const std::string result = Trim(operation.Result());
                // A result equal to the key is treated as a missing translation.
                if (!result.empty() && result != normalizedKey)
                    return result;
            }
        }
    }
    catch (const std::exception&)
    {
        // A missing table or a broken package shows the authored fallback below, never an error on screen.
    }
    // With a key but a blank fallback, the key itself is shown, so the popup does not end up with
    // an empty text.
    return Trim(fallback).empty() ? normalizedKey : fallback;
}

const Engine::Core::FieldList& TutorialPopupEntry::Fields()
{
    using E = TutorialPopupEntry;
    // The names are plain strings, so renaming a member leaves its name here unchanged.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("tutorialId", &E::tutorialId)
                                                    .Add("triggerId", &E::triggerId)
                                                    .Add("showOnce", &E::showOnce)
                                                    .Add("priority", &E::priority)
                                                    .Add("localizationTable", &E::localizationTable)
                                                    .Add("titleKey", &E::titleKey)
                                                    .Add("bodyKey", &E::bodyKey)
                                                    .Add("confirmLabelKey", &E::confirmLabelKey)
                                                    .Add("image", &E::image)
                                                    .Add("title", &E::title)
                                                    .Add("body", &E::body)
                                                    .Add("confirmLabel", &E::confirmLabel);
    return list;
}

std::vector<TutorialTriggerDefinition> TutorialPopupCatalog::BuildDefinitions() const
{
    std::vector<TutorialTriggerDefinition> definitions;
    // Keeps order and duplicates but skips invalid entries, so indexes can differ: if the second
    // of three entries is invalid, definition 1 comes from entry 2.
    for (const TutorialPopupEntry& entry : entries)
        if (entry.IsValid())
            definitions.push_back(entry.ToDefinition());
    return definitions;
}

const Engine::Core::FieldList& TutorialPopupCatalog::Fields()
{
    using C = TutorialPopupCatalog;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>().Add("popupPrefab", &C::popupPrefab).Add("entries", &C::entries);
    return list;
}

} // namespace QLX::Tutorials
