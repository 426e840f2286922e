#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/IUiCamera.h"
#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

enum class CanvasRenderMode
{
    // Drawn over everything after the 3D pass; world positions are screen pixels.
    ScreenOverlay,
    // A screen-filling plane PlaneDistance in front of the camera (as an overlay when no camera is set).
    ScreenCamera,
    // A rectangle in the 3D world.
    WorldSpace,
};

// The root of a UI tree. A canvas with no canvas above it is a root: it is sized to the screen (overlay and camera
// modes) and scaled by its CanvasScaler. A nested canvas draws inside its root's order unless OwnSorting, which
// sorts it among the roots by its own layer and order. Disabled: nothing below draws or takes raycasts.
class Canvas : public UiComponent
{
  public:
    CanvasRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(CanvasRenderMode mode) { _renderMode = mode; }
    IUiCamera* Camera() const { return _camera.Get(); }
    void SetCamera(IUiCamera* camera) { _camera = camera; }
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance) { _planeDistance = distance; }

    bool OwnSorting() const { return _ownSorting; }
    void SetOwnSorting(bool own) { _ownSorting = own; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Sorting layers are ordered by this value (0 = default layer).
    int SortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(int layer) { _sortingLayer = layer; }
    // World-space canvases: the pixel density text is rasterised at, per world unit.
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    void SetPixelsPerUnit(float value) { _pixelsPerUnit = value; }

    // No canvas on any ancestor.
    bool IsRoot() const;
    Canvas& RootCanvas() const;
    // The canvas whose order this one draws in: itself when root or OwnSorting, else its parent canvas's.
    Canvas& SortingCanvas() const;
    // Of the root (1 without a scaler).
    float ScaleFactor() const;
    // This and every canvas above enabled.
    bool IsEffectivelyEnabled() const;
    // The render mode and camera of the root.
    CanvasRenderMode EffectiveRenderMode() const;

    // Lays out every canvas now (placement, layout groups, size notifications), as the frame's canvas update does.
    static void UpdateAllNow();
    // Places a root canvas over the screen (overlay and camera modes).
    void PlaceRoot();

    static const Core::FieldList& Fields();

    // Canvases that have come alive in a scene and are not destroyed yet; with none, the frame's canvas passes
    // have nothing to find and skip walking the scene.
    static int LiveCount();

    ~Canvas() override;

  protected:
    void OnCreate() override;
    void OnEnable() override;

  private:
    bool _counted = false;
    CanvasRenderMode _renderMode = CanvasRenderMode::ScreenOverlay;
    World::Ref<IUiCamera> _camera;
    float _planeDistance = 100.0f;
    bool _ownSorting = false;
    int _sortingOrder = 0;
    int _sortingLayer = 0;
    float _pixelsPerUnit = 100.0f;
};

} // namespace Engine::UI
