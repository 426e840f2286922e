/*
 * Keeps the one registered catalog reference in a function-local static, built on first use, so
 * registration works even while other statics are still being initialised; only ResetState empties
 * it.
 */
#include "game/board/LibraryCatalogRegistry.h"

namespace QLX::Runtime
{

namespace
{

Engine::Assets::AssetRef<LibraryPrefabCatalog>& Stored()
{
    static Engine::Assets::AssetRef<LibraryPrefabCatalog> catalog;
    return catalog;
}

} // namespace

void LibraryCatalogRegistry::Register(Engine::Assets::AssetRef<LibraryPrefabCatalog> catalog)
{
    if (!catalog)
    {
        return;
    }
    Stored() = catalog;
}

LibraryPrefabCatalog* LibraryCatalogRegistry::Catalog()
{
    return Stored().Get();
}

void LibraryCatalogRegistry::ResetState()
{
    Stored() = nullptr;
}

} // namespace QLX::Runtime
