#pragma once

#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/SharedMaterial.h"

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QLX::Runtime
{

// Per environment (the themed rooms the player moves through): the base material per library, one material per
// shelf and placement overrides per shelf count, plus the table that turns an environment number into its id.
// Environment ids and library ids are trimmed and compared ignoring case.
class LibraryEnvironmentCatalog : public Engine::Assets::Asset
{
  public:
    using MaterialRef = SharedMaterial;

    // Shelf materials per environment.
    static constexpr int32_t MaxShelves = 10;
    static constexpr std::array<std::string_view, 25> EnvIdByIndex = {
        "Env_Base",     "Env_Flower",    "Env_Pizza", "Env_Ghiaccio", "Env_Scienziato",
        "Env_Dolci",    "Env_Spettrale", "Env_Notte", "Env_Drago",    "Env_Quadrifogli",
        "Env_Gnomi",    "Env_Mare",      "Env_Scifi", "Env_Strega",   "Env_Acquario",
        "Env_Pirati",   "Env_Neve",      "Env_Robot", "Env_Grecia",   "Env_Vampiri",
        "Env_Orologio", "Env_Cowboy",    "Env_Circo", "Env_Pittori",  "Env_Nuvole",
    };

    struct BaseMaterialEntry
    {
        std::string libraryId;
        MaterialRef material;
        bool overrideTransform = false;
        Engine::Math::Vector3 localPosition;
        Engine::Math::Vector3 localScale;

        const std::shared_ptr<Engine::Render::Material>& Material() const { return material.value; }
        // Trimmed ids equal ignoring case.
        bool Matches(std::string_view otherLibraryId) const;

        static const Engine::Core::FieldList& Fields();
    };

    struct ShelfMaterialEntry
    {
        MaterialRef material;
        bool overrideTransform = false;
        Engine::Math::Vector3 localPosition;
        Engine::Math::Vector3 localScale;

        const std::shared_ptr<Engine::Render::Material>& Material() const { return material.value; }

        static const Engine::Core::FieldList& Fields();
    };

    struct LibraryRootOverride
    {
        bool overridePosition = false;
        Engine::Math::Vector3 localPosition;

        static const Engine::Core::FieldList& Fields();
    };

    struct ShelfTransformOverride
    {
        bool overrideTransform = false;
        Engine::Math::Vector3 localPosition;
        Engine::Math::Vector3 localScale;

        static const Engine::Core::FieldList& Fields();
    };

    struct AnchorTransformOverride
    {
        bool overridePosition = false;
        // Local position of the shelf's book anchor.
        Engine::Math::Vector3 localPosition;

        static const Engine::Core::FieldList& Fields();
    };

    // Placement overrides for libraries with `shelfCount` shelves; both arrays are indexed by shelf.
    struct LayoutOverrideSet
    {
        int32_t shelfCount = 0;
        LibraryRootOverride libraryRoot;
        std::vector<ShelfTransformOverride> shelfOverrides;
        std::vector<AnchorTransformOverride> anchorOverrides;

        // Resizes both arrays to exactly these sizes (negative reads as 0); kept elements stay.
        void EnsureSizes(int32_t shelfSlots, int32_t anchorSlots);

        static const Engine::Core::FieldList& Fields();
    };

    struct EnvironmentEntry
    {
        EnvironmentEntry();

        std::string envId;
        std::string displayName;
        std::vector<BaseMaterialEntry> baseMaterials;
        // By shelf index (0 = the first shelf of the catalog entry).
        std::vector<ShelfMaterialEntry> shelfMaterials;
        std::vector<LayoutOverrideSet> layoutOverrides;

        // The first base entry for a non-blank library id, with `fallback` as its material when it has none;
        // otherwise an entry holding only `fallback`.
        BaseMaterialEntry ResolveBaseEntry(std::string_view libraryId, const MaterialRef& fallback) const;
        // The shelf entry at the index with `fallback` as its material when it has none; out of range, only
        // `fallback`.
        ShelfMaterialEntry ResolveShelfEntry(int32_t shelfIndex, const MaterialRef& fallback) const;
        // The first set for that shelf count, or none.
        const LayoutOverrideSet* ResolveLayoutOverride(int32_t shelfCount) const;
        // The first set for that shelf count resized to the slot counts, appended when there is none.
        LayoutOverrideSet& EnsureLayoutOverride(int32_t shelfCount, int32_t shelfSlots, int32_t anchorSlots);

        static const Engine::Core::FieldList& Fields();
    };

    Engine::Assets::AssetRef<LibraryPrefabCatalog> libraryCatalog;
    // The environment used when the requested one is missing.
    std::string defaultEnvId = "Env_Base";
    MaterialRef fallbackShelfMaterial;
    MaterialRef fallbackBaseMaterial;
    // Path of the base object inside a library instance.
    std::string baseRendererPath = "VisualRoot/Base";
    std::vector<EnvironmentEntry> environments;

    LibraryPrefabCatalog* LibraryCatalog() const { return libraryCatalog.Get(); }
    const std::string& DefaultEnvId() const { return defaultEnvId; }
    const std::shared_ptr<Engine::Render::Material>& FallbackShelfMaterial() const
    {
        return fallbackShelfMaterial.value;
    }
    const std::shared_ptr<Engine::Render::Material>& FallbackBaseMaterial() const { return fallbackBaseMaterial.value; }
    const std::string& BaseRendererPath() const { return baseRendererPath; }
    const std::vector<EnvironmentEntry>& Environments() const { return environments; }

    // "" for a blank id; otherwise the trimmed id, except that a number from 0 to 24 (not starting with "Env_")
    // becomes the id of that number. Other numbers and ids stay as trimmed.
    static std::string NormalizeEnvId(std::string_view envId);

    // The environment of the normalised id, ignoring case; none for a blank or unknown id.
    const EnvironmentEntry* TryGetEnvironment(std::string_view envId) const;
    // The requested environment, else the default one, else the first; none when there are none.
    const EnvironmentEntry* ResolveEnvironment(std::string_view envId) const;
    bool TryGetLibraryEntry(std::string_view libraryId, LibraryPrefabCatalog::Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

  protected:
    // The lookup is rebuilt after every load.
    void OnEnable() override;

  private:
    using Lookup = std::unordered_map<std::string, size_t, Engine::Core::OrdinalIgnoreCaseHash,
                                      Engine::Core::OrdinalIgnoreCaseEqual>;

    mutable Lookup _lookup;
    mutable bool _lookupBuilt = false;
};

} // namespace QLX::Runtime
