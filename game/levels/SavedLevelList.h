#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::UI
{
class DropdownBase;
}

namespace QLX::Playground
{

// The saved level files a tool's dropdown shows. The paths listed are kept with the dropdown, so an action always
// works on the entry the designer sees, even when files were added or removed elsewhere since the list was made.
class SavedLevelList
{
  public:
    static constexpr int32_t MaxListed = 64;
    static constexpr const char* EmptyOption = "<nessun file>";
    static constexpr const char* EditorLevelsFolder = "EditorLevels";

    // Where the level tools save and list: "EditorLevels" in the editor gameplay mode, else the level store's
    // default folder.
    static std::string SaveFolder();

    // Lists the folder again (the last MaxListed in name order) and shows the file names, or the single empty
    // option, with the first entry selected. Without a dropdown nothing is listed.
    void Refresh(Engine::UI::DropdownBase* dropdown, const std::string& folder);
    // The path shown at the dropdown's index (clamped); none without a dropdown or with an empty list.
    std::optional<std::string> Selected(const Engine::UI::DropdownBase* dropdown) const;
    const std::vector<std::string>& Paths() const { return _paths; }

    // The status texts of the share actions both tools offer.
    static std::string ShareSelected(const std::optional<std::string>& path);
    static std::string ShareAll(const std::string& folder);

  private:
    std::vector<std::string> _paths;
};

} // namespace QLX::Playground
