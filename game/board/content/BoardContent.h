#pragma once

#include <string>
#include <vector>

namespace QLX::Runtime
{

// The board's generated catalogs, made in code on first load: "Catalogs/BookOverlayCatalog" (every spine overlay
// the level generator and the shelf tags name, with its texture or text and its slots) and
// "Catalogs/BadgeStyleConfig" (the ordinal badge's look).
class BoardContent
{
  public:
    static constexpr const char* OverlayCatalogPath = "Catalogs/BookOverlayCatalog";
    static constexpr const char* BadgeStylePath = "Catalogs/BadgeStyleConfig";
    static constexpr const char* GameMasterSettingsPath = "Catalogs/GameMasterSettings";
    static constexpr const char* OrdinalBadgeId = "RUNE_ORDINAL_BADGE";

    // Registers the built-in catalogs (idempotent).
    static void Register();
    // Every overlay id of the catalog, in catalog order.
    static std::vector<std::string> OverlayIds();
};

} // namespace QLX::Runtime
