/*
 * Turns the live scene and the interface's draw list into the flat vertex, index, instance and
 * batch arrays of a RenderFrame. BuildScene runs one camera at a time: visible renderers, decals,
 * labels and other sources submit their draws, opaque and decal instances gather in groups by key,
 * and blended draws gather in one list. FinishCamera then emits both as batches. Each draw's
 * texture goes through PlaceTexture, and the array it lands in decides which draws can share a
 * batch. AppendUi works apart from the cameras and must follow BuildScene, which clears the frame.
 */
#include "platform/render/detail/FrameBuilder.h"

#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/math/Scalar.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/DrawSources.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/detail/DrawRegistry.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace Engine::Render::detail
{

namespace
{

// What a material (and a renderer's block) asks for, reduced to what the batches carry.
struct Surface
{
    // Null stands for plain white once it reaches the texture arrays.
    const UI::UiTexture* texture = nullptr;
    Math::Color color = Math::Color::White();
    Math::Color emission = Math::Color::Black();
    // Scale in x and y, offset in z and w, the same layout as a slot's uv transform.
    Math::Vector4 uvTransform{1, 1, 0, 0};
};

int EmissionId()
{
    static const int id = Shader::IdOf("_EmissionColor");
    return id;
}

// Matches by slot rather than by id, so a block may set the main texture through another property
// of the same slot; the first such property in the shader's order wins. `found` is separate from
// the result because a block may hold a null texture, which still overrides the material's.
const Texture* BlockMainTexture(const Shader& shader, const MaterialPropertyBlock& block, bool& found)
{
    const int slot = shader.SlotOf(shader.MainTextureId());
    for (const ShaderProperty& p : shader.Properties())
        if (p.slotId == slot && block.HasTexture(p.id))
        {
            found = true;
            return block.GetTexture(p.id);
        }
    found = false;
    return nullptr;
}

// Block values win over the material's, property by property. A shader without a main colour
// leaves the colour white, and emission stays black unless the shader is lit and declares it.
Surface Resolve(const Material& material, const MaterialPropertyBlock* block)
{
    const Shader& shader = material.Shader();
    Surface s;
    bool blockTexture = false;
    if (block != nullptr && shader.MainTextureId() != 0)
        s.texture = BlockMainTexture(shader, *block, blockTexture);
    if (!blockTexture)
        s.texture = material.MainTexture();
    const int colorId = shader.MainColorId();
    if (colorId != 0)
        s.color = block != nullptr && block->HasColor(colorId) ? block->GetColor(colorId) : material.Color();
    if (shader.Shading() == ShadingModel::Lit && shader.HasProperty(EmissionId()))
        s.emission = block != nullptr && block->HasColor(EmissionId()) ? block->GetColor(EmissionId())
                                                                       : material.GetColor(EmissionId());
    // The zero check below covers block and material values alike and keeps the offset: {0, 0,
    // 0.5, 0} becomes {1, 1, 0.5, 0}.
    const int st = shader.MainTextureTransformId();
    if (st != 0)
    {
        if (block != nullptr && block->HasVector(st))
            s.uvTransform = block->GetVector(st);
        else
            s.uvTransform = material.GetVector(st);
        // A material that never set it reads zeros: draw the texture once.
        if (s.uvTransform.x == 0.0f && s.uvTransform.y == 0.0f)
            s.uvTransform = {1, 1, s.uvTransform.z, s.uvTransform.w};
    }
    return s;
}

// A queue with no case of its own is drawn as opaque.
BatchPass PassOf(const Shader& shader)
{
    switch (shader.Queue())
    {
    case ShaderQueue::Decal:
        return BatchPass::Decal;
    case ShaderQueue::Transparent:
        return BatchPass::Transparent;
    case ShaderQueue::Opaque:
    default:
        return BatchPass::Opaque;
    }
}

const std::shared_ptr<Material>& DefaultTextMaterial()
{
    static const std::shared_ptr<Material> material = Material::Create(Shader::Text(), "Default-Text");
    return material;
}

// The world scale's size on each axis, read from the cached world matrix (cheaper than the lossy scale).
Math::Vector3 ScaleOf(const Math::Matrix4x4& m)
{
    // The lengths of the matrix's first three columns. The sign is lost: an axis mirrored with
    // scale -2 reads as 2.
    auto length = [&m](int c) { return std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)); };
    return {length(0), length(1), length(2)};
}

bool Culled(const Render::Camera& camera, const World::Component& c)
{
    return !camera.CullingMask().Contains(c.Object().Layer());
}

Math::Color32 ToColor32(const Math::Color& c)
{
    return Math::Color32(c);
}

// Where a draw's texture is, as the batches and shaders read it.
struct Placed
{
    // The sign tells the kind of texture: colour layers are stored as they are, coverage layers as
    // -layer - 1. Layer 3 is 3 for colour and -4 for coverage, and the extra one keeps coverage
    // layer 0 (stored as -1) apart from colour layer 0.
    float layer = 0.0f;
    // An index into the texture arrays, or -1 for a kind the draw does not sample. PlaceTexture
    // sets exactly one of the two, and Compatible and the merging of batches rely on -1 meaning
    // "no demand".
    int colourArray = -1;
    int coverageArray = -1;
    Math::Vector4 uv{1, 1, 0, 0};
};

enum class Usage
{
    // Blended 3D draws, sorted back to front: small textures share padded layers so neighbours merge.
    Scene,
    // Opaque and decal draws: grouped by state whatever their order, and a software rasteriser samples a texture
    // in an array of its own size faster than one tiled or padded into a larger layer.
    SceneOwnArray,
    // Drawing that stays inside the uv square, and so may share an atlas page.
    Interface,
    // Interface drawing that reaches outside the texture's uv square: no atlas page.
    InterfaceOwnArray,
};

// Resolving may place the texture and add an array, so the array's format is looked up only after
// the slot is known. Alpha8 textures count as coverage, all other formats as colour.
Placed PlaceTexture(TextureArrays& textures, const UI::UiTexture* texture, Usage usage)
{
    Placed placed;
    const TextureArrays::Slot slot = usage == Usage::Interface       ? textures.ResolveUi(texture)
                                     : usage == Usage::SceneOwnArray ? textures.ResolveOwn(texture)
                                                                     : textures.Resolve(texture);
    placed.uv = slot.uv;
    if (textures.Arrays()[static_cast<std::size_t>(slot.array)].key.format == UI::UiTextureFormat::Alpha8)
    {
        placed.coverageArray = slot.array;
        placed.layer = -static_cast<float>(slot.layer) - 1.0f;
    }
    else
    {
        placed.colourArray = slot.array;
        placed.layer = static_cast<float>(slot.layer);
    }
    return placed;
}

Math::Vector2 MapUv(const Math::Vector4& place, const Math::Vector2& uv)
{
    return {uv.x * place.x + place.z, uv.y * place.y + place.w};
}

// A material's uv transform followed by the texture's place in its layer.
Math::Vector4 Compose(const Math::Vector4& transform, const Math::Vector4& place)
{
    // Gives one transform equal to applying `transform` first and `place` second. With {2, 2, 0.5,
    // 0} and {0.5, 0.5, 0.25, 0} the result is {1, 1, 0.5, 0}: u = 0.25 goes to 1 and then to
    // 0.75, and in one step also to 0.75.
    return {transform.x * place.x, transform.y * place.y, transform.z * place.x + place.z,
            transform.w * place.y + place.w};
}

// Whether a batch that samples these arrays can also take a draw that samples those.
bool Compatible(int colour, int coverage, int otherColour, int otherCoverage)
{
    // A negative index on either side agrees with anything. A batch with colour array 3 and no
    // coverage array takes a draw with coverage array 5, but not one with colour array 4.
    return (colour < 0 || otherColour < 0 || colour == otherColour) &&
           (coverage < 0 || otherCoverage < 0 || coverage == otherCoverage);
}

bool InUnitRange(float c, float tolerance = 0.0f)
{
    return c >= -tolerance && c <= 1.0f + tolerance;
}

// Far below a texel of an atlas page.
constexpr float kUvTolerance = 1e-4f;

} // namespace

// The coverage array is not mixed in. Keys that differ only there share a hash, which costs a
// collision but is still valid; what must hold is that equal keys hash alike.
std::size_t FrameBuilder::KeyHash::operator()(const Key& k) const
{
    std::size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + static_cast<std::size_t>(k.subMesh);
    h = h * 31 + static_cast<std::size_t>(k.textureArray);
    h = h * 31 + static_cast<std::size_t>(k.pass);
    h = h * 31 + static_cast<std::size_t>(k.geometry);
    h = h * 2 + (k.lit ? 1 : 0);
    return h;
}

FrameBuilder::FrameBuilder(TextureArrays& textures) : _textures(textures) {}

// The steps depend on their order: the label pass stamps the cache entries still in use, the sweep
// drops the unstamped ones, and only then do the cameras read the cache.
void FrameBuilder::BuildScene(RenderFrame& frame)
{
    frame.Clear();
    frame.width = World::Screen::Width();
    frame.height = World::Screen::Height();
    _frame = &frame;
    // Without a main camera the frame has no view for world-space interface commands, and AppendUi
    // leaves them out.
    if (const Render::Camera* main = Camera::Main())
    {
        frame.hasUiCamera = true;
        frame.uiCameraView = main->WorldToCameraMatrix();
        frame.uiCameraProjection = main->ProjectionMatrix();
    }
    _labels.clear();
    // IsWorldSpaceCached comes last in the condition because it also stamps the label's cache
    // entry. A disabled or dying label never reaches it, so the sweep drops its entry.
    for (UI::RichTextLabel* label : UI::RichTextLabel::Enabled())
        if (label->IsActiveAndEnabled() && !label->IsPendingDestroy() && IsWorldSpaceCached(*label))
            _labels.push_back(label);
    SweepTextCache();
    for (const Render::Camera* camera : Camera::AllEnabled())
        BuildCamera(*camera);
    // With no pass set, AddMesh and AddQuads return at once, so a submission outside a camera's
    // turn adds nothing.
    _camera = nullptr;
    _pass = nullptr;
}

// Collects and emits everything for one camera. The view, the pass and the frustum must be set
// before the first submission, since culling, depths and groups all read them.
void FrameBuilder::BuildCamera(const Render::Camera& camera)
{
    _frame->cameras.emplace_back();
    _pass = &_frame->cameras.back();
    _camera = &camera;
    _view = camera.WorldToCameraMatrix();
    _pass->camera = &camera;
    _pass->view = _view;
    _pass->projection = camera.ProjectionMatrix();
    _pass->clearColor = camera.ClearFlags() == CameraClearFlags::SolidColor;
    // SolidColor clears both colour and depth, Nothing clears neither, and other flags clear depth
    // alone.
    _pass->clearDepth = camera.ClearFlags() != CameraClearFlags::Nothing;
    _pass->background = camera.ClearColor();
    if (const Light* light = Light::Main())
    {
        _pass->lighting.hasLight = true;
        _pass->lighting.direction = light->Transform().Forward();
        _pass->lighting.color = light->Color() * light->Intensity();
        // The intensity is meant for the light's colour only, so alpha is put back to one after
        // the product.
        _pass->lighting.color.a = 1.0f;
    }
    _pass->lighting.ambient = RenderSettings::AmbientColor();

    // Only the count is reset. The group slots stay, so their instance lists keep their memory for
    // the next camera; slots at or past _groupCount hold stale data and must not be read.
    _groupCount = 0;
    _groupIndex.clear();
    _blended.clear();
    // Numbers the blended draws in order of submission, to settle ties in the sort.
    _sequence = 0;

    ComputeFrustum();
    // A renderer may enable or disable others while submitting; walk a snapshot. What lies outside the camera's
    // view is skipped (tall boards keep most shelves off screen).
    const std::vector<Renderer*> renderers = DrawRegistry::Get().renderers;
    for (const Renderer* renderer : renderers)
        if (renderer->IsActiveAndEnabled() && !Culled(camera, *renderer) && InFrustum(renderer->Bounds()))
            renderer->Submit(*this);
    SubmitDecals();
    SubmitWorldText();
    DrawSources::ForEach([this](const std::function<void(DrawSink&)>& source) { source(*this); });
    FinishCamera();
}

void FrameBuilder::SubmitDecals()
{
    const std::vector<DecalProjector*> decals = DrawRegistry::Get().decals;
    for (const DecalProjector* decal : decals)
    {
        const Material* material = decal->Material().get();
        if (material == nullptr || !decal->IsActiveAndEnabled() || Culled(*_camera, *decal))
            continue;
        const Math::Vector3 size = decal->Size();
        const Math::Vector3 scale = ScaleOf(decal->Transform().LocalToWorldMatrix());
        // Half the diagonal of the scaled rectangle, the smallest sphere around a flat decal
        // centred on its transform. A decal of 3 by 4 at scale 1 gets 2.5.
        const float radius =
            0.5f * std::sqrt(size.x * size.x * scale.x * scale.x + size.y * size.y * scale.y * scale.y);
        if (!InFrustum(decal->Transform().Position(), radius))
            continue;
        const Surface s = Resolve(*material, nullptr);
        const Placed placed = PlaceTexture(_textures, s.texture, Usage::SceneOwnArray);
        DrawInstance instance;
        // The shared quad is stretched to the decal's size by the instance matrix, so decals of
        // any size use one mesh and can fall into one group.
        instance.model = decal->Transform().LocalToWorldMatrix() * Math::Matrix4x4::Scale({size.x, size.y, 1.0f});
        instance.color = s.color;
        instance.uvTransform = Compose(s.uvTransform, placed.uv);
        instance.layer = placed.layer;
        Key key;
        key.pass = BatchPass::Decal;
        key.mesh = Mesh::Quad().get();
        key.textureArray = placed.colourArray;
        key.coverageArray = placed.coverageArray;
        AddToGroup(key, instance);
    }
}

// Stamps the entry even when the label lies under a canvas, so that the negative answer is kept
// for the next frame too.
bool FrameBuilder::IsWorldSpaceCached(UI::RichTextLabel& label)
{
    // Whether a canvas lies above is asked again only when the label moved or changed parents; both come with
    // every re-parenting, and the walk up the hierarchy is most of a world label's cost.
    CachedText& cached = _textCache[&label];
    const World::Transform* parent = label.Transform().Parent();
    const Math::Matrix4x4& toWorld = label.Transform().LocalToWorldMatrix();
    if (!cached.spaceKnown || cached.parent != parent || !(cached.spaceMatrix == toWorld))
    {
        cached.life = label.PinForAsync();
        cached.parent = parent;
        cached.spaceMatrix = toWorld;
        cached.worldSpace = label.IsWorldSpace();
        cached.spaceKnown = true;
        // Quads built for the old place are dropped along with the old answer.
        cached.serial = 0;
        cached.runs.clear();
    }
    cached.seen = _textFrame;
    return cached.worldSpace;
}

void FrameBuilder::SweepTextCache()
{
    // Labels that went away (or were not drawn this frame) drop their quads.
    for (auto it = _textCache.begin(); it != _textCache.end();)
    {
        if (it->second.seen != _textFrame)
            it = _textCache.erase(it);
        else
            ++it;
    }
    // The counter moves on after the sweep, so this frame's stamps are already old when the next
    // frame begins. An entry stamped 7 survives sweep 7, and goes in sweep 8 unless stamped again.
    ++_textFrame;
}

// Runs once per camera, while each label has a single cache entry. A camera whose pixel density
// yields another layout serial rebuilds the label's quads.
void FrameBuilder::SubmitWorldText()
{
    const float screenHeight = static_cast<float>(World::Screen::Height());
    for (UI::RichTextLabel* label : _labels)
    {
        // The list was gathered before any camera ran, and submitting code may have destroyed a
        // label since.
        if (!label->IsAlive() || Culled(*_camera, *label))
            continue;
        const World::Transform& t = label->Transform();
        const Math::Vector3 position = t.Position();
        if (!InFrustum(position, LabelRadius(*label)))
            continue;
        // Screen pixels per local unit at the label's distance pick the glyph atlas size.
        float visibleHeight = 2.0f * _camera->OrthographicSize();
        if (!_camera->Orthographic())
        {
            // The near plane is the least depth used: a label whose centre lies at or behind the
            // camera would otherwise give a zero or negative height.
            const float depth = std::max(DepthOf(position), _camera->NearClip());
            visibleHeight = 2.0f * depth * std::tan(_camera->FieldOfView() * Math::Deg2Rad * 0.5f);
        }
        const Math::Vector3 scale = ScaleOf(t.LocalToWorldMatrix());
        const float unitScale = std::max(std::abs(scale.y), 1e-6f);
        // With an orthographic size of 5 the view is 10 units high, so a screen of 1080 pixels
        // gives 108 pixels per unit, and a label scaled by 0.5 gets 54.
        const float pixelsPerUnit = visibleHeight > 0.0f ? screenHeight / visibleHeight * unitScale : 1.0f;
        const auto* material = dynamic_cast<const Material*>(label->FontMaterial());
        const Material& mat = material != nullptr ? *material : *DefaultTextMaterial();
        DrawSortInfo sort;
        sort.center = position;
        CachedText& cached = _textCache[label];
        // The quads are kept until the text's layout, its place or its tint changes.
        const std::uint64_t serial = label->LayoutSerialFor(pixelsPerUnit);
        Math::Color tint = label->Tint();
        // The groups' alpha is folded into the tint, so fading a group changes the cached tint and
        // rebuilds the quads.
        tint.a *= UI::UiGroup::CombinedAlpha(label->Object());
        const Math::Color colour = label->Color();
        if (cached.serial != serial || !(cached.matrix == t.LocalToWorldMatrix()) || !(cached.tint == tint) ||
            !(cached.colour == colour))
        {
            cached.serial = serial;
            cached.matrix = t.LocalToWorldMatrix();
            cached.tint = tint;
            cached.colour = colour;
            cached.runs.clear();
            _labelQuads.Clear();
            label->BuildWorldQuads(_labelQuads, pixelsPerUnit);
            const auto& vertices = _labelQuads.Vertices();
            for (const UI::UiDrawCommand& command : _labelQuads.Commands())
            {
                // AddQuad writes four fresh vertices per quad, so a command's quads are a contiguous vertex run.
                if (command.indexCount == 0)
                    continue;
                // The first index of a command names its first vertex; six indices make a quad of
                // four vertices. A command with 18 indices covers 3 quads and 12 vertices, and one
                // that would run past the vertex list is left out.
                const std::uint32_t firstVertex = _labelQuads.Indices()[command.firstIndex];
                const std::size_t quadCount = command.indexCount / 6;
                if (firstVertex + quadCount * 4 > vertices.size())
                    continue;
                CachedText::Run run;
                // White is filled in here because AddQuads takes a null texture as a request for
                // the material's own.
                run.texture = command.texture != nullptr ? command.texture : Texture::White().get();
                for (std::size_t i = 0; i < quadCount * 4; ++i)
                {
                    const UI::UiVertex& v = vertices[firstVertex + i];
                    run.corners.push_back({v.position, v.uv, v.color.ToColor()});
                }
                cached.runs.push_back(std::move(run));
            }
        }
        // The material's colour and the texture's place are applied on every submission, not
        // cached, so a change to either needs no rebuild.
        for (const CachedText::Run& run : cached.runs)
            AddQuads(mat, run.texture, run.corners.data(), run.corners.size() / 4, sort);
    }
}

// A point is in view when -w <= x, y, z <= w in clip space. Each of these six inequalities is a
// sum or difference of the matrix's last row and another, which gives a world-space plane whose
// inside is positive.
void FrameBuilder::ComputeFrustum()
{
    const Math::Matrix4x4 clip = _pass->projection * _view;
    const Math::Vector4 r0 = clip.GetRow(0);
    const Math::Vector4 r1 = clip.GetRow(1);
    const Math::Vector4 r2 = clip.GetRow(2);
    const Math::Vector4 r3 = clip.GetRow(3);
    const Math::Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Math::Vector4& p = planes[i];
        // Unit normals make the plane values distances in world units, which the radius and reach
        // tests compare with. A plane without a direction becomes (0, 0, 0, 1), whose distance is
        // 1 everywhere, so it rejects nothing.
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        _planes[i] = length > 0.0f ? Math::Vector4(p.x / length, p.y / length, p.z / length, p.w / length)
                                   : Math::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// Rejects only a sphere wholly behind one plane. One that lies outside near a corner of the view
// may still pass, which costs a needless draw but never hides a visible one.
bool FrameBuilder::InFrustum(const Math::Vector3& center, float radius) const
{
    for (const Math::Vector4& p : _planes)
        if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < -radius)
            return false;
    return true;
}

bool FrameBuilder::InFrustum(const Math::Bounds& bounds) const
{
    const Math::Vector3& c = bounds.center;
    const Math::Vector3& e = bounds.extents;
    for (const Math::Vector4& p : _planes)
    {
        // How far the box extends along the plane's normal: normal (0.6, 0, 0.8) and extents (1,
        // 2, 1) give 1.4. The box is out when its centre lies farther behind the plane than that.
        const float reach = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -reach)
            return false;
    }
    return true;
}

// A sphere about the label's position, scaled by the largest axis. A rect of 3 by 4 at scale 1
// gives the full diagonal, 5. Without a rect there is no size to go by, and the scale itself
// serves as the radius.
float FrameBuilder::LabelRadius(const UI::RichTextLabel& label)
{
    const auto* rect = dynamic_cast<const UI::UiRect*>(&label.Transform());
    const Math::Vector3 scale = ScaleOf(label.Transform().LocalToWorldMatrix());
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    if (rect == nullptr)
        return s;
    const Math::Rect r = rect->Rect();
    // The text may overflow its rect: allow twice its size.
    return s * std::sqrt(r.width * r.width + r.height * r.height);
}

void FrameBuilder::AddToGroup(const Key& key, const DrawInstance& instance)
{
    // A new key is mapped to the next free slot, which is then taken from an earlier camera's
    // leftovers or appended. A reused slot must have its key, instances and nearest depth reset
    // before use.
    auto [it, added] = _groupIndex.try_emplace(key, _groupCount);
    if (added)
    {
        if (_groupCount == _groups.size())
            _groups.emplace_back();
        Group& g = _groups[_groupCount++];
        g.key = key;
        g.instances.clear();
        g.nearest = std::numeric_limits<float>::max();
    }
    Group& group = _groups[it->second];
    group.instances.push_back(instance);
    // Depth is taken at the instance's origin, the translation column of its matrix; the group
    // keeps the smallest for sorting.
    const float depth = _view.MultiplyPoint3x4(instance.model.GetColumn(3).XYZ()).z;
    group.nearest = std::min(group.nearest, depth);
}

// Depth along the camera's view axis, growing away from the viewer, not the straight-line distance
// to it.
float FrameBuilder::DepthOf(const Math::Vector3& world) const
{
    return _view.MultiplyPoint3x4(world).z;
}

// Opaque and decal draws join a group at once, since their order is free. Transparent ones wait in
// the blended list to be sorted, as loose quads where AddQuadMesh can turn them into such, else as
// mesh instances.
void FrameBuilder::AddMesh(const Mesh& mesh, int subMesh, const Material& material, const MaterialPropertyBlock* block,
                           const Math::Matrix4x4& model, const DrawSortInfo& sort)
{
    if (_pass == nullptr || mesh.Triangles(subMesh).empty())
        return;
    const Shader& shader = material.Shader();
    const Surface s = Resolve(material, block);
    const BatchPass pass = PassOf(shader);
    const Placed placed =
        PlaceTexture(_textures, s.texture, pass == BatchPass::Transparent ? Usage::Scene : Usage::SceneOwnArray);
    DrawInstance instance;
    instance.model = model;
    instance.color = s.color;
    instance.emission = s.emission;
    instance.uvTransform = Compose(s.uvTransform, placed.uv);
    instance.layer = placed.layer;
    Key key;
    key.pass = pass;
    key.mesh = &mesh;
    key.subMesh = subMesh;
    key.textureArray = placed.colourArray;
    key.coverageArray = placed.coverageArray;
    key.lit = shader.Shading() == ShadingModel::Lit;
    if (key.pass != BatchPass::Transparent)
    {
        AddToGroup(key, instance);
        return;
    }
    if (!key.lit && &mesh == Mesh::Quad().get() && subMesh == 0 && AddQuadMesh(mesh, instance, key, sort))
        return;
    _blended.push_back({key, sort.sortingLayer, sort.sortingOrder, DepthOf(sort.center), _sequence++, instance, 0, 0});
}

// Rewrites the unlit quad mesh as four world-space vertices, which can merge with text and other
// quads where a mesh instance could not. True means the draw is dealt with, even if nothing was
// added; false sends the caller back to instancing.
bool FrameBuilder::AddQuadMesh(const Mesh& mesh, const DrawInstance& instance, const Key& key, const DrawSortInfo& sort)
{
    const auto& positions = mesh.Vertices();
    const auto& uvs = mesh.Uvs();
    const auto& triangles = mesh.Triangles(0);
    // The same corner order EmitBlended writes for each quad. A mesh with another order would come
    // out with the wrong triangles.
    static constexpr std::uint32_t kQuadOrder[6] = {0, 1, 2, 2, 3, 0};
    if (positions.size() != 4 || uvs.size() != 4 || triangles.size() != 6 ||
        !std::equal(triangles.begin(), triangles.end(), kQuadOrder))
        return false;
    // Quad vertices carry a Color32, which cannot hold channels outside 0 to 1; a brighter colour,
    // such as 2.0, stays an instance with its full Color.
    const Math::Color& c = instance.color;
    if (!InUnitRange(c.r) || !InUnitRange(c.g) || !InUnitRange(c.b) || !InUnitRange(c.a))
        return false;
    Math::Vector3 world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = instance.model.MultiplyPoint3x4(positions[static_cast<std::size_t>(i)]);
    // Meshes are wound so that the edge cross product points at the viewer from the front; the mesh pass culls
    // back faces, so a quad seen from behind draws nothing here either.
    const Math::Vector3 normal = Math::Vector3::Cross(world[1] - world[0], world[2] - world[0]);
    // An orthographic camera sees everything along one direction; a perspective one needs the
    // direction from the quad to its position.
    const Math::Vector3 toViewer =
        _camera->Orthographic() ? -_camera->Transform().Forward() : _camera->Transform().Position() - world[0];
    if (Math::Vector3::Dot(normal, toViewer) <= 0.0f)
        return true;
    // Vertices are stored in order of submission and stay where they are. Only the small records
    // in _blended get sorted, and each finds its vertices through this index.
    const auto first = static_cast<std::uint32_t>(_frame->vertices.size());
    const Math::Color32 colour = ToColor32(c);
    for (int i = 0; i < 4; ++i)
    {
        const Math::Vector2& uv = uvs[static_cast<std::size_t>(i)];
        const Math::Vector2 mapped(uv.x * instance.uvTransform.x + instance.uvTransform.z,
                                   uv.y * instance.uvTransform.y + instance.uvTransform.w);
        _frame->vertices.push_back({world[i], mapped, colour, instance.layer});
    }
    Key quads = key;
    quads.geometry = BatchGeometry::Quads;
    quads.mesh = nullptr;
    quads.subMesh = 0;
    _blended.push_back(
        {quads, sort.sortingLayer, sort.sortingOrder, DepthOf(sort.center), _sequence++, DrawInstance{}, first, 1});
    return true;
}

// The material gives the colour, multiplied into each corner, and a texture when the caller passes
// none. `corners` must hold four entries per quad, in the order 0, 1, 2, 3 around it.
void FrameBuilder::AddQuads(const Material& material, const UI::UiTexture* texture, const WorldQuadVertex* corners,
                            std::size_t quadCount, const DrawSortInfo& sort)
{
    if (_pass == nullptr || quadCount == 0 || corners == nullptr)
        return;
    const Surface s = Resolve(material, nullptr);
    const Placed placed = PlaceTexture(_textures, texture != nullptr ? texture : s.texture, Usage::Scene);
    const auto first = static_cast<std::uint32_t>(_frame->vertices.size());
    Key key;
    key.geometry = BatchGeometry::Quads;
    key.pass = BatchPass::Transparent;
    key.textureArray = placed.colourArray;
    key.coverageArray = placed.coverageArray;
    for (std::size_t i = 0; i < quadCount * 4; ++i)
    {
        const WorldQuadVertex& c = corners[i];
        _frame->vertices.push_back({c.position, MapUv(placed.uv, c.uv), ToColor32(c.color * s.color), placed.layer});
    }
    _blended.push_back({key, sort.sortingLayer, sort.sortingOrder, DepthOf(sort.center), _sequence++, DrawInstance{},
                        first, static_cast<std::uint32_t>(quadCount)});
}

// Batches are listed opaque first, then decals, then blended, so decals find the surfaces they lie
// on and blended draws find all that is behind them.
void FrameBuilder::FinishCamera()
{
    EmitGroups(BatchPass::Opaque);
    EmitGroups(BatchPass::Decal);
    EmitBlended();
}

void FrameBuilder::EmitGroups(BatchPass pass)
{
    _groupOrder.clear();
    // Runs to _groupCount, not to the size of _groups, which may still hold slots of an earlier
    // camera.
    for (std::size_t i = 0; i < _groupCount; ++i)
        _groupOrder.push_back(i);
    // Nearest groups come first, so the depth test can reject what they hide. Decals skip the sort
    // and keep the order in which their groups were first used.
    if (pass == BatchPass::Opaque)
        std::stable_sort(_groupOrder.begin(), _groupOrder.end(),
                         [this](std::size_t a, std::size_t b) { return _groups[a].nearest < _groups[b].nearest; });
    for (const std::size_t i : _groupOrder)
    {
        const Group& g = _groups[i];
        if (g.key.pass != pass)
            continue;
        DrawBatch batch;
        batch.geometry = BatchGeometry::Mesh;
        batch.pass = pass;
        batch.mesh = g.key.mesh;
        batch.subMesh = g.key.subMesh;
        batch.textureArray = g.key.textureArray;
        batch.coverageArray = g.key.coverageArray;
        batch.lit = g.key.lit;
        // A batch names a contiguous range of the frame's shared instance list, so the group's
        // instances are appended in one go.
        batch.firstInstance = static_cast<std::uint32_t>(_frame->instances.size());
        batch.instanceCount = static_cast<std::uint32_t>(g.instances.size());
        _frame->instances.insert(_frame->instances.end(), g.instances.begin(), g.instances.end());
        _pass->batches.push_back(batch);
    }
}

// Sorts the blended draws and merges neighbours only, since joining draws that lie apart in the
// list would change what covers what.
void FrameBuilder::EmitBlended()
{
    // Sorting layer, then sorting order, then farthest first. The sequence number is unique within
    // a camera, so no two draws compare equal and the result is the same each time without a
    // stable sort.
    std::sort(_blended.begin(), _blended.end(),
              [](const Blended& a, const Blended& b)
              {
                  if (a.sortingLayer != b.sortingLayer)
                      return a.sortingLayer < b.sortingLayer;
                  if (a.sortingOrder != b.sortingOrder)
                      return a.sortingOrder < b.sortingOrder;
                  if (a.depth != b.depth)
                      return a.depth > b.depth;
                  return a.sequence < b.sequence;
              });
    DrawBatch* open = nullptr;
    Key openKey;
    for (const Blended& item : _blended)
    {
        // Quads only need their textures' arrays to agree: one batch may mix colour and coverage textures.
        const bool joins = open != nullptr && (item.key.geometry == BatchGeometry::Quads
                                                   ? openKey.geometry == BatchGeometry::Quads &&
                                                         Compatible(open->textureArray, open->coverageArray,
                                                                    item.key.textureArray, item.key.coverageArray)
                                                   : item.key == openKey);
        if (joins && item.key.geometry == BatchGeometry::Quads)
        {
            // Since -1 means "none", the larger index is the one in use: colour 3 with no
            // coverage, joined by coverage 5 with no colour, leaves the batch with 3 and 5.
            open->textureArray = std::max(open->textureArray, item.key.textureArray);
            open->coverageArray = std::max(open->coverageArray, item.key.coverageArray);
        }
        if (!joins)
        {
            DrawBatch batch;
            batch.geometry = item.key.geometry;
            batch.pass = BatchPass::Transparent;
            batch.mesh = item.key.mesh;
            batch.subMesh = item.key.subMesh;
            batch.textureArray = item.key.textureArray;
            batch.coverageArray = item.key.coverageArray;
            batch.lit = item.key.lit;
            batch.firstInstance = static_cast<std::uint32_t>(_frame->instances.size());
            batch.firstIndex = static_cast<std::uint32_t>(_frame->indices.size());
            _pass->batches.push_back(batch);
            // Taken again after each push_back, which may move the batches.
            open = &_pass->batches.back();
            // For quads only the geometry is read from this key later; their arrays may have grown
            // since and are read from the open batch.
            openKey = item.key;
        }
        if (item.key.geometry == BatchGeometry::Mesh)
        {
            _frame->instances.push_back(item.instance);
            ++open->instanceCount;
            continue;
        }
        for (std::uint32_t q = 0; q < item.quadCount; ++q)
        {
            // With firstVertex 8, the second quad starts at 12 and writes 12, 13, 14, 14, 15, 12.
            const std::uint32_t base = item.firstVertex + q * 4;
            for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u})
                _frame->indices.push_back(base + i);
        }
        open->indexCount += item.quadCount * 6;
    }
}

// Appends the commands from `first` up to but not including `end`, with `end` cut to the list's
// length. Vertices are copied first, then each command gets its texture placed and its indices
// added to the open batch or a new one.
void FrameBuilder::AppendUi(RenderFrame& frame, const UI::UiDrawList& list, std::size_t first, std::size_t end)
{
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    const auto& commands = list.Commands();
    end = std::min(end, commands.size());
    if (first >= end)
        return;
    // Only the vertices the range uses are copied: the overlay's range comes after the canvases' in one list.
    std::uint32_t lowest = UINT32_MAX;
    std::uint32_t highest = 0;
    for (std::size_t c = first; c < end; ++c)
        for (std::uint32_t i = 0; i < commands[c].indexCount; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(commands[c].firstIndex) + i;
            if (at < indices.size() && indices[at] < vertices.size())
            {
                lowest = std::min(lowest, indices[at]);
                highest = std::max(highest, indices[at]);
            }
        }
    // No command in the range uses a valid vertex, so there is nothing to draw.
    if (lowest == UINT32_MAX)
        return;
    // This may wrap below zero, which is harmless in unsigned arithmetic: with 10 vertices in the
    // frame and lowest 40, base + 42 comes out as 12, where the copy of vertex 42 lies.
    const auto base = static_cast<std::uint32_t>(frame.vertices.size()) - lowest;
    for (std::uint32_t v = lowest; v <= highest; ++v)
        frame.vertices.push_back({vertices[v].position, vertices[v].uv, vertices[v].color, 0.0f});
    DrawBatch* open = nullptr;
    for (std::size_t c = first; c < end; ++c)
    {
        const UI::UiDrawCommand& command = commands[c];
        if (command.indexCount == 0 ||
            static_cast<std::size_t>(command.firstIndex) + command.indexCount > indices.size())
            continue;
        const bool world = command.space == UI::UiDrawSpace::World;
        if (world && !frame.hasUiCamera)
            continue;
        // Atlas pages hold a picture only over its own uv square: a command reaching outside it (a tiled raw
        // image) keeps a layer of its own, where the sampler's clamp gives the edge texels.
        bool insideUnitSquare = true;
        for (std::uint32_t i = 0; i < command.indexCount && insideUnitSquare; ++i)
        {
            const std::uint32_t index = indices[command.firstIndex + i];
            if (index < vertices.size())
                insideUnitSquare =
                    InUnitRange(vertices[index].uv.x, kUvTolerance) && InUnitRange(vertices[index].uv.y, kUvTolerance);
        }
        const Placed placed =
            PlaceTexture(_textures, command.texture, insideUnitSquare ? Usage::Interface : Usage::InterfaceOwnArray);
        const int colourArray = placed.colourArray;
        const int coverageArray = placed.coverageArray;
        const float layer = placed.layer;
        // Only the last batch is tried, which keeps the interface's painting order. Clip rects
        // matter only where clipping is on, so two unclipped commands match whatever their rects
        // hold.
        const bool sameState = open != nullptr && open->worldSpace == world &&
                               Compatible(open->textureArray, open->coverageArray, colourArray, coverageArray) &&
                               open->clipEnabled == command.clipEnabled &&
                               (!command.clipEnabled || open->clipRect == command.clipRect);
        if (!sameState)
        {
            DrawBatch batch;
            batch.geometry = BatchGeometry::Quads;
            batch.pass = BatchPass::Ui;
            batch.firstIndex = static_cast<std::uint32_t>(frame.indices.size());
            batch.clipEnabled = command.clipEnabled;
            batch.clipRect = command.clipRect;
            batch.worldSpace = world;
            frame.uiBatches.push_back(batch);
            open = &frame.uiBatches.back();
        }
        open->textureArray = std::max(open->textureArray, colourArray);
        open->coverageArray = std::max(open->coverageArray, coverageArray);
        for (std::uint32_t i = 0; i < command.indexCount; ++i)
        {
            const std::uint32_t index = indices[command.firstIndex + i];
            if (index >= vertices.size())
                continue;
            // Uv and layer belong to the vertex, so commands with different textures must not
            // share vertices: the later one would overwrite the earlier one's place.
            QuadVertex& v = frame.vertices[base + index];
            // Written from the source each time: a corner shared by two triangles is visited twice.
            v.uv = MapUv(placed.uv, vertices[index].uv);
            v.layer = layer;
            frame.indices.push_back(base + index);
            ++open->indexCount;
        }
    }
}

} // namespace Engine::Render::detail
