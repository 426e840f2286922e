/*
 * Keeps five fixed colours for each environment id and turns them into materials and room tints.
 * For matches an id to its row of colours, and the other two entry points start from it: Dress
 * writes materials into a catalog, while ApplyRoom recolours the room that is already in the scene
 * along with its main light and ambient. The table is built on first use and not changed
 * afterwards, so a reference returned by For stays good for the rest of the run. An unknown id
 * gets the first row's colours and raises no error.
 */
#include "game/board/content/EnvironmentLooks.h"

#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"

#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"

#include <array>
#include <utility>

namespace QLX::Runtime
{

namespace
{

using Engine::Math::Color;

// Fixes alpha at 1, so a table row gives only red, green and blue, each from 0 to 1.
constexpr Color C(float r, float g, float b)
{
    return Color(r, g, b, 1.0f);
}

// Carcass, shelf boards, wall, floor, light; in the catalog's order of environment numbers.
const std::array<std::pair<const char*, EnvironmentLooks::Look>, 25>& Looks()
{
    // The first row is also the fallback in For, so the base environment has to stay in front. The
    // row count is part of the type: a new environment needs the 25 raised here and in the return
    // type. A count larger than the rows written would leave null ids at the end, and the
    // comparison in For would be handed them.
    static const std::array<std::pair<const char*, EnvironmentLooks::Look>, 25> looks{{
        {"Env_Base",
         {C(0.36f, 0.22f, 0.13f), C(0.78f, 0.56f, 0.31f), C(0.80f, 0.70f, 0.56f), C(0.55f, 0.38f, 0.24f),
          C(1.0f, 0.86f, 0.72f)}},
        {"Env_Flower",
         {C(0.62f, 0.45f, 0.50f), C(0.72f, 0.85f, 0.60f), C(0.96f, 0.80f, 0.86f), C(0.60f, 0.75f, 0.55f),
          C(1.0f, 0.92f, 0.95f)}},
        {"Env_Pizza",
         {C(0.60f, 0.16f, 0.10f), C(0.95f, 0.88f, 0.70f), C(0.98f, 0.92f, 0.80f), C(0.70f, 0.20f, 0.15f),
          C(1.0f, 0.85f, 0.70f)}},
        {"Env_Ghiaccio",
         {C(0.45f, 0.60f, 0.72f), C(0.80f, 0.92f, 0.98f), C(0.78f, 0.90f, 0.98f), C(0.60f, 0.75f, 0.88f),
          C(0.85f, 0.93f, 1.0f)}},
        {"Env_Scienziato",
         {C(0.20f, 0.50f, 0.50f), C(0.92f, 0.95f, 0.95f), C(0.93f, 0.96f, 0.96f), C(0.55f, 0.75f, 0.74f),
          C(0.95f, 1.0f, 1.0f)}},
        {"Env_Dolci",
         {C(0.75f, 0.40f, 0.55f), C(0.98f, 0.75f, 0.85f), C(1.0f, 0.85f, 0.90f), C(0.85f, 0.60f, 0.70f),
          C(1.0f, 0.90f, 0.95f)}},
        {"Env_Spettrale",
         {C(0.30f, 0.22f, 0.40f), C(0.60f, 0.52f, 0.72f), C(0.55f, 0.50f, 0.68f), C(0.35f, 0.30f, 0.45f),
          C(0.85f, 0.80f, 1.0f)}},
        {"Env_Notte",
         {C(0.15f, 0.18f, 0.30f), C(0.35f, 0.40f, 0.60f), C(0.18f, 0.22f, 0.40f), C(0.12f, 0.14f, 0.25f),
          C(1.0f, 0.85f, 0.60f)}},
        {"Env_Drago",
         {C(0.16f, 0.14f, 0.14f), C(0.70f, 0.25f, 0.10f), C(0.25f, 0.20f, 0.20f), C(0.18f, 0.15f, 0.14f),
          C(1.0f, 0.70f, 0.45f)}},
        {"Env_Quadrifogli",
         {C(0.20f, 0.42f, 0.20f), C(0.55f, 0.78f, 0.45f), C(0.78f, 0.90f, 0.72f), C(0.35f, 0.55f, 0.30f),
          C(0.95f, 1.0f, 0.88f)}},
        {"Env_Gnomi",
         {C(0.70f, 0.18f, 0.15f), C(0.45f, 0.55f, 0.30f), C(0.60f, 0.70f, 0.50f), C(0.35f, 0.42f, 0.25f),
          C(1.0f, 0.92f, 0.80f)}},
        {"Env_Mare",
         {C(0.15f, 0.35f, 0.55f), C(0.90f, 0.82f, 0.62f), C(0.65f, 0.82f, 0.92f), C(0.88f, 0.80f, 0.60f),
          C(0.95f, 0.97f, 1.0f)}},
        {"Env_Scifi",
         {C(0.40f, 0.45f, 0.50f), C(0.30f, 0.80f, 0.90f), C(0.55f, 0.60f, 0.65f), C(0.30f, 0.33f, 0.38f),
          C(0.85f, 0.97f, 1.0f)}},
        {"Env_Strega",
         {C(0.35f, 0.18f, 0.45f), C(0.92f, 0.55f, 0.15f), C(0.45f, 0.30f, 0.55f), C(0.30f, 0.20f, 0.35f),
          C(1.0f, 0.85f, 0.70f)}},
        {"Env_Acquario",
         {C(0.10f, 0.45f, 0.50f), C(0.50f, 0.85f, 0.85f), C(0.55f, 0.85f, 0.88f), C(0.30f, 0.60f, 0.65f),
          C(0.85f, 1.0f, 1.0f)}},
        {"Env_Pirati",
         {C(0.22f, 0.13f, 0.08f), C(0.75f, 0.60f, 0.30f), C(0.45f, 0.35f, 0.25f), C(0.30f, 0.20f, 0.12f),
          C(1.0f, 0.88f, 0.65f)}},
        {"Env_Neve",
         {C(0.15f, 0.35f, 0.25f), C(0.95f, 0.96f, 0.98f), C(0.94f, 0.96f, 0.98f), C(0.85f, 0.90f, 0.92f),
          C(0.95f, 0.97f, 1.0f)}},
        {"Env_Robot",
         {C(0.45f, 0.47f, 0.50f), C(0.95f, 0.55f, 0.15f), C(0.65f, 0.67f, 0.70f), C(0.40f, 0.42f, 0.45f),
          C(1.0f, 0.95f, 0.90f)}},
        {"Env_Grecia",
         {C(0.12f, 0.35f, 0.65f), C(0.95f, 0.95f, 0.93f), C(0.96f, 0.96f, 0.94f), C(0.80f, 0.82f, 0.85f),
          C(1.0f, 0.98f, 0.92f)}},
        {"Env_Vampiri",
         {C(0.12f, 0.05f, 0.06f), C(0.55f, 0.08f, 0.10f), C(0.35f, 0.06f, 0.08f), C(0.15f, 0.06f, 0.07f),
          C(1.0f, 0.80f, 0.80f)}},
        {"Env_Orologio",
         {C(0.36f, 0.22f, 0.13f), C(0.80f, 0.65f, 0.30f), C(0.70f, 0.60f, 0.42f), C(0.40f, 0.28f, 0.16f),
          C(1.0f, 0.90f, 0.70f)}},
        {"Env_Cowboy",
         {C(0.55f, 0.38f, 0.22f), C(0.85f, 0.70f, 0.48f), C(0.90f, 0.78f, 0.58f), C(0.75f, 0.58f, 0.38f),
          C(1.0f, 0.88f, 0.70f)}},
        {"Env_Circo",
         {C(0.80f, 0.15f, 0.15f), C(0.97f, 0.95f, 0.95f), C(0.95f, 0.88f, 0.88f), C(0.75f, 0.20f, 0.20f),
          C(1.0f, 0.95f, 0.90f)}},
        {"Env_Pittori",
         {C(0.30f, 0.45f, 0.75f), C(0.95f, 0.80f, 0.30f), C(0.98f, 0.94f, 0.84f), C(0.80f, 0.72f, 0.60f),
          C(1.0f, 0.96f, 0.90f)}},
        {"Env_Nuvole",
         {C(0.55f, 0.72f, 0.90f), C(0.97f, 0.98f, 1.0f), C(0.72f, 0.86f, 0.98f), C(0.85f, 0.90f, 0.98f),
          C(1.0f, 1.0f, 1.0f)}},
    }};
    return looks;
}

// Makes a new material on each call. Sharing one between several entries is up to the caller, as
// Dress does.
std::shared_ptr<Engine::Render::Material> Wood(const std::string& name, const Color& colour)
{
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), name);
    material->SetColor(colour);
    return material;
}

// Finds the object by name at the time of the call. If the object, its renderer or the material is
// missing, nothing is tinted, so a room without a wall or a floor can still be dressed.
void Tint(const char* objectName, const Color& colour)
{
    Engine::World::SceneObject* object = Engine::World::FindObject(objectName);
    auto* renderer = object != nullptr ? object->GetComponent<Engine::Render::MeshRenderer>() : nullptr;
    if (renderer != nullptr && renderer->Material())
    {
        renderer->Material()->SetColor(colour);
    }
}

} // namespace

const EnvironmentLooks::Look& EnvironmentLooks::For(std::string_view envId)
{
    // Ids are compared in normalised form, so the table has to spell its ids as NormalizeEnvId
    // returns them, apart from case. A row spelled otherwise is never matched, and its environment
    // shows the base look.
    const std::string normalized = LibraryEnvironmentCatalog::NormalizeEnvId(envId);
    for (const auto& [id, look] : Looks())
    {
        if (Engine::Core::Strings::Equals(id, normalized, Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            return look;
        }
    }
    return Looks().front().second;
}

void EnvironmentLooks::Dress(LibraryEnvironmentCatalog& catalog)
{
    for (auto& env : catalog.environments)
    {
        // Only the base materials decide whether an environment is skipped. One that has them
        // keeps its shelf list untouched too, even an empty one. This also makes a second Dress
        // leave alone what the first one filled.
        if (!env.baseMaterials.empty())
        {
            continue;
        }
        const Look& look = For(env.envId);
        // One carcass and one board material serve the whole environment: with three libraries,
        // three entries are added below and all refer to the same carcass. Recolouring that
        // material later changes it for all three.
        const auto carcass = Wood(env.envId + "_Carcass", look.carcass);
        const auto board = Wood(env.envId + "_Boards", look.board);
        // Without a library catalog no base entries are added, but the shelves still get their
        // boards. The base list then stays empty, so a later Dress makes both materials again and
        // fills the environment anew.
        if (const LibraryPrefabCatalog* libraries = catalog.LibraryCatalog())
        {
            for (const auto& library : libraries->Entries())
            {
                LibraryEnvironmentCatalog::BaseMaterialEntry entry;
                entry.libraryId = library.Id;
                entry.material = carcass;
                env.baseMaterials.push_back(entry);
            }
        }
        // Replaces whatever shelf entries were there with exactly MaxShelves new ones, so each
        // shelf index below that limit has a board material whatever the height of the library.
        env.shelfMaterials.assign(LibraryEnvironmentCatalog::MaxShelves, {});
        for (auto& shelf : env.shelfMaterials)
        {
            shelf.material = board;
        }
    }
}

// The ambient set at the end is a quarter of the light plus 0.15 of the wall plus 0.03, channel by
// channel. For Env_Base red gives 0.25 + 0.12 + 0.03 = 0.40. With colours from 0 to 1 the result
// lies between 0.03 and 0.43.
void EnvironmentLooks::ApplyRoom(std::string_view envId)
{
    const Look& look = For(envId);
    Tint("BackWall", look.wall);
    Tint("Floor", look.floor);
    // A scene without a main light skips only this step. The ambient is worked out from the look
    // and not read back from the light, so it is set either way.
    if (auto* light = Engine::Render::Light::Main())
    {
        light->SetColor(look.light);
    }
    // About 40 % of the light, tinted by the room: never pure black.
    Engine::Render::RenderSettings::SetAmbientColor(Color(0.25f * look.light.r + 0.15f * look.wall.r + 0.03f,
                                                          0.25f * look.light.g + 0.15f * look.wall.g + 0.03f,
                                                          0.25f * look.light.b + 0.15f * look.wall.b + 0.03f, 1.0f));
}

} // namespace QLX::Runtime
