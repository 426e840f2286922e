#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"

#include <cstdint>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class ParticleSystem;
}
namespace Engine::UI
{
class GridLayout;
class LayoutHints;
class UiRect;
} // namespace Engine::UI

// Makes a particle effect look as if it had been running a while from the first frame it is shown.
class ParticleWarmupOnEnable final : public Engine::World::Component
{
  public:
    ParticleWarmupOnEnable();
    ~ParticleWarmupOnEnable() override;

    Engine::World::Ref<Engine::Anim::ParticleSystem> ps;
    float warmupSeconds = 20.0f;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
};

// Keeps one row of icons inside its rectangle on any screen: cell size, spacing and padding scale together from a
// baseline layout.
class ResponsiveRowIconsGrid final : public Engine::World::Component
{
  public:
    ResponsiveRowIconsGrid();
    ~ResponsiveRowIconsGrid() override;

    float minCell = 0.0f;
    float maxCell = 0.0f;
    bool squareCells = true;
    bool baselineCaptured = false;
    Engine::Math::Vector2 baselineCellSize{100.0f, 100.0f};
    Engine::Math::Vector2 baselineSpacing{10.0f, 10.0f};
    int32_t baselinePadLeft = 0;
    int32_t baselinePadRight = 0;
    int32_t baselinePadTop = 0;
    int32_t baselinePadBottom = 0;
    Engine::World::Ref<Engine::UI::LayoutHints> rowLayoutElement;
    float extraRowPadding = 0.0f;

    void Apply();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnRectSizeChanged() override;

  private:
    Engine::World::Ref<Engine::UI::GridLayout> _grid;
    Engine::World::Ref<Engine::UI::UiRect> _rect;
};
