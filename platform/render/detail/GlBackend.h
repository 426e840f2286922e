#pragma once

#include "platform/render/IRenderBackend.h"
#include "platform/render/TextureArrays.h"
#include "platform/render/detail/GlApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::Assets::detail
{
struct AssetLife;
}

namespace Engine::Render
{
class Mesh;
struct DrawBatch;
struct CameraPass;
} // namespace Engine::Render

namespace Engine::Render::detail
{

// Draws frames with OpenGL 3.3 core into the current context's default framebuffer: mesh batches instanced,
// textures in arrays by size and sampling, blended draws back to front, then the UI with scissors. The game's
// viewport is a rectangle of the drawable (letterboxing); the rest is cleared black.
class GlBackend final : public IRenderBackend
{
  public:
    // Needs a current 3.3 core context; null with the reason when the driver lacks something.
    static std::unique_ptr<GlBackend> Create(std::string& error);
    ~GlBackend() override;

    void SetViewport(int x, int y, int width, int height, int drawableWidth, int drawableHeight);

    const char* Name() const override { return "OpenGL"; }
    void Draw(const RenderFrame& frame, const TextureArrays& textures, std::size_t uiBatchEnd) override;
    void DrawUi(const RenderFrame& frame, const TextureArrays& textures, std::size_t first, std::size_t end) override;
    bool Capture(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) override;

    const std::string& RendererName() const { return _rendererName; }

  private:
    GlBackend() = default;

    struct Program
    {
        GLuint id = 0;
        GLint viewProjection = -1;
        GLint texture = -1;
        GLint coverage = -1;
        GLint lit = -1;
        GLint lightDirection = -1;
        GLint lightColor = -1;
        GLint ambient = -1;
    };
    struct GpuMesh
    {
        std::shared_ptr<const Assets::detail::AssetLife> life;
        std::uint64_t version = 0;
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        std::vector<std::uint32_t> subMeshFirst;
        std::vector<std::uint32_t> subMeshCount;
        // Every triangle has one normal: lit per vertex without a visible difference.
        bool faceted = true;
    };
    struct GpuLayer
    {
        const void* texture = nullptr;
        std::shared_ptr<const Assets::detail::AssetLife> life;
        std::uint64_t version = 0;
    };
    struct GpuArray
    {
        GLuint id = 0;
        int width = 0;
        int height = 0;
        int capacity = 0;
        bool alpha = false;
        bool mipmaps = false;
        // What each entry of the array last uploaded.
        std::vector<GpuLayer> entries;
    };

    bool Init(std::string& error);
    bool BuildProgram(Program& program, const std::string& vertex, const std::string& fragment, std::string& error);
    void SyncTextures(const TextureArrays& textures);
    GpuMesh* MeshFor(const Mesh& mesh);
    void UploadFrame(const RenderFrame& frame);
    void DrawCamera(const RenderFrame& frame, const CameraPass& pass);
    void DrawMeshBatch(const DrawBatch& batch, const Program& program, GpuMesh* gpu);
    void DrawQuadBatch(const DrawBatch& batch);
    void DrawUiRange(const RenderFrame& frame, std::size_t first, std::size_t end);
    void UploadEntry(const TextureArrays::Array& source, const TextureArrays::Entry& entry, const GpuArray& gpu);
    void BindArrays(const DrawBatch& batch);
    void ApplyPassState(const DrawBatch& batch);
    void SweepMeshes();

    GlApi _gl;
    std::string _rendererName;
    // Meshes lit per vertex (or unlit), curved lit meshes lit per pixel, and frame quads.
    Program _meshProgram;
    Program _pixelLitProgram;
    Program _quadProgram;
    GLuint _instanceBuffer = 0;
    GLuint _quadVao = 0;
    GLuint _quadVertices = 0;
    GLuint _quadIndices = 0;
    std::size_t _instanceCapacity = 0;
    std::size_t _quadVertexCapacity = 0;
    std::size_t _quadIndexCapacity = 0;
    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    std::vector<GpuArray> _arrays;
    // Scratch for pictures with their edge copies around them.
    std::vector<std::uint8_t> _padded;
    int _viewportX = 0;
    int _viewportY = 0;
    int _viewportWidth = 1;
    int _viewportHeight = 1;
    int _drawableWidth = 1;
    int _drawableHeight = 1;
    int _frameWidth = 1;
    int _frameHeight = 1;
    std::uint64_t _frames = 0;
};

} // namespace Engine::Render::detail
