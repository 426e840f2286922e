#pragma once

#include "game/board/LibraryPrefabCatalog.h"

#include "platform/assets/AssetRef.h"

namespace QLX::Runtime
{

// Makes one library catalog reachable from code without a scene reference (the level generator).
class LibraryCatalogRegistry
{
  public:
    // A null catalog is ignored and the previous one stays.
    static void Register(Engine::Assets::AssetRef<LibraryPrefabCatalog> catalog);
    // The registered catalog, or none (also once it has been destroyed).
    static LibraryPrefabCatalog* Catalog();
    static void ResetState();
};

} // namespace QLX::Runtime
