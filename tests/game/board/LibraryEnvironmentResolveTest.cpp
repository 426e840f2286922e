/*
 * Checks the lookups in LibraryEnvironmentCatalog: from a requested id to an environment, and
 * within an environment to the material entry for a base or shelf and to a layout override. Exact
 * lookups may give null, while the resolving ones fall back to a default entry or material. The
 * catalogs are built in memory, so the tests can shape, empty and resize them freely.
 */
#include "game/board/LibraryEnvironmentCatalog.h"

#include "platform/assets/Asset.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace QLX::Runtime;
using Catalog = LibraryEnvironmentCatalog;

namespace
{

// A minimal entry whose id is stored untouched, spaces included, so a test can see from envId
// exactly which entry was returned.
Catalog::EnvironmentEntry Environment(const std::string& id)
{
    Catalog::EnvironmentEntry entry;
    entry.envId = id;
    entry.displayName = id;
    return entry;
}

} // namespace

TEST(LibraryEnvironmentCatalog, ResolutionFallsBackToTheDefaultThenTheFirst)
{
    auto catalog = Engine::Assets::Asset::Create<Catalog>();
    // "Env_Flower" is first so that falling back to the default can be told from falling back to
    // the first entry. Two entries differ from Env_Base only in spaces or case, and the blank one
    // must not get in the way.
    catalog->environments = {Environment("Env_Flower"), Environment("  Env_Base "), Environment("env_base"),
                             Environment(" "), Environment("Env_Ghiaccio")};
    struct Case
    {
        const char* requested;
        const char* found; // nullptr: TryGetEnvironment gives none
        const char* resolved;
    };
    // Ids match without regard to case or outer spaces, and the earliest match wins: "0" becomes
    // Env_Base and finds "  Env_Base " rather than the later "env_base". "25" is outside the index
    // table, so it stays text and matches nothing.
    const Case cases[] = {
        {"Env_Ghiaccio", "Env_Ghiaccio", "Env_Ghiaccio"},
        {" 3 ", "Env_Ghiaccio", "Env_Ghiaccio"},
        {"ENV_GHIACCIO", "Env_Ghiaccio", "Env_Ghiaccio"},
        {"Env_Pizza", nullptr, "  Env_Base "},
        {"", nullptr, "  Env_Base "},
        {"0", "  Env_Base ", "  Env_Base "},
        {"25", nullptr, "  Env_Base "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        const auto* found = catalog->TryGetEnvironment(c.requested);
        if (c.found == nullptr)
        {
            EXPECT_EQ(found, nullptr);
        }
        else
        {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->envId, c.found);
        }
        const auto* resolved = catalog->ResolveEnvironment(c.requested);
        ASSERT_NE(resolved, nullptr);
        EXPECT_EQ(resolved->envId, c.resolved);
    }
    // Without the default, the first environment; with none at all, none.
    catalog->defaultEnvId = "Env_Missing";
    // Neither the request nor the default id exists now, so the first entry is the last resort.
    EXPECT_EQ(catalog->ResolveEnvironment("Env_Pizza")->envId, "Env_Flower");
    catalog->environments.clear();
    EXPECT_EQ(catalog->ResolveEnvironment("Env_Pizza"), nullptr);
}

TEST(LibraryEnvironmentCatalog, BaseAndShelfEntriesTakeTheFallbackMaterial)
{
    auto own = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Own");
    const Catalog::MaterialRef fallback(Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Fallback"));
    Catalog::EnvironmentEntry env = Environment("Env_Mare");
    Catalog::BaseMaterialEntry withMaterial;
    // Lower case with spaces on purpose: the lookup for LIBRARY_TIER02 must still match it.
    withMaterial.libraryId = " library_tier02 ";
    withMaterial.material = own;
    withMaterial.overrideTransform = true;
    Catalog::BaseMaterialEntry withoutMaterial;
    withoutMaterial.libraryId = "LIBRARY_TIER03";
    env.baseMaterials = {withMaterial, withoutMaterial};
    env.shelfMaterials[1].material = own;

    EXPECT_EQ(env.ResolveBaseEntry("LIBRARY_TIER02", fallback).Material(), own);
    EXPECT_TRUE(env.ResolveBaseEntry("LIBRARY_TIER02", fallback).overrideTransform);
    // This entry exists but has no material of its own, so only the material is filled in from the
    // fallback.
    EXPECT_EQ(env.ResolveBaseEntry("LIBRARY_TIER03", fallback).Material(), fallback.value);
    // No entry for this library: the result is still usable, with the fallback material and no
    // transform override.
    const auto missing = env.ResolveBaseEntry("LIBRARY_TIER09", fallback);
    EXPECT_EQ(missing.Material(), fallback.value);
    EXPECT_FALSE(missing.overrideTransform);
    EXPECT_EQ(env.ResolveBaseEntry("  ", fallback).Material(), fallback.value);

    EXPECT_EQ(env.shelfMaterials.size(), static_cast<size_t>(Catalog::MaxShelves));
    EXPECT_EQ(env.ResolveShelfEntry(1, fallback).Material(), own);
    // Shelf 0 has an entry without a material. The indices 10 and -1 have none to give, and they
    // too yield the fallback instead of failing.
    EXPECT_EQ(env.ResolveShelfEntry(0, fallback).Material(), fallback.value);
    EXPECT_EQ(env.ResolveShelfEntry(10, fallback).Material(), fallback.value);
    EXPECT_EQ(env.ResolveShelfEntry(-1, fallback).Material(), fallback.value);
}

TEST(LibraryEnvironmentCatalog, EnsureLayoutOverrideAppendsOnceAndResizes)
{
    Catalog::EnvironmentEntry env = Environment("Env_Neve");
    // Looking up does not create anything; only EnsureLayoutOverride adds an entry.
    EXPECT_EQ(env.ResolveLayoutOverride(5), nullptr);
    auto& set = env.EnsureLayoutOverride(5, 5, 5);
    set.shelfOverrides[0].overrideTransform = true;
    EXPECT_EQ(env.layoutOverrides.size(), 1u);
    EXPECT_EQ(set.shelfOverrides.size(), 5u);
    EXPECT_EQ(set.anchorOverrides.size(), 5u);
    // The same key with other counts: the existing set is resized from 5 and 5 to 3 shelves and 7
    // anchors, not replaced. The flag set on shelf 0 must survive this.
    auto& again = env.EnsureLayoutOverride(5, 3, 7);
    EXPECT_EQ(&again, &env.layoutOverrides[0]);
    EXPECT_EQ(again.shelfOverrides.size(), 3u);
    EXPECT_EQ(again.anchorOverrides.size(), 7u);
    EXPECT_TRUE(again.shelfOverrides[0].overrideTransform);
    EXPECT_EQ(env.ResolveLayoutOverride(5), &env.layoutOverrides[0]);
    // A new key appends a second set, and negative counts are treated as 0.
    env.EnsureLayoutOverride(2, -1, -4);
    EXPECT_TRUE(env.layoutOverrides[1].shelfOverrides.empty());
    EXPECT_TRUE(env.layoutOverrides[1].anchorOverrides.empty());
}
