// A library of 300 books with spine decals under a HUD at 1080 x 1920: how long building a frame's draw list takes
// headless, how many draw calls it needs, and the frame rate with OpenGL (Mesa) under Xvfb.
#include "tests/platform/render/XvfbDisplay.h"

#include "platform/app/TestHost.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Render.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWindow.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Engine;
using Math::Color;
using Math::Vector3;

namespace
{

// Three hundred books fill ten shelves of thirty, the number of boards BuildLibrary makes; a
// larger count would put books above the top board.
constexpr int kBooks = 300;
// Books take these symbol materials in turn, so with 300 books each of the 50 is used six times.
constexpr int kSymbols = 50;

// Draws a 64 x 64 checkerboard whose cells are 4 to 8 pixels wide and 3 to 9 high, depending on
// the index. The pattern repeats after 35 indexes, so symbols 35 to 49 look like 0 to 14, yet each
// call still makes a texture of its own.
std::shared_ptr<Render::Texture> Symbol(int index)
{
    std::vector<Math::Color32> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Integer division gives the cell's column and row, and an even sum is inked. For
            // index 0 the cells are 4 x 3: pixel (5, 1) lies in column 1, row 0, so the sum is odd
            // and the pixel stays fully transparent.
            const bool ink = ((x / (4 + index % 5)) + (y / (3 + index % 7))) % 2 == 0;
            pixels[static_cast<std::size_t>(y * 64 + x)] =
                ink ? Math::Color32(250, 240, 210, 255) : Math::Color32(0, 0, 0, 0);
        }
    return Render::Texture::FromPixels(64, 64, pixels);
}

// Runs as the scene's builder and creates everything in fixed positions without random numbers, so
// both benchmarks here draw the same content.
void BuildLibrary()
{
    auto& cameraObject = World::SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.Transform().SetPosition({0, 4.5f, -14});
    cameraObject.Transform().SetEulerAngles({8, 0, 0});
    auto* camera = cameraObject.AddComponent<Render::Camera>();
    camera->SetFieldOfView(50);
    camera->SetClearColor(Color(0.16f, 0.11f, 0.08f, 1));
    auto& sun = World::SceneObject::Create("Sun");
    sun.Transform().SetEulerAngles({35, 20, 0});
    sun.AddComponent<Render::Light>()->SetColor(Color(1.0f, 0.93f, 0.82f, 1));
    Render::RenderSettings::SetAmbientColor(Color(0.45f, 0.40f, 0.36f, 1));

    auto wood = Render::Material::Create(Render::Shader::Lit(), "Walnut");
    wood->SetColor("_BaseColor", Color(0.42f, 0.27f, 0.16f, 1));
    auto wall = Render::Material::Create(Render::Shader::Lit(), "Wall");
    wall->SetColor("_BaseColor", Color(0.78f, 0.70f, 0.58f, 1));
    // The renderer is returned so that the book loop can colour it and hang a decal under its
    // object; the other callers ignore it.
    auto add = [](const char* name, const Vector3& position, const std::shared_ptr<Render::Mesh>& mesh,
                  const std::shared_ptr<Render::Material>& material)
    {
        auto& o = World::SceneObject::Create(name);
        o.Transform().SetPosition(position);
        auto* r = o.AddComponent<Render::MeshRenderer>();
        r->SetMesh(mesh);
        r->SetMaterial(material);
        return r;
    };
    add("Back Wall", {0, 5, 1.2f}, Render::Mesh::CreateBox({20, 14, 0.2f}), wall);
    add("Floor", {0, -0.05f, -4}, Render::Mesh::CreatePlane(20, 12), wall);
    // One board mesh and one material serve all ten shelves. At 1.2 deep around z = 0.4 a board
    // ends at z = 1.0, just before the wall's front at 1.1.
    const auto board = Render::Mesh::CreateBox({12.6f, 0.15f, 1.2f});
    for (int shelf = 0; shelf < 10; ++shelf)
        add("Shelf", {0, static_cast<float>(shelf) * 1.0f - 0.1f, 0.4f}, board, wood);

    const std::shared_ptr<Render::Mesh> sizes[3] = {Render::Mesh::CreateBox({0.36f, 0.62f, 0.9f}),
                                                    Render::Mesh::CreateBox({0.36f, 0.74f, 0.9f}),
                                                    Render::Mesh::CreateBox({0.36f, 0.86f, 0.9f})};
    // These must match the middle numbers of the boxes above, in the same order, because one index
    // picks both the mesh and the height used to place it.
    const float heights[3] = {0.62f, 0.74f, 0.86f};
    const Color palette[10] = {{0.80f, 0.22f, 0.18f, 1}, {0.95f, 0.60f, 0.20f, 1}, {0.96f, 0.85f, 0.35f, 1},
                               {0.35f, 0.65f, 0.30f, 1}, {0.16f, 0.40f, 0.25f, 1}, {0.30f, 0.62f, 0.85f, 1},
                               {0.18f, 0.25f, 0.55f, 1}, {0.55f, 0.30f, 0.65f, 1}, {0.90f, 0.55f, 0.70f, 1},
                               {0.45f, 0.32f, 0.22f, 1}};
    // All books share this one material; their colours come from property blocks, so ten colours
    // do not need ten materials.
    auto spine = Render::Material::Create(Render::Shader::Lit(), "Spine");
    std::vector<std::shared_ptr<Render::Material>> symbols;
    for (int i = 0; i < kSymbols; ++i)
    {
        auto m = Render::Material::Create(Render::Shader::Decal(), "Symbol");
        m->SetTexture("Base_Map", Symbol(i));
        symbols.push_back(m);
    }
    // One block serves the whole loop: _BaseColor is overwritten before it is applied to the next
    // book, so no colour carries over.
    Render::MaterialPropertyBlock block;
    for (int i = 0; i < kBooks; ++i)
    {
        // Book 47 goes to shelf 1, slot 17, with size (47 * 7) % 3 = 2, the tallest. Since 7
        // leaves 1 when divided by 3, sizes simply cycle 0, 1, 2 along the shelf.
        const int shelf = i / 30;
        const int slot = i % 30;
        const int size = (i * 7) % 3;
        // Slots run from x = -5.8 to 5.8 in steps of 0.4, leaving 0.04 between books 0.36 wide.
        // Adding half the height puts the bottom of all three sizes at y = shelf; book 47 lands at
        // (1.0, 1.43, 0.4).
        const Vector3 position(-5.8f + static_cast<float>(slot) * 0.4f,
                               static_cast<float>(shelf) + heights[size] * 0.5f, 0.4f);
        auto* book = add("Book", position, sizes[size], spine);
        // Because 3 and 10 share no factor, ten books in a row take all ten colours, in the order
        // 0, 3, 6, 9, 2, 5, 8, 1, 4, 7.
        block.SetColor("_BaseColor", palette[(i * 3) % 10]);
        book->ApplyPropertyBlock(block);
        auto& decalObject = World::SceneObject::Create("Symbol", book->Object());
        // The book is 0.9 deep, so its front face is at local z = -0.45, on the camera's side. The
        // decal sits just outside it, and as a child it follows the book.
        decalObject.Transform().SetLocalPosition({0, 0.05f, -0.451f});
        auto* decal = decalObject.AddComponent<Render::DecalProjector>();
        decal->SetSize({0.28f, 0.28f, 0.1f});
        decal->SetMaterial(symbols[static_cast<std::size_t>(i % kSymbols)]);
    }

    auto& canvasObject = World::SceneObject::Create("HUD");
    canvasObject.AddComponent<UI::Canvas>();
    auto* scaler = canvasObject.AddComponent<UI::CanvasScaler>();
    (void)scaler;
    for (int i = 0; i < 8; ++i)
    {
        auto& panel = World::SceneObject::Create("Panel", canvasObject);
        auto* image = panel.AddComponent<UI::Image>();
        image->SetColor(Color(0.1f, 0.08f, 0.06f, 0.6f));
        // A cast to a reference throws std::bad_cast when the transform is not a UiRect, so a
        // wrong setup ends the build instead of passing on a null.
        auto& rect = dynamic_cast<UI::UiRect&>(panel.Transform());
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        // Columns start at x = 40, 290, 540 and 790, so the last 230-wide panel ends at 1020 of
        // 1080. The first four panels end at 1760 + 120 = 1880 and the others start at 40, which
        // leaves 40 free at both ends of 1920.
        rect.SetAnchorOffset({40.0f + static_cast<float>(i % 4) * 250.0f, i < 4 ? 1760.0f : 40.0f});
        rect.SetSizeOffset({230, 120});
        auto& text = World::SceneObject::Create("Label", panel);
        auto* label = text.AddComponent<UI::TextLabel>();
        label->SetText(i == 0 ? "01:30" : "Level 12");
        label->SetFontSize(44);
        auto& textRect = dynamic_cast<UI::UiRect&>(text.Transform());
        // Anchors over the whole parent with no size offset make the label as large as its panel.
        textRect.SetAnchors({0, 0}, {1, 1});
        textRect.SetSizeOffset({0, 0});
    }
}

void StartLibrary(App::TestHost& host)
{
    // The scene has to be registered before Start asks for it by name.
    World::Scenes::Register("BenchLibrary", [](World::Scene&) { BuildLibrary(); });
    host.Start("BenchLibrary");
    // These frames run before the timed loop, which keeps the work of the first frames out of the
    // result.
    host.Step(2);
}

// CPU time of the render step with the null backend: walking the scene into batches, plus the UI pass.
void BM_LibraryDrawListHeadless(benchmark::State& state)
{
    App::TestHost host;
    StartLibrary(host);
    for (auto _ : state)
    {
        // Called directly rather than through host.Step, so the engine's own frame work is not in
        // the time.
        Render::RenderScene();
        benchmark::DoNotOptimize(Render::CurrentFrame().instances.data());
    }
    state.counters["draw_calls"] = Render::LastFrameStats().drawCalls;
    state.counters["instances"] = Render::LastFrameStats().instances;
}
BENCHMARK(BM_LibraryDrawListHeadless)->Unit(benchmark::kMicrosecond);

// Whole frames (engine frame, draw, swap) with OpenGL under Xvfb, without vsync or pacing.
void BM_LibraryFramesUnderXvfb(benchmark::State& state)
{
    // The screen must exist before the window opens and be large enough for 1080 x 1920. Locals
    // are destroyed in reverse order, so the window goes first, then the host, and the display
    // last.
    XvfbDisplay display("1280x2048x24");
    if (!display.Ready())
    {
        state.SkipWithError(("no Xvfb: " + display.Error()).c_str());
        return;
    }
    App::TestHost host;
    Render::RenderWindow::Options options;
    options.width = 1080;
    options.height = 1920;
    options.resizable = false;
    // With either limit on, the benchmark would show the limit instead of the cost of a frame.
    options.vsync = false;
    options.pace = false;
    std::string error;
    auto window = Render::RenderWindow::Open(options, error);
    if (window == nullptr)
    {
        state.SkipWithError(("no OpenGL window: " + error).c_str());
        return;
    }
    // Started after the window opens, so the two warm-up frames already run with it.
    StartLibrary(host);
    for (auto _ : state)
    {
        host.Step();
        window->Present();
    }
    // A rate counter is divided by the measured time, here wall time: 600 frames in 3 seconds show
    // as 200.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // QLX_BENCH_SCREENSHOT=file.png keeps a picture of the benchmarked frame for a look.
    if (const char* shot = std::getenv("QLX_BENCH_SCREENSHOT"); shot != nullptr && *shot != '\0')
    {
        Render::Screenshot(shot);
        // Runs after the timed loop, so neither the picture nor this extra frame counts towards
        // the frame rate.
        host.Step();
    }
    state.counters["draw_calls"] = Render::LastFrameStats().drawCalls;
    state.SetLabel(window->RendererName());
}
BENCHMARK(BM_LibraryFramesUnderXvfb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
