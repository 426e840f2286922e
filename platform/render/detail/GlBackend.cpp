/*
 * Draws a RenderFrame with OpenGL: it mirrors meshes and texture arrays on the GPU, streams the
 * frame's instances and quads, then issues one draw call per batch. Create builds the programs and
 * shared buffers, SetViewport stores the target area, and Draw uploads and renders the cameras
 * followed by a range of UI batches. DrawUi adds further UI on top, and Capture reads the result
 * back. Mirrored data is refreshed by comparing an object's address, life record and version. All
 * of it needs the context that was current in Create.
 */
#include "platform/render/detail/GlBackend.h"

#include "platform/assets/Asset.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/TextureArrays.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Engine::Render::detail
{

namespace
{

// The mesh programs share one source: lit per vertex (PIXEL_LIT undefined) wherever that shades exactly as per
// pixel (unlit meshes, and lit ones whose every triangle has one normal: boxes, planes, quads), which spares a
// software rasteriser the normal's interpolation and the lighting per fragment; lit per pixel for curved meshes.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvTransform;
layout(location = 10) in float iLayer;
uniform mat4 uViewProjection;
uniform int uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#ifdef PIXEL_LIT
out vec3 vNormal;
#endif
out vec2 vUv;
out vec4 vColor;
flat out vec3 vEmission;
flat out float vLayer;
void main()
{
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // Normals through the inverse scale: right for any rotation and scale without skew.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 normal = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
#ifdef PIXEL_LIT
    vNormal = normal;
#else
    if (uLit == 1)
    {
        float diffuse = max(dot(normalize(normal), -uLightDirection), 0.0);
        vColor.rgb *= uAmbient + uLightColor * diffuse;
    }
#endif
    vEmission = uLit == 1 ? iEmission.rgb : vec3(0.0);
    vLayer = iLayer;
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// Quad corners arrive already placed in world or screen space, so there is no model matrix and no
// lighting. The emission is written as zero because the shared fragment shader reads it. The layer
// is flat, taken from one corner of each triangle, so a quad's corners need to carry the same
// layer.
const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aLayer;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
flat out vec3 vEmission;
flat out float vLayer;
void main()
{
    vUv = aUv;
    vColor = aColor;
    vEmission = vec3(0.0);
    vLayer = aLayer;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shared by the mesh and quad programs. Layer -1 reads coverage layer 0 and layer -3 reads
// coverage layer 2; the shift by one exists because zero cannot carry a sign. Emission is added
// after the lighting, so it shows at full strength in the dark. Without PIXEL_LIT the incoming
// colour already contains any light.
const char* kFragment = R"(
#ifdef PIXEL_LIT
in vec3 vNormal;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
in vec2 vUv;
in vec4 vColor;
flat in vec3 vEmission;
flat in float vLayer;
uniform sampler2DArray uTexture;
uniform sampler2DArray uCoverage;
out vec4 fragColor;
void main()
{
    // Below zero the layer is one of the coverage (glyph) array's: white with that alpha. The layer is the same
    // across a triangle, so both branches keep their derivatives.
    vec4 texel;
    if (vLayer < 0.0)
        texel = vec4(1.0, 1.0, 1.0, texture(uCoverage, vec3(vUv, -vLayer - 1.0)).r);
    else
        texel = texture(uTexture, vec3(vUv, vLayer));
    vec4 color = vColor * texel;
#ifdef PIXEL_LIT
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    color.rgb = color.rgb * (uAmbient + uLightColor * diffuse);
#endif
    color.rgb += vEmission;
    fragColor = color;
}
)";

// The shaders' common head: the version and the lighting variant.
std::string ShaderSource(const char* body, bool pixelLit)
{
    // GLSL requires the version directive before anything else, so the define goes between it and
    // the body; that is why the bodies carry no version line.
    std::string source = "#version 330 core\n";
    if (pixelLit)
        source += "#define PIXEL_LIT 1\n";
    return source + body;
}

// Whether each triangle's corners share one normal, so lighting per vertex equals lighting per pixel.
bool IsFaceted(const Mesh& mesh)
{
    // One curved triangle in any sub-mesh makes the whole mesh count as curved, since the answer
    // is stored per mesh and not per sub-mesh.
    const auto& normals = mesh.Normals();
    // MeshFor gives such a mesh the same up normal at every vertex, so its triangles are flat
    // shaded by construction.
    if (normals.size() != mesh.Vertices().size())
        return true;
    for (int s = 0; s < mesh.SubMeshCount(); ++s)
    {
        const auto& triangles = mesh.Triangles(s);
        // Stops before an incomplete last triple: with 7 indices the triangles start at 0 and 3,
        // and index 6 is left alone.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Math::Vector3& a = normals[triangles[t]];
            for (std::size_t k = 1; k < 3; ++k)
            {
                const Math::Vector3& b = normals[triangles[t + k]];
                // Compared per component with a small tolerance, so rounding in generated normals
                // does not push a box onto the costlier per-pixel program.
                if (std::abs(a.x - b.x) > 1e-5f || std::abs(a.y - b.y) > 1e-5f || std::abs(a.z - b.z) > 1e-5f)
                    return false;
            }
        }
    }
    return true;
}

// First per-instance attribute slot. It has to match iModel0 in the mesh vertex shader: slots 0 to
// 2 are per vertex, 3 to 6 hold the model matrix, and 7 to 10 the colour, emission, UV transform
// and layer.
constexpr GLuint kInstanceAttribute = 3;

// Maps pixels with the origin at the bottom left to clip space. For a width of 800, x = 0 gives
// -1, x = 400 gives 0 and x = 800 gives 1. A zero width or height would divide by zero.
Math::Matrix4x4 Ortho(float width, float height)
{
    Math::Matrix4x4 m;
    m(0, 0) = 2.0f / width;
    m(1, 1) = 2.0f / height;
    m(2, 2) = -1.0f;
    m(0, 3) = -1.0f;
    m(1, 3) = -1.0f;
    m(3, 3) = 1.0f;
    return m;
}

// A texture that has only its base level must not get a mipmap filter: OpenGL treats it as
// incomplete and it does not sample properly. With mipmaps, Trilinear blends two levels, while the
// other smooth modes take the nearest level.
GLint MinFilter(FilterMode filter, bool mipmaps)
{
    if (filter == FilterMode::Point)
        return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    if (!mipmaps)
        return GL_LINEAR;
    return filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

GLint Wrap(TextureWrapMode wrap)
{
    switch (wrap)
    {
    case TextureWrapMode::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureWrapMode::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureWrapMode::Repeat:
    default:
        return GL_REPEAT;
    }
}

// With a buffer bound, OpenGL reads the pointer arguments of attribute and draw calls as byte
// offsets into that buffer; this makes the cast in one place.
const void* Offset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

// When Init fails, the unique_ptr destroys the half-built backend, so whatever was created up to
// then is released, and error holds the reason.
std::unique_ptr<GlBackend> GlBackend::Create(std::string& error)
{
    std::unique_ptr<GlBackend> backend(new GlBackend());
    if (!backend->Init(error))
        return nullptr;
    return backend;
}

// The pointers have to be loaded first, as everything after goes through them. Programs come
// before buffers, so a shader failure stops early with its log in error.
bool GlBackend::Init(std::string& error)
{
    const char* missing = nullptr;
    if (!_gl.Load(missing))
    {
        error = std::string("the OpenGL driver lacks ") + missing;
        return false;
    }
    if (const GLubyte* name = _gl.GetString(GL_RENDERER))
        _rendererName = reinterpret_cast<const char*>(name);
    // The chain stops at the first program that fails, so error describes that one and is not
    // overwritten by a later one.
    if (!BuildProgram(_meshProgram, ShaderSource(kMeshVertex, false), ShaderSource(kFragment, false), error) ||
        !BuildProgram(_pixelLitProgram, ShaderSource(kMeshVertex, true), ShaderSource(kFragment, true), error) ||
        !BuildProgram(_quadProgram, ShaderSource(kQuadVertex, false), ShaderSource(kFragment, false), error))
        return false;

    _gl.GenBuffers(1, &_instanceBuffer);
    _gl.GenBuffers(1, &_quadVertices);
    _gl.GenBuffers(1, &_quadIndices);
    _gl.GenVertexArrays(1, &_quadVao);
    _gl.BindVertexArray(_quadVao);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _quadVertices);
    // The vertex array object records the element buffer binding. Binding _quadVao later therefore
    // brings its index buffer along, which UploadFrame and DrawQuadBatch rely on.
    _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndices);
    const GLsizei stride = sizeof(QuadVertex);
    _gl.EnableVertexAttribArray(0);
    _gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, position)));
    _gl.EnableVertexAttribArray(1);
    _gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, uv)));
    _gl.EnableVertexAttribArray(2);
    // Four bytes per colour, normalised so that 255 reaches the shader as 1.0.
    _gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(QuadVertex, color)));
    _gl.EnableVertexAttribArray(3);
    _gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, layer)));
    _gl.BindVertexArray(0);

    // Pixel rows are tightly packed. With the default alignment of 4, a one-byte-per-pixel row 5
    // wide would be read as 8 bytes and the picture would shear.
    _gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Triangles wound clockwise on screen count as front faces. The winding and culled side are
    // set once here; ApplyPassState only switches culling on and off.
    _gl.FrontFace(GL_CW);
    _gl.CullFace(GL_BACK);
    // Reads one recorded error, which can also stem from calls made on this context before Init.
    const GLenum status = _gl.GetError();
    if (status != GL_NO_ERROR)
    {
        error = "OpenGL set-up failed with error " + std::to_string(status);
        return false;
    }
    return true;
}

// Compiles both stages, links them, and looks up the uniforms. On failure error gets the driver's
// log. A program that fails to link keeps its id, so the destructor still deletes it.
bool GlBackend::BuildProgram(Program& program, const std::string& vertex, const std::string& fragment,
                             std::string& error)
{
    // Returns 0 on failure, which is never a valid shader name, and deletes the failed shader
    // itself, so the caller only cleans up the stages that compiled.
    auto compile = [this, &error](GLenum kind, const std::string& text) -> GLuint
    {
        const GLuint shader = _gl.CreateShader(kind);
        const char* source = text.c_str();
        _gl.ShaderSource(shader, 1, &source, nullptr);
        _gl.CompileShader(shader);
        GLint ok = 0;
        _gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0)
        {
            char log[1024] = {};
            _gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
            error = std::string("shader compile failed: ") + log;
            _gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    if (vs == 0)
        return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (fs == 0)
    {
        _gl.DeleteShader(vs);
        return false;
    }
    program.id = _gl.CreateProgram();
    _gl.AttachShader(program.id, vs);
    _gl.AttachShader(program.id, fs);
    _gl.LinkProgram(program.id);
    // OpenGL only marks an attached shader for deletion, so the program keeps working and the
    // shaders go away together with it.
    _gl.DeleteShader(vs);
    _gl.DeleteShader(fs);
    GLint ok = 0;
    _gl.GetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (ok == 0)
    {
        char log[1024] = {};
        _gl.GetProgramInfoLog(program.id, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        return false;
    }
    // A uniform that a program lacks yields location -1, and OpenGL silently ignores writes to -1.
    // DrawCamera can thus set the same uniforms on all three programs, although the quad program
    // has no lighting.
    program.viewProjection = _gl.GetUniformLocation(program.id, "uViewProjection");
    program.texture = _gl.GetUniformLocation(program.id, "uTexture");
    program.coverage = _gl.GetUniformLocation(program.id, "uCoverage");
    program.lit = _gl.GetUniformLocation(program.id, "uLit");
    program.lightDirection = _gl.GetUniformLocation(program.id, "uLightDirection");
    program.lightColor = _gl.GetUniformLocation(program.id, "uLightColor");
    program.ambient = _gl.GetUniformLocation(program.id, "uAmbient");
    _gl.UseProgram(program.id);
    // Sampler values stay with the program, so they are set once: colour arrays on unit 0,
    // coverage on unit 1, the units BindArrays uses.
    _gl.Uniform1i(program.texture, 0);
    _gl.Uniform1i(program.coverage, 1);
    _gl.UseProgram(0);
    return true;
}

// Needs the context still current. The tests for zero matter after a failed Init, when some
// objects were never created and the function pointers may be null.
GlBackend::~GlBackend()
{
    for (auto& [mesh, gpu] : _meshes)
    {
        _gl.DeleteVertexArrays(1, &gpu.vao);
        _gl.DeleteBuffers(1, &gpu.vertices);
        _gl.DeleteBuffers(1, &gpu.indices);
    }
    for (GpuArray& array : _arrays)
        if (array.id != 0)
            _gl.DeleteTextures(1, &array.id);
    if (_quadVao != 0)
        _gl.DeleteVertexArrays(1, &_quadVao);
    for (GLuint buffer : {_instanceBuffer, _quadVertices, _quadIndices})
        if (buffer != 0)
            _gl.DeleteBuffers(1, &buffer);
    if (_meshProgram.id != 0)
        _gl.DeleteProgram(_meshProgram.id);
    if (_pixelLitProgram.id != 0)
        _gl.DeleteProgram(_pixelLitProgram.id);
    if (_quadProgram.id != 0)
        _gl.DeleteProgram(_quadProgram.id);
}

// Only stores the values; they take effect at the next draw. Sizes are raised to at least 1, so a
// minimised window cannot produce an empty area. The origin is at the bottom left, as OpenGL
// counts.
void GlBackend::SetViewport(int x, int y, int width, int height, int drawableWidth, int drawableHeight)
{
    _viewportX = x;
    _viewportY = y;
    _viewportWidth = std::max(1, width);
    _viewportHeight = std::max(1, height);
    _drawableWidth = std::max(1, drawableWidth);
    _drawableHeight = std::max(1, drawableHeight);
}

namespace
{

// Fills an outWidth x outHeight block around a picture whose texel (0, 0) lands at (at, at): either the picture
// repeated, or its edge texels copied outwards, so filtering and mip levels near its edges read what the
// sampler's repeat or clamp would give on the picture alone.
void PadPicture(const std::uint8_t* pixels, int width, int height, int bytesPerPixel, int at, bool tiled, int outWidth,
                int outHeight, std::vector<std::uint8_t>& out)
{
    const auto bpp = static_cast<std::size_t>(bytesPerPixel);
    const auto rowBytes = static_cast<std::size_t>(outWidth) * bpp;
    // The buffer is reused between calls, so its old contents remain until the loop below
    // overwrites every row.
    out.resize(rowBytes * static_cast<std::size_t>(outHeight));
    // Maps a block row to a picture row. Clamped, with at = 2 and size 4, rows 0 to 2 read picture
    // row 0 and rows 5 and up read row 3. Tiled, the second modulo is needed because % keeps the
    // sign in C++: -1 with size 4 becomes 3.
    auto fold = [tiled, at](int c, int size)
    { return tiled ? ((c - at) % size + size) % size : std::clamp(c - at, 0, size - 1); };
    for (int y = 0; y < outHeight; ++y)
    {
        const std::uint8_t* src =
            pixels + static_cast<std::size_t>(fold(y, height)) * static_cast<std::size_t>(width) * bpp;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * rowBytes;
        if (tiled)
        {
            // The last copy is cut at the block's edge: a picture 4 wide in a block 10 wide is
            // copied as 4, 4 and 2 texels.
            for (int x = 0; x < outWidth; x += width)
                std::memcpy(dst + static_cast<std::size_t>(x) * bpp, src,
                            static_cast<std::size_t>(std::min(width, outWidth - x)) * bpp);
            continue;
        }
        // Each row is built in three parts: the first texel repeated, the picture itself, then the
        // last texel repeated. The picture has to fit, with at + width no greater than outWidth,
        // or the middle copy would run past the row.
        for (int x = 0; x < at; ++x)
            std::memcpy(dst + static_cast<std::size_t>(x) * bpp, src, bpp);
        std::memcpy(dst + static_cast<std::size_t>(at) * bpp, src, static_cast<std::size_t>(width) * bpp);
        const std::uint8_t* last = src + static_cast<std::size_t>(width - 1) * bpp;
        for (int x = at + width; x < outWidth; ++x)
            std::memcpy(dst + static_cast<std::size_t>(x) * bpp, last, bpp);
    }
}

} // namespace

// Writes one picture into its layer. SyncTextures has to bind the array first and check that the
// pixel data matches the entry's size, as no size is checked here.
void GlBackend::UploadEntry(const TextureArrays::Array& source, const TextureArrays::Entry& entry, const GpuArray& gpu)
{
    const UI::UiTexture& texture = *entry.texture;
    const GLenum format = gpu.alpha ? GL_RED : GL_RGBA;
    const std::uint8_t* pixels = texture.Pixels().data();
    switch (source.key.packing)
    {
    // The pixels go up unchanged, with no border, starting at the layer's corner.
    case TextureArrays::Packing::Exact:
        _gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, entry.layer, entry.width, entry.height, 1, format,
                          GL_UNSIGNED_BYTE, pixels);
        break;
    // The picture has the layer to itself, so the whole layer is rewritten, border included.
    case TextureArrays::Packing::Padded:
        PadPicture(pixels, entry.width, entry.height, texture.BytesPerPixel(), entry.x, entry.tiled, gpu.width,
                   gpu.height, _padded);
        _gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, entry.layer, gpu.width, gpu.height, 1, format, GL_UNSIGNED_BYTE,
                          _padded.data());
        break;
    // Several pictures share a layer, so only this picture and its gutter are written. The entry's
    // position is that of the picture, hence the shift by g: with a gutter of 2, a 10 x 6 picture
    // at (12, 12) would write 14 x 10 texels from (10, 10).
    case TextureArrays::Packing::Atlas:
    {
        const int g = TextureArrays::kGutter;
        PadPicture(pixels, entry.width, entry.height, texture.BytesPerPixel(), g, false, entry.width + 2 * g,
                   entry.height + 2 * g, _padded);
        _gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, entry.x - g, entry.y - g, entry.layer, entry.width + 2 * g,
                          entry.height + 2 * g, 1, format, GL_UNSIGNED_BYTE, _padded.data());
        break;
    }
    }
}

// Brings the GPU arrays in line with the given ones, uploading only pictures that are new or
// changed. Position i means the same array on both sides, which is what lets a batch name its
// array by index.
void GlBackend::SyncTextures(const TextureArrays& textures)
{
    const auto& arrays = textures.Arrays();
    if (_arrays.size() < arrays.size())
        _arrays.resize(arrays.size());
    for (std::size_t i = 0; i < arrays.size(); ++i)
    {
        const TextureArrays::Array& source = arrays[i];
        GpuArray& gpu = _arrays[i];
        const bool alpha = source.key.format == UI::UiTextureFormat::Alpha8;
        const int capacity = source.capacity;
        // OpenGL fixes the size and format of an array's storage when it is allocated, so a change
        // in either, or in the layer count, means allocating again under the same texture name.
        if (gpu.id == 0 || gpu.width != source.key.width || gpu.height != source.key.height ||
            gpu.capacity != capacity || gpu.alpha != alpha)
        {
            if (gpu.id == 0)
                _gl.GenTextures(1, &gpu.id);
            gpu.width = source.key.width;
            gpu.height = source.key.height;
            gpu.capacity = capacity;
            gpu.alpha = alpha;
            // Glyph coverage and the interface's atlas pages are drawn near 1:1; colour textures in the 3D passes
            // shrink with distance and want mip levels.
            gpu.mipmaps =
                !alpha && source.key.filter != FilterMode::Point && source.key.packing != TextureArrays::Packing::Atlas;
            // The new storage has no defined contents. Forgetting what was uploaded makes the loop
            // below send every live picture again.
            gpu.entries.clear();
            _gl.BindTexture(GL_TEXTURE_2D_ARRAY, gpu.id);
            _gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, alpha ? GL_R8 : GL_RGBA8, gpu.width, gpu.height, capacity, 0,
                           alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            _gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, MinFilter(source.key.filter, gpu.mipmaps));
            _gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER,
                              source.key.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
            _gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, Wrap(source.key.wrap));
            _gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, Wrap(source.key.wrap));
        }
        if (gpu.entries.size() < source.entries.size())
            gpu.entries.resize(source.entries.size());
        bool changed = false;
        for (std::size_t e = 0; e < source.entries.size(); ++e)
        {
            const TextureArrays::Entry& entry = source.entries[e];
            GpuLayer& uploaded = gpu.entries[e];
            // The life record is tested before the texture is dereferenced, because the record can
            // outlast the texture. A layer beyond the allocated capacity is skipped too.
            if (entry.texture == nullptr || entry.life == nullptr || !entry.life->alive || entry.layer >= gpu.capacity)
                continue;
            const UI::UiTexture& texture = *entry.texture;
            // The address alone is not enough: a new texture may be created where a destroyed one
            // stood, and its life record tells them apart. The version catches pixels edited in
            // place.
            if (uploaded.texture == &texture && uploaded.life == entry.life && uploaded.version == texture.Version())
                continue;
            const std::size_t expected = static_cast<std::size_t>(entry.width) *
                                         static_cast<std::size_t>(entry.height) *
                                         static_cast<std::size_t>(texture.BytesPerPixel());
            // A texture resized since it was given its slot no longer fits there, and uploading it
            // could read past the end of its pixels. Nothing is recorded on this path, so it is
            // tried again at the next sync.
            if (texture.Width() != entry.width || texture.Height() != entry.height ||
                texture.Pixels().size() != expected || expected == 0)
                continue;
            // One bind before the first upload serves the rest of this array; an unchanged array
            // costs no OpenGL call.
            if (!changed)
                _gl.BindTexture(GL_TEXTURE_2D_ARRAY, gpu.id);
            UploadEntry(source, entry, gpu);
            uploaded.texture = &texture;
            uploaded.life = entry.life;
            uploaded.version = texture.Version();
            changed = true;
        }
        // Generation rebuilds the levels of every layer, so it runs once after all uploads rather
        // than once per picture.
        if (changed && gpu.mipmaps)
            _gl.GenerateMipmap(GL_TEXTURE_2D_ARRAY);
    }
}

// Returns the GPU copy of a mesh, creating or refreshing it when the life record or version
// differs. The entry is keyed by address, so a new mesh at a reused address takes over the old
// entry's objects.
GlBackend::GpuMesh* GlBackend::MeshFor(const Mesh& mesh)
{
    GpuMesh& gpu = _meshes[&mesh];
    if (gpu.vao != 0 && gpu.life == mesh.Life() && gpu.version == mesh.Version())
        return &gpu;
    if (gpu.vao == 0)
    {
        _gl.GenVertexArrays(1, &gpu.vao);
        _gl.GenBuffers(1, &gpu.vertices);
        _gl.GenBuffers(1, &gpu.indices);
        _gl.BindVertexArray(gpu.vao);
        _gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        // 32 bytes per vertex: position at byte 0, normal at 12, UV at 24. The vertex array object
        // remembers this layout, so later refreshes replace only the data.
        const GLsizei stride = 8 * sizeof(float);
        _gl.EnableVertexAttribArray(0);
        _gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
        _gl.EnableVertexAttribArray(1);
        _gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
        _gl.EnableVertexAttribArray(2);
        _gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
        // A divisor of 1 advances these attributes once per instance rather than per vertex. Their
        // pointers are left to DrawMeshBatch, since they depend on where a batch starts.
        for (GLuint a = kInstanceAttribute; a <= kInstanceAttribute + 7; ++a)
        {
            _gl.EnableVertexAttribArray(a);
            _gl.VertexAttribDivisor(a, 1);
        }
    }
    else
    {
        // Restores this mesh's index buffer binding, so the index upload below cannot land in
        // another mesh's buffer.
        _gl.BindVertexArray(gpu.vao);
    }
    gpu.life = mesh.Life();
    gpu.version = mesh.Version();
    gpu.faceted = IsFaceted(mesh);

    const auto& positions = mesh.Vertices();
    const auto& normals = mesh.Normals();
    const auto& uvs = mesh.Uvs();
    // A mesh without a full set of normals or UVs gets up normals or zero UVs, so every vertex has
    // the same layout.
    const bool hasNormals = normals.size() == positions.size();
    const bool hasUvs = uvs.size() == positions.size();
    std::vector<float> interleaved;
    interleaved.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const Math::Vector3 n = hasNormals ? normals[i] : Math::Vector3::Up();
        const Math::Vector2 uv = hasUvs ? uvs[i] : Math::Vector2::Zero();
        interleaved.insert(interleaved.end(),
                           {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<std::uint32_t> indices;
    gpu.subMeshFirst.clear();
    gpu.subMeshCount.clear();
    // The sub-meshes share one index buffer. Counts of 36 and 6 give starts of 0 and 36, in
    // indices and not bytes.
    for (int s = 0; s < mesh.SubMeshCount(); ++s)
    {
        const auto& triangles = mesh.Triangles(s);
        gpu.subMeshFirst.push_back(static_cast<std::uint32_t>(indices.size()));
        gpu.subMeshCount.push_back(static_cast<std::uint32_t>(triangles.size()));
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    // Unlike the index buffer, the array buffer binding is not part of the vertex array object, so
    // it has to be bound explicitly on both paths.
    _gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                   GL_STATIC_DRAW);
    _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    return &gpu;
}

// Frees the GPU copies of destroyed meshes. Only the life record is consulted and the mesh pointer
// is never followed, as it may dangle. Erasing returns the next iterator, so the loop advances by
// hand only when it keeps an entry.
void GlBackend::SweepMeshes()
{
    for (auto it = _meshes.begin(); it != _meshes.end();)
    {
        if (it->second.life == nullptr || !it->second.life->alive)
        {
            _gl.DeleteVertexArrays(1, &it->second.vao);
            _gl.DeleteBuffers(1, &it->second.vertices);
            _gl.DeleteBuffers(1, &it->second.indices);
            it = _meshes.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Sends all instances, quad vertices and indices of the frame at once; the batches then draw from
// offsets into them. Whole buffers are replaced, so the driver need not wait for draws that still
// read the old contents.
void GlBackend::UploadFrame(const RenderFrame& frame)
{
    _gl.BindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.instances.size() * sizeof(DrawInstance)),
                   frame.instances.empty() ? nullptr : frame.instances.data(), GL_STREAM_DRAW);
    // The index upload goes to the buffer recorded in the bound vertex array object, so _quadVao
    // has to be bound before it.
    _gl.BindVertexArray(_quadVao);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _quadVertices);
    _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(QuadVertex)),
                   frame.vertices.empty() ? nullptr : frame.vertices.data(), GL_STREAM_DRAW);
    _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.indices.size() * sizeof(std::uint32_t)),
                   frame.indices.empty() ? nullptr : frame.indices.data(), GL_STREAM_DRAW);
    _gl.BindVertexArray(0);
}

void GlBackend::BindArrays(const DrawBatch& batch)
{
    // A batch that samples no texture of a kind leaves that unit as it was: nothing reads it.
    if (batch.coverageArray >= 0 && static_cast<std::size_t>(batch.coverageArray) < _arrays.size())
    {
        _gl.ActiveTexture(GL_TEXTURE1);
        _gl.BindTexture(GL_TEXTURE_2D_ARRAY, _arrays[static_cast<std::size_t>(batch.coverageArray)].id);
    }
    // Selected last even when no colour array follows, so unit 0 is the active one after every
    // call.
    _gl.ActiveTexture(GL_TEXTURE0);
    if (batch.textureArray >= 0 && static_cast<std::size_t>(batch.textureArray) < _arrays.size())
        _gl.BindTexture(GL_TEXTURE_2D_ARRAY, _arrays[static_cast<std::size_t>(batch.textureArray)].id);
}

// Sets each of these states on every call, on or off, so a batch does not depend on what the
// previous batch left behind.
void GlBackend::ApplyPassState(const DrawBatch& batch)
{
    const bool blended = batch.pass != BatchPass::Opaque;
    if (blended)
        _gl.Enable(GL_BLEND);
    else
        _gl.Disable(GL_BLEND);
    if (batch.pass == BatchPass::Ui)
        _gl.Disable(GL_DEPTH_TEST);
    else
        _gl.Enable(GL_DEPTH_TEST);
    // Only opaque surfaces write depth. Decals and blended draws are still tested against it, but
    // do not hide what is drawn after them.
    _gl.DepthMask(batch.pass == BatchPass::Opaque ? GL_TRUE : GL_FALSE);
    // Quads and decals show from both sides; other meshes drop their back faces.
    const bool cull = batch.geometry == BatchGeometry::Mesh && batch.pass != BatchPass::Decal;
    if (cull)
        _gl.Enable(GL_CULL_FACE);
    else
        _gl.Disable(GL_CULL_FACE);
    if (batch.pass == BatchPass::Decal)
    {
        // Decals lie exactly on the faces they decorate: pull them toward the camera in depth.
        _gl.Enable(GL_POLYGON_OFFSET_FILL);
        // The first factor grows with the surface's slope, which helps at grazing angles; the
        // second is a constant number of depth steps, which covers faces seen head on.
        _gl.PolygonOffset(-1.0f, -4.0f);
    }
    else
    {
        _gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
}

// Draws a run of instances of one sub-mesh. The caller has to have made the program current, as
// uLit is written to it. A sub-mesh index out of range or an empty sub-mesh draws nothing.
void GlBackend::DrawMeshBatch(const DrawBatch& batch, const Program& program, GpuMesh* gpu)
{
    if (gpu == nullptr || batch.instanceCount == 0)
        return;
    if (batch.subMesh < 0 || static_cast<std::size_t>(batch.subMesh) >= gpu->subMeshFirst.size())
        return;
    const std::uint32_t count = gpu->subMeshCount[static_cast<std::size_t>(batch.subMesh)];
    if (count == 0)
        return;
    _gl.BindVertexArray(gpu->vao);
    // VertexAttribPointer captures the buffer bound at the time of the call, so the instance
    // buffer has to be bound before the pointers are set.
    _gl.BindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // OpenGL 3.3 has no draw call with a first instance, so the attribute pointers are moved
    // instead: with firstInstance 10 they start 10 strides into the buffer.
    const std::size_t base = static_cast<std::size_t>(batch.firstInstance) * sizeof(DrawInstance);
    const GLsizei stride = sizeof(DrawInstance);
    // A matrix takes four attribute slots, one per 16-byte column.
    for (GLuint c = 0; c < 4; ++c)
        _gl.VertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                                Offset(base + offsetof(DrawInstance, model) + c * 4 * sizeof(float)));
    _gl.VertexAttribPointer(kInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(DrawInstance, color)));
    _gl.VertexAttribPointer(kInstanceAttribute + 5, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(DrawInstance, emission)));
    _gl.VertexAttribPointer(kInstanceAttribute + 6, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(DrawInstance, uvTransform)));
    _gl.VertexAttribPointer(kInstanceAttribute + 7, 1, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(DrawInstance, layer)));
    // Without a light the light colour is black: lit surfaces then show the ambient alone.
    _gl.Uniform1i(program.lit, batch.lit ? 1 : 0);
    _gl.DrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
        Offset(gpu->subMeshFirst[static_cast<std::size_t>(batch.subMesh)] * sizeof(std::uint32_t)),
        static_cast<GLsizei>(batch.instanceCount));
}

// The indices address the whole frame's vertex buffer, so a batch needs only its index range.
void GlBackend::DrawQuadBatch(const DrawBatch& batch)
{
    if (batch.indexCount == 0)
        return;
    _gl.BindVertexArray(_quadVao);
    _gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                     Offset(static_cast<std::size_t>(batch.firstIndex) * sizeof(std::uint32_t)));
}

void GlBackend::DrawCamera(const RenderFrame& frame, const CameraPass& pass)
{
    _gl.Viewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
    // Clearing ignores the viewport but obeys the scissor rectangle, so this keeps the camera's
    // clear out of the letterbox bars.
    _gl.Enable(GL_SCISSOR_TEST);
    _gl.Scissor(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
    GLbitfield clear = 0;
    if (pass.clearColor)
    {
        _gl.ClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth)
    {
        // The depth mask applies to clears as well, and the blended batches of a previous camera
        // leave it off.
        _gl.DepthMask(GL_TRUE);
        _gl.ClearDepth(1.0);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear != 0)
        _gl.Clear(clear);
    _gl.Disable(GL_SCISSOR_TEST);
    // Equal depth passes, so a surface drawn again at the same depth is not rejected.
    _gl.DepthFunc(GL_LEQUAL);

    // Vectors stand on the right: the view applies first, then the projection.
    const Math::Matrix4x4 viewProjection = pass.projection * pass.view;
    const SceneLighting& light = pass.lighting;
    const Math::Color lightColor = light.hasLight ? light.color : Math::Color::Black();
    // Uniform values belong to a program, so all three get the camera's before the batches start
    // switching between them.
    for (const Program* program : {&_meshProgram, &_pixelLitProgram, &_quadProgram})
    {
        _gl.UseProgram(program->id);
        _gl.UniformMatrix4fv(program->viewProjection, 1, GL_FALSE, viewProjection.m);
        _gl.Uniform3f(program->lightDirection, light.direction.x, light.direction.y, light.direction.z);
        _gl.Uniform3f(program->lightColor, lightColor.r, lightColor.g, lightColor.b);
        _gl.Uniform3f(program->ambient, light.ambient.r, light.ambient.g, light.ambient.b);
        _gl.Uniform1i(program->lit, 0);
    }
    const Program* current = nullptr;
    for (const DrawBatch& batch : pass.batches)
    {
        const bool mesh = batch.geometry == BatchGeometry::Mesh;
        if (mesh && batch.mesh == nullptr)
            continue;
        // May upload the mesh and change the bound vertex array object and buffers, which is why
        // DrawMeshBatch binds its own afterwards.
        GpuMesh* gpu = mesh ? MeshFor(*batch.mesh) : nullptr;
        // The test for a mesh comes first because gpu is null for quads. Only lit meshes with
        // curved shading take the per-pixel program; unlit and faceted ones share the cheaper one.
        const Program* program = !mesh ? &_quadProgram : batch.lit && !gpu->faceted ? &_pixelLitProgram : &_meshProgram;
        if (program != current)
        {
            _gl.UseProgram(program->id);
            current = program;
        }
        ApplyPassState(batch);
        BindArrays(batch);
        if (mesh)
            DrawMeshBatch(batch, *program, gpu);
        else
            DrawQuadBatch(batch);
    }
    (void)frame;
}

// Draws UI batches [first, end) in list order with no depth test for the Ui pass, so later ones
// cover earlier ones. An end past the list is cut back, and an empty range returns without
// touching any state.
void GlBackend::DrawUiRange(const RenderFrame& frame, std::size_t first, std::size_t end)
{
    end = std::min(end, frame.uiBatches.size());
    if (first >= end)
        return;
    _gl.Viewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
    _gl.UseProgram(_quadProgram.id);
    _gl.Uniform1i(_quadProgram.lit, 0);
    const Math::Matrix4x4 screen = Ortho(static_cast<float>(frame.width), static_cast<float>(frame.height));
    const Math::Matrix4x4 world = frame.uiCameraProjection * frame.uiCameraView;
    // Tracks which matrix the program holds; it starts false to match the screen matrix uploaded
    // next. Switching only on a change saves uploads in runs of the same kind.
    bool worldBound = false;
    _gl.UniformMatrix4fv(_quadProgram.viewProjection, 1, GL_FALSE, screen.m);
    // Clip rectangles are in frame pixels but the scissor takes drawable pixels. With a frame 800
    // wide shown 1600 wide, sx is 2, so a clip at x = 100 and 50 wide starts 200 into the viewport
    // and is 100 wide.
    const float sx = static_cast<float>(_viewportWidth) / static_cast<float>(std::max(1, frame.width));
    const float sy = static_cast<float>(_viewportHeight) / static_cast<float>(std::max(1, frame.height));
    for (std::size_t i = first; i < end; ++i)
    {
        const DrawBatch& batch = frame.uiBatches[i];
        if (batch.worldSpace != worldBound)
        {
            _gl.UniformMatrix4fv(_quadProgram.viewProjection, 1, GL_FALSE, batch.worldSpace ? world.m : screen.m);
            worldBound = batch.worldSpace;
        }
        ApplyPassState(batch);
        if (batch.clipEnabled)
        {
            _gl.Enable(GL_SCISSOR_TEST);
            const int x = _viewportX + static_cast<int>(batch.clipRect.x * sx);
            const int y = _viewportY + static_cast<int>(batch.clipRect.y * sy);
            // Sizes are rounded to the nearest pixel, and never go below zero because OpenGL
            // rejects a negative scissor size as an error.
            _gl.Scissor(x, y, std::max(0, static_cast<int>(batch.clipRect.width * sx + 0.5f)),
                        std::max(0, static_cast<int>(batch.clipRect.height * sy + 0.5f)));
        }
        else
        {
            _gl.Disable(GL_SCISSOR_TEST);
        }
        BindArrays(batch);
        DrawQuadBatch(batch);
    }
    // Leaves no clip behind from the last batch for whatever draws next.
    _gl.Disable(GL_SCISSOR_TEST);
}

// Renders a whole frame: uploads first, then a full clear, the cameras in order, and UI batches up
// to uiBatchEnd. Batches from there on can be drawn afterwards through DrawUi.
void GlBackend::Draw(const RenderFrame& frame, const TextureArrays& textures, std::size_t uiBatchEnd)
{
    // Looking for dead meshes on every 120th call is enough, as MeshFor already copes with a
    // reused address; the sweep only returns memory.
    if (++_frames % 120 == 0)
        SweepMeshes();
    SyncTextures(textures);
    UploadFrame(frame);
    // Alpha gets factors of its own so that it accumulates as coverage: alpha 0.5 over an opaque
    // 1.0 gives 0.5 + 0.5 = 1.0, where the colour factors would leave 0.75.
    _gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The letterbox bars, and the whole game area when no camera clears it.
    _gl.Disable(GL_SCISSOR_TEST);
    _gl.Viewport(0, 0, _drawableWidth, _drawableHeight);
    _gl.DepthMask(GL_TRUE);
    _gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    _gl.ClearDepth(1.0);
    _gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraPass& pass : frame.cameras)
        DrawCamera(frame, pass);
    DrawUiRange(frame, 0, uiBatchEnd);
    _gl.BindVertexArray(0);
    // An error is logged and the frame goes on; only one recorded error is read per frame.
    const GLenum status = _gl.GetError();
    if (status != GL_NO_ERROR)
        Core::Log::Error("[Render] OpenGL error " + std::to_string(status) + " while drawing a frame.");
}

// Draws over the existing picture without clearing, using the blend function that Draw has set.
// The frame's buffers are sent again, so batches appended since the last upload find their
// vertices.
void GlBackend::DrawUi(const RenderFrame& frame, const TextureArrays& textures, std::size_t first, std::size_t end)
{
    SyncTextures(textures);
    UploadFrame(frame);
    DrawUiRange(frame, first, end);
    _gl.BindVertexArray(0);
}

// Reads the viewport area of the back buffer, so it has to run before the buffers are swapped,
// after which their contents are undefined. On failure the size is already set but the pixels are
// left as they were.
bool GlBackend::Capture(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown)
{
    width = _viewportWidth;
    height = _viewportHeight;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    _gl.ReadBuffer(GL_BACK);
    _gl.ReadPixels(_viewportX, _viewportY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (_gl.GetError() != GL_NO_ERROR)
        return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgbaTopDown.resize(bottomUp.size());
    // OpenGL delivers the bottom row first, so the rows are copied in reverse: with a height of 3,
    // output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgbaTopDown.data() + row * static_cast<std::size_t>(y),
                    bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row);
    // Screenshots are opaque whatever alpha the blending left in the framebuffer.
    for (std::size_t i = 3; i < rgbaTopDown.size(); i += 4)
        rgbaTopDown[i] = 255;
    return true;
}

} // namespace Engine::Render::detail
