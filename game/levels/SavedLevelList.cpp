/*
 * Keeps the paths behind a dropdown in the same order as its entries, so an index can be turned
 * back into a file. Refresh rebuilds both together and Selected maps the index to a path. The
 * share functions are static and use no list state; they turn each outcome, failures included,
 * into a text to display.
 */
#include "game/levels/SavedLevelList.h"

#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelExportUtility.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/ui/DropdownBase.h"

#include <algorithm>
#include <exception>

namespace QLX::Playground
{

using QLX::Runtime::LevelBakeUtility;

std::string SavedLevelList::SaveFolder()
{
    if (QLX::Runtime::GameplayModeProvider::Mode() == QLX::Runtime::GameplayMode::Editor)
        return Engine::IO::Path::Combine(Engine::IO::Paths::PersistentData(), EditorLevelsFolder);
    return LevelBakeUtility::DefaultDirectory();
}

void SavedLevelList::Refresh(Engine::UI::DropdownBase* dropdown, const std::string& folder)
{
    // Returning here also leaves the previous paths in place.
    if (dropdown == nullptr)
        return;
    _paths = LevelBakeUtility::ListSavedLevels(folder, MaxListed);
    std::vector<std::string> names;
    for (const std::string& path : _paths)
        names.push_back(Engine::IO::Path::GetFileName(path));
    // The placeholder goes only into the names. _paths stays empty, which is how Selected knows
    // that the visible entry is no file.
    if (names.empty())
        names.push_back(EmptyOption);
    dropdown->ClearOptions();
    dropdown->AddOptions(names);
    dropdown->SetValueSilently(0);
    dropdown->RefreshCaption();
}

std::optional<std::string> SavedLevelList::Selected(const Engine::UI::DropdownBase* dropdown) const
{
    if (dropdown == nullptr || _paths.empty())
        return std::nullopt;
    // With three paths last is 2, so an index of 5 gives the third path and -1 the first. The
    // empty check above matters here: last would be -1, and std::clamp requires its low bound not
    // to exceed the high one.
    const int last = static_cast<int>(_paths.size()) - 1;
    return _paths[static_cast<size_t>(std::clamp(dropdown->Value(), 0, last))];
}

std::string SavedLevelList::ShareSelected(const std::optional<std::string>& path)
{
    if (!path)
        return "Seleziona un file salvato.";
    std::string error;
    if (LevelExportUtility::TryShareFile(*path, error))
        return "Condiviso: " + Engine::IO::Path::GetFileName(*path);
    return "Condivisione fallita: " + error;
}

std::string SavedLevelList::ShareAll(const std::string& folder)
{
    std::string zipPath;
    try
    {
        zipPath = LevelExportUtility::ComposeExportPath(Engine::IO::Path::Combine(folder, "Exports"));
    }
    catch (const std::exception& e)
    {
        // The tools never throw at the designer: an export folder that cannot be made is an export error.
        return std::string("Errore export: ") + e.what();
    }
    std::string error;
    if (!LevelExportUtility::TryCreateZip(folder, zipPath, error))
        return "Errore export: " + error;
    if (LevelExportUtility::TryShareZip(zipPath, error))
        return "Condivisi tutti: " + Engine::IO::Path::GetFileName(zipPath);
    // The zip has been written by this point, so the text gives its full path and not just the
    // file name.
    return "Export in " + zipPath + " (share fallita: " + error + ")";
}

} // namespace QLX::Playground
