#pragma once

#include "platform/math/Color32.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::UI
{

class UiTexture;

// One corner of a UI quad. Screen-space positions are pixels from the bottom-left of the drawable area (z unused);
// world-space ones are world coordinates for the 3D camera.
struct UiVertex
{
    Math::Vector3 position;
    Math::Vector2 uv;
    Math::Color32 color;
};

enum class UiDrawSpace
{
    Screen,
    World,
};

// A run of triangles sharing a texture, a clip rectangle and a space; the backend draws commands in order with
// alpha blending (straight alpha: src * a + dst * (1 - a)), no depth test for screen space.
struct UiDrawCommand
{
    // Null draws with a white texture. Alpha8 textures are coverage: white with that alpha.
    const UiTexture* texture = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // Scissor in screen pixels from the bottom-left (screen space only).
    bool clipEnabled = false;
    Math::Rect clipRect;
    UiDrawSpace space = UiDrawSpace::Screen;
};

// Renderer-independent list of batched quads, in draw order: what the UI draws this frame.
class UiDrawList
{
  public:
    void Clear();
    bool Empty() const { return _commands.empty(); }

    // Corners in order bottom-left, top-left, top-right, bottom-right. Merges into the previous command when the
    // texture, clip and space are the same.
    void AddQuad(const UiVertex (&corners)[4], const UiTexture* texture, bool clipEnabled = false,
                 const Math::Rect& clipRect = {}, UiDrawSpace space = UiDrawSpace::Screen);
    // Appends another list (its commands keep their order).
    void Append(const UiDrawList& other);

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    // Six indices per quad (two triangles: 0-1-2, 2-3-0).
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    const std::vector<UiDrawCommand>& Commands() const { return _commands; }
    std::size_t QuadCount() const { return _vertices.size() / 4; }

  private:
    std::vector<UiVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<UiDrawCommand> _commands;
};

} // namespace Engine::UI
