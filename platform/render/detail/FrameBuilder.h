#pragma once

#include "platform/render/DrawSink.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/TextureArrays.h"
#include "platform/ui/UiDrawList.h"

#include "platform/math/Bounds.h"
#include "platform/math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::UI
{
class RichTextLabel;
}

namespace Engine::Render
{
class Shader;
}
namespace Engine::World
{
class Transform;
}

namespace Engine::Render::detail
{

// Turns the live cameras, renderers, decals and draw sources into a RenderFrame: batches of instances that share
// mesh, shading and texture array, opaque first, decals next, blended draws back to front (merging neighbours
// that share state), then the UI.
class FrameBuilder final : public DrawSink
{
  public:
    explicit FrameBuilder(TextureArrays& textures);

    // Clears `frame` and fills in every camera's pass.
    void BuildScene(RenderFrame& frame);
    // Appends commands [first, end) of the UI list as UI batches (screen pixels, or world space through the main
    // camera).
    void AppendUi(RenderFrame& frame, const UI::UiDrawList& list, std::size_t first, std::size_t end);

    const Render::Camera& Camera() const override { return *_camera; }
    void AddMesh(const Mesh& mesh, int subMesh, const Material& material, const MaterialPropertyBlock* block,
                 const Math::Matrix4x4& model, const DrawSortInfo& sort) override;
    void AddQuads(const Material& material, const UI::UiTexture* texture, const WorldQuadVertex* corners,
                  std::size_t quadCount, const DrawSortInfo& sort) override;

  private:
    struct Key
    {
        BatchGeometry geometry = BatchGeometry::Mesh;
        BatchPass pass = BatchPass::Opaque;
        const Mesh* mesh = nullptr;
        int subMesh = 0;
        int textureArray = -1;
        int coverageArray = -1;
        bool lit = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const;
    };
    struct Group
    {
        Key key;
        std::vector<DrawInstance> instances;
        // The nearest instance's depth: opaque groups draw front to back so hidden pixels are not shaded.
        float nearest = 0.0f;
    };
    struct Blended
    {
        Key key;
        int sortingLayer;
        int sortingOrder;
        float depth;
        std::uint32_t sequence;
        DrawInstance instance;
        std::uint32_t firstVertex;
        std::uint32_t quadCount;
    };

    // A world label's quads, kept from frame to frame while nothing they depend on changes.
    struct CachedText
    {
        struct Run
        {
            const UI::UiTexture* texture = nullptr;
            std::vector<WorldQuadVertex> corners;
        };
        std::shared_ptr<const void> life;
        bool spaceKnown = false;
        bool worldSpace = false;
        const World::Transform* parent = nullptr;
        Math::Matrix4x4 spaceMatrix;
        std::uint64_t serial = 0;
        Math::Matrix4x4 matrix;
        Math::Color tint;
        Math::Color colour;
        std::vector<Run> runs;
        std::uint64_t seen = 0;
    };

    void BuildCamera(const Render::Camera& camera);
    bool IsWorldSpaceCached(UI::RichTextLabel& label);
    void SweepTextCache();
    // The camera's view volume, for skipping what it cannot see.
    void ComputeFrustum();
    bool InFrustum(const Math::Vector3& center, float radius) const;
    bool InFrustum(const Math::Bounds& bounds) const;
    static float LabelRadius(const UI::RichTextLabel& label);
    void SubmitDecals();
    void SubmitWorldText();
    void FinishCamera();
    void EmitGroups(BatchPass pass);
    void EmitBlended();
    void AddToGroup(const Key& key, const DrawInstance& instance);
    // A blended unlit quad mesh drawn as frame quads, so it batches with text and particles between it; false
    // when it faces away (culled as the mesh would be) or cannot be drawn that way.
    bool AddQuadMesh(const Mesh& mesh, const DrawInstance& instance, const Key& key, const DrawSortInfo& sort);
    float DepthOf(const Math::Vector3& world) const;

    TextureArrays& _textures;
    RenderFrame* _frame = nullptr;
    CameraPass* _pass = nullptr;
    const Render::Camera* _camera = nullptr;
    Math::Matrix4x4 _view;
    std::vector<Group> _groups;
    std::size_t _groupCount = 0;
    std::unordered_map<Key, std::size_t, KeyHash> _groupIndex;
    std::vector<std::size_t> _groupOrder;
    std::vector<Blended> _blended;
    std::uint32_t _sequence = 0;
    // World-space labels of this frame (found once, drawn by every camera) and a scratch list for their quads.
    std::vector<UI::RichTextLabel*> _labels;
    UI::UiDrawList _labelQuads;
    std::vector<WorldQuadVertex> _corners;
    std::unordered_map<const UI::RichTextLabel*, CachedText> _textCache;
    std::uint64_t _textFrame = 1;
    // Planes as (normal, distance), inside where dot(normal, p) + distance >= 0.
    Math::Vector4 _planes[6];
};

} // namespace Engine::Render::detail
