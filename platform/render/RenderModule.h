#pragma once

namespace Engine::Render
{

// Start-up of the render module; every app (and the test host) calls Install once. Idempotent.
class RenderModule
{
  public:
    // Component types by name and the PNG/JPEG loader for Resources.
    static void RegisterTypes();
    // Frame hooks in FramePhase::Render (order -10: cameras and canvases; +10: overlay and screenshots). Re-adds
    // them when a test host removed them.
    static void Install();
    // Forgets live components, draw sources, texture places, pending screenshots, the backend (back to null),
    // the ambient colour and the screen size (back to 1080 x 1920).
    static void ResetForTests();
};

} // namespace Engine::Render
