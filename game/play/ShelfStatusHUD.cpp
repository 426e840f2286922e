/*
 * Keeps a grid of status tiles, one for each shelf row, in step with the board. A configured level
 * supplies the dimensions, the tiles are rebuilt from them, and the board's last validation is
 * painted on at once; later evaluations and resets only repaint. Each tile carries a key made from
 * its shelf and row, and that key is how a validation row finds its tile. Event handlers are
 * attached while the component is enabled, and the objects they were attached to are remembered so
 * that the same ones are detached later.
 */
#include "game/play/ShelfStatusHUD.h"

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"

#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::World::Inactive;
using Engine::World::SceneObject;

ShelfStatusHUD::ShelfStatusHUD()
{
    // Sets aside room for 32 tiles, for example 8 shelves of 4 rows; a larger board still works
    // and just makes the vector grow.
    _tiles.reserve(32);
}
ShelfStatusHUD::~ShelfStatusHUD() = default;

const Engine::Core::FieldList& ShelfStatusHUD::Fields()
{
    using H = ShelfStatusHUD;
    // Built once, on the first call. The strings are names in their own right, so renaming a
    // member does not rename its entry here.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<H>()
                                                    .Add("boardController", &H::boardController)
                                                    .Add("loader", &H::loader)
                                                    .Add("indicatorRoot", &H::indicatorRoot)
                                                    .Add("indicatorTemplate", &H::indicatorTemplate)
                                                    .Add("indicatorSpacing", &H::indicatorSpacing)
                                                    .Add("solvedColor", &H::solvedColor)
                                                    .Add("primaryFailColor", &H::primaryFailColor)
                                                    .Add("secondaryFailColor", &H::secondaryFailColor);
    return list;
}

void ShelfStatusHUD::OnCreate()
{
    // References that were already assigned win; the scene is searched only for a missing one.
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!loader)
    {
        // The loader is looked for only on the board's own object, so the board has to be resolved
        // first. Without a board the loader stays unset and Subscribe skips it.
        if (auto* board = boardController.Get())
            loader = board->GetComponent<LevelRuntimeLoader>();
    }
    // The template only serves as a source for clones, so it is hidden; RebuildTiles activates
    // each clone itself.
    if (auto* tile = indicatorTemplate.Get())
        tile->SetActive(false);
}

void ShelfStatusHUD::OnEnable()
{
    Subscribe();
}

void ShelfStatusHUD::OnDisable()
{
    Unsubscribe();
}

// Swaps the event sources. On a disabled component it only stores them, and the next OnEnable
// subscribes; on an active one the handlers move over immediately.
void ShelfStatusHUD::Bind(BoardController* controller, LevelRuntimeLoader* runtimeLoader)
{
    boardController = controller;
    loader = runtimeLoader;
    if (IsActiveAndEnabled())
    {
        // Unsubscribe works from the remembered sources, not from the fields just overwritten, so
        // the old board and loader are still the ones released. Leaving it out would keep this HUD
        // listening to both pairs.
        Unsubscribe();
        Subscribe();
    }
}

void ShelfStatusHUD::Configure(SceneObject* root, SceneObject* tileTemplate)
{
    indicatorRoot = root;
    indicatorTemplate = tileTemplate;
    if (tileTemplate != nullptr)
        tileTemplate->SetActive(false);
}

// Attaches to whichever sources exist; either may be missing without affecting the other. It does
// not check for an earlier subscription, so a repeated call must be preceded by Unsubscribe, as
// Bind does.
void ShelfStatusHUD::Subscribe()
{
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &ShelfStatusHUD::OnLevelConfigured);
        _subscribedLoader = target;
    }
    if (auto* board = boardController.Get())
    {
        board->BoardEvaluated.Add(this, &ShelfStatusHUD::OnBoardEvaluated);
        board->BoardReset.Add(this, &ShelfStatusHUD::OnBoardReset);
        _subscribedBoard = board;
    }
}

// Detaches from the remembered sources, skipping one that is gone, then forgets them. A second
// call in a row therefore does nothing.
void ShelfStatusHUD::Unsubscribe()
{
    if (auto* target = _subscribedLoader.Get())
        target->LevelConfigured.Remove(this, &ShelfStatusHUD::OnLevelConfigured);
    if (auto* board = _subscribedBoard.Get())
    {
        board->BoardEvaluated.Remove(this, &ShelfStatusHUD::OnBoardEvaluated);
        board->BoardReset.Remove(this, &ShelfStatusHUD::OnBoardReset);
    }
    _subscribedLoader = nullptr;
    _subscribedBoard = nullptr;
}

void ShelfStatusHUD::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    // A null config keeps the dimensions of the previous level, and the tiles are rebuilt from
    // those.
    if (config)
        _dimensions = config->Dimensions();
    RebuildTiles(_dimensions);
    // Fresh clones still have the template's colour, so they must be painted after the rebuild.
    ApplyLastValidation();
}

void ShelfStatusHUD::OnBoardEvaluated(const BoardValidationResult& result)
{
    Apply(result);
}

void ShelfStatusHUD::OnBoardReset()
{
    ApplyLastValidation();
}

void ShelfStatusHUD::ApplyLastValidation()
{
    const BoardController* board = boardController.Get();
    // Without a board, a default-constructed result takes the same path, so Apply needs no special
    // case.
    Apply(board != nullptr ? board->LastValidation() : BoardValidationResult());
}

void ShelfStatusHUD::RebuildTiles(const BoardDimensions& dimensions)
{
    SceneObject* root = indicatorRoot.Get();
    SceneObject* tile = indicatorTemplate.Get();
    // Leaves before anything is destroyed, so tiles that already exist survive when the root or
    // the template is missing.
    if (root == nullptr || tile == nullptr)
        return;
    auto* grid = root->GetComponent<Engine::UI::GridLayout>();
    if (grid == nullptr)
    {
        // Corner, axis, alignment and padding are set only on a grid created here; one already on
        // the root keeps its own. Cell size, constraint and spacing further down are overwritten
        // on every rebuild.
        grid = root->AddComponent<Engine::UI::GridLayout>();
        grid->SetStartCorner(Engine::UI::GridCorner::UpperLeft);
        grid->SetStartAxis(Engine::UI::GridAxis::Vertical);
        grid->SetChildAlignment(Engine::UI::TextAlignment::UpperLeft);
        grid->SetPadding(Engine::UI::Padding{8, 8, 8, 8});
    }
    Engine::Math::Vector2 cell(160.0f, 48.0f);
    if (auto* rect = dynamic_cast<Engine::UI::UiRect*>(&tile->Transform()))
    {
        const Engine::Math::Vector2 size = rect->Size();
        // Takes the template's size unless it is practically zero: the squared length is compared
        // with 1e-10, which means a length of 0.00001. Below that the cell stays 160 by 48.
        if (size.x * size.x + size.y * size.y >= 1e-10f)
            cell = size;
    }
    grid->SetCellSize(cell);
    grid->SetConstraint(Engine::UI::GridConstraint::Flexible);
    grid->SetSpacing(indicatorSpacing);

    for (auto& existing : _tiles)
    {
        if (auto* object = existing.Container.Get())
            Engine::World::Destroy(*object);
    }
    // Dropped together with their objects, so that Apply cannot match a key against a tile of the
    // previous level.
    _tiles.clear();

    // Zero shelves or rows simply leave the list empty. Names and labels count from 1, keys from
    // 0: shelf 1, row 2 becomes "ShelfStatus_2_3" with the label "2-3" and the key 1 * 256 + 2 =
    // 258.
    for (int32_t s = 0; s < dimensions.Shelves(); ++s)
    {
        for (int32_t r = 0; r < dimensions.RowsPerShelf(); ++r)
        {
            auto& clone = Engine::World::Instantiate(*tile, &root->Transform(), false);
            const std::string suffix = std::to_string(s + 1) + "_" + std::to_string(r + 1);
            clone.SetName("ShelfStatus_" + suffix);
            clone.SetActive(true);
            if (auto* label = clone.GetInChildren<Engine::UI::TextLabel>(Inactive::Include, true))
                label->SetText(std::to_string(s + 1) + "-" + std::to_string(r + 1));
            ShelfIndicator indicator;
            indicator.Container = &clone;
            indicator.Image = clone.GetComponent<Engine::UI::Image>();
            indicator.Key = GetKey(s, r);
            _tiles.push_back(indicator);
        }
    }
}

void ShelfStatusHUD::Apply(const BoardValidationResult& result)
{
    if (indicatorRoot.Get() == nullptr || _tiles.empty())
        return;
    // Everything goes grey first, so a row that the result does not mention cannot keep a colour
    // from an earlier validation.
    for (auto& tile : _tiles)
    {
        if (auto* image = tile.Image.Get())
            image->SetColor(UnknownColor);
    }
    for (const auto& row : result.ShelfResults())
    {
        // Must be built by the same GetKey as in RebuildTiles, from zero-based shelf and row; a
        // row without a matching tile is ignored.
        const int32_t key = GetKey(row.Shelf, row.Row);
        for (auto& tile : _tiles)
        {
            if (tile.Key != key)
                continue;
            if (auto* image = tile.Image.Get())
            {
                // Zero stands for no issue. The primary issue is tested first, so a row with both
                // kinds shows the primary colour.
                if (static_cast<int32_t>(row.PrimaryIssue) != 0)
                    image->SetColor(primaryFailColor);
                else if (static_cast<int32_t>(row.SecondaryIssue) != 0)
                    image->SetColor(secondaryFailColor);
                else
                    image->SetColor(solvedColor);
            }
            break;
        }
    }
}

} // namespace QLX::Playground
