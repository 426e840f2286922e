#pragma once

#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <cstdint>
#include <vector>

namespace Engine::Render
{

class Camera;
class Mesh;

enum class BatchGeometry
{
    // One sub-mesh drawn once per instance.
    Mesh,
    // A range of the frame's quad vertices (text, particles, the UI).
    Quads,
};

enum class BatchPass
{
    Opaque,
    Decal,
    Transparent,
    Ui,
};

// Per-instance values of a mesh batch.
struct DrawInstance
{
    Math::Matrix4x4 model;
    Math::Color color;
    // rgb added after lighting; a unused.
    Math::Color emission;
    // UV scale (x, y) and offset (z, w).
    Math::Vector4 uvTransform{1, 1, 0, 0};
    // Layer of the batch's texture array holding this instance's texture (below zero: of its coverage array).
    float layer = 0.0f;
};

struct QuadVertex
{
    Math::Vector3 position;
    Math::Vector2 uv;
    Math::Color32 color;
    float layer = 0.0f;
};

// One draw call: geometry, a texture array, and the fixed-function state of its pass.
struct DrawBatch
{
    BatchGeometry geometry = BatchGeometry::Mesh;
    BatchPass pass = BatchPass::Opaque;
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    // Indices into the frame's texture arrays (see Render::TextureArrays()): the colour textures' array and the
    // coverage (glyph) textures' array, -1 when the batch samples none of that kind. A vertex or instance layer
    // below zero reads layer -(layer + 1) of the coverage array as white with that alpha.
    int textureArray = -1;
    int coverageArray = -1;
    bool lit = false;
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // UI scissor in screen pixels.
    bool clipEnabled = false;
    Math::Rect clipRect;
    // UI drawn in world space through the main camera.
    bool worldSpace = false;
};

struct SceneLighting
{
    bool hasLight = false;
    // The direction light travels (the light's forward).
    Math::Vector3 direction{0, 0, 1};
    // Colour times intensity.
    Math::Color color = Math::Color::Black();
    Math::Color ambient = Math::Color::Black();
};

struct CameraPass
{
    const Camera* camera = nullptr;
    Math::Matrix4x4 view;
    Math::Matrix4x4 projection;
    bool clearColor = true;
    bool clearDepth = true;
    Math::Color background;
    SceneLighting lighting;
    // Opaque, then decals, then transparent back to front.
    std::vector<DrawBatch> batches;
};

// Everything one frame draws, built by the same code with or without a GPU: the null backend stops here, the
// OpenGL backend walks it.
struct RenderFrame
{
    int width = 0;
    int height = 0;
    std::vector<CameraPass> cameras;
    std::vector<DrawInstance> instances;
    std::vector<QuadVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Screen-space UI in pixels from the bottom-left, in draw order, then the immediate-mode overlay.
    std::vector<DrawBatch> uiBatches;
    // For UI batches in world space: the main camera's matrices.
    bool hasUiCamera = false;
    Math::Matrix4x4 uiCameraView;
    Math::Matrix4x4 uiCameraProjection;

    void Clear();
    int DrawCalls() const;
};

} // namespace Engine::Render
