/*
 * Two independent components that prepare visuals on their own object. One moves a particle system
 * forward in time and then plays it. The other derives a grid's cell size, spacing and padding
 * from a stored baseline and the current rectangle. Creation, enabling and a size change all end
 * in the same Apply, which computes from the baseline and not from the grid's present values, so
 * repeated calls do not shrink or grow the row further. The baseline has to be captured before the
 * first Apply, because Apply overwrites the grid values it is taken from.
 */
#include "game/rooms/RoomPresentation.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/LayoutHints.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

ParticleWarmupOnEnable::ParticleWarmupOnEnable() = default;
ParticleWarmupOnEnable::~ParticleWarmupOnEnable() = default;

const Engine::Core::FieldList& ParticleWarmupOnEnable::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<ParticleWarmupOnEnable>()
                                                    .Add("ps", &ParticleWarmupOnEnable::ps)
                                                    .Add("warmupSeconds", &ParticleWarmupOnEnable::warmupSeconds);
    return list;
}

// An assigned ps wins; otherwise the one found on this object is stored, so later enables skip the
// lookup. With neither, nothing is played.
void ParticleWarmupOnEnable::OnEnable()
{
    if (!ps)
        ps = GetComponent<Engine::Anim::ParticleSystem>();
    Engine::Anim::ParticleSystem* system = ps.Get();
    if (system == nullptr)
        return;
    // Simulate comes before Play so that playback carries on from the advanced state. Both run on
    // each enable, not just the first.
    system->Simulate(warmupSeconds, true, true, true);
    system->Play(true);
}

ResponsiveRowIconsGrid::ResponsiveRowIconsGrid() = default;
ResponsiveRowIconsGrid::~ResponsiveRowIconsGrid() = default;

const Engine::Core::FieldList& ResponsiveRowIconsGrid::Fields()
{
    using G = ResponsiveRowIconsGrid;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<G>()
                                                    .Add("minCell", &G::minCell)
                                                    .Add("maxCell", &G::maxCell)
                                                    .Add("squareCells", &G::squareCells)
                                                    .Add("baselineCaptured", &G::baselineCaptured)
                                                    .Add("baselineCellSize", &G::baselineCellSize)
                                                    .Add("baselineSpacing", &G::baselineSpacing)
                                                    .Add("baselinePadLeft", &G::baselinePadLeft)
                                                    .Add("baselinePadRight", &G::baselinePadRight)
                                                    .Add("baselinePadTop", &G::baselinePadTop)
                                                    .Add("baselinePadBottom", &G::baselinePadBottom)
                                                    .Add("rowLayoutElement", &G::rowLayoutElement)
                                                    .Add("extraRowPadding", &G::extraRowPadding);
    return list;
}

void ResponsiveRowIconsGrid::OnCreate()
{
    _grid = GetComponent<Engine::UI::GridLayout>();
    // The cast gives null when the transform is not a UiRect, and Apply then does nothing.
    _rect = dynamic_cast<Engine::UI::UiRect*>(&Transform());
    if (auto* grid = _grid.Get())
    {
        grid->SetConstraint(Engine::UI::GridConstraint::FixedRowCount);
        grid->SetConstraintCount(1);
        // A baseline already marked as captured, such as one set through the listed fields, is
        // kept; only otherwise do the grid's current values become the baseline.
        if (!baselineCaptured)
        {
            baselineCellSize = grid->CellSize();
            baselineSpacing = grid->Spacing();
            baselinePadLeft = grid->Padding().left;
            baselinePadRight = grid->Padding().right;
            baselinePadTop = grid->Padding().top;
            baselinePadBottom = grid->Padding().bottom;
            baselineCaptured = true;
        }
    }
    Apply();
}

void ResponsiveRowIconsGrid::OnEnable()
{
    Apply();
}

void ResponsiveRowIconsGrid::OnRectSizeChanged()
{
    Apply();
}

void ResponsiveRowIconsGrid::Apply()
{
    Engine::UI::GridLayout* grid = _grid.Get();
    Engine::UI::UiRect* rect = _rect.Get();
    if (grid == nullptr || rect == nullptr || !baselineCaptured)
        return;
    const Engine::Math::Vector2 size = rect->Size();
    // An empty rectangle gives no usable scale, so the grid keeps its last values until a later
    // call finds a real size.
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    // Children switched off themselves take no room, so the rest are sized as if those were
    // absent. Toggling a child does not call Apply by itself.
    int n = 0;
    for (int i = 0; i < Transform().ChildCount(); ++i)
        if (Transform().GetChild(i).Object().ActiveSelf())
            ++n;
    if (n == 0)
        return;
    // Width and height the row needs at scale 1. Five 100 by 100 icons with spacing 10 and no
    // padding need 5 * 100 + 4 * 10 = 540 by 100.
    const float needW =
        static_cast<float>(baselinePadLeft + baselinePadRight) + n * baselineCellSize.x + (n - 1) * baselineSpacing.x;
    const float needH = (squareCells ? baselineCellSize.x : baselineCellSize.y) +
                        static_cast<float>(baselinePadTop + baselinePadBottom);
    if (needW <= 0.0f || needH <= 0.0f)
        return;
    // The tighter direction decides. For that 540 by 100 row in a 270 by 80 rectangle the ratios
    // are 0.5 and 0.8, so the scale is 0.5 and the cells become 50 wide.
    const float scale = std::min(size.x / needW, size.y / needH);
    if (scale <= 0.0f)
        return;
    float cellW = baselineCellSize.x * scale;
    float cellH = squareCells ? cellW : baselineCellSize.y * scale;
    if (minCell > 0.0f)
    {
        cellW = std::max(cellW, minCell);
        cellH = std::max(cellH, minCell);
    }
    // A limit of zero or less is off. The maximum is applied last, so it wins if the two limits
    // conflict.
    if (maxCell > 0.0f)
    {
        cellW = std::min(cellW, maxCell);
        cellH = std::min(cellH, maxCell);
    }
    grid->SetCellSize({cellW, cellH});
    // Spacing and padding follow the unclamped scale; the limits touch the cell alone.
    grid->SetSpacing(baselineSpacing * scale);
    // Halves go to the even neighbour, as the layout system rounds.
    auto scaled = [scale](int32_t value)
    { return static_cast<int>(std::nearbyint(static_cast<float>(value) * scale)); };
    Engine::UI::Padding padding;
    padding.left = scaled(baselinePadLeft);
    padding.right = scaled(baselinePadRight);
    padding.top = scaled(baselinePadTop);
    padding.bottom = scaled(baselinePadBottom);
    grid->SetPadding(padding);
    // Uses the clamped cell height and the rounded padding so the row matches what the grid was
    // given: cell 50, padding 4 and 4, extra 6 make 64.
    if (auto* row = rowLayoutElement.Get())
        row->SetPreferredHeight(cellH + static_cast<float>(padding.top + padding.bottom) + extraRowPadding);
}
