// A dressed board of 300 books (body colour, a language symbol, a volume numeral, an ordinal badge text, some
// chains) in the level stage at 1080 x 1920: how long showing the level takes, an idle frame's CPU time headless,
// the draw calls of a frame, the frame rate with OpenGL (Mesa) under Xvfb, and frames with the pointer moving
// over the books (hovering, and dragging one).
#include "tests/platform/render/XvfbDisplay.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardView.h"
#include "game/board/BookView.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/content/BoardStage.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/SyntheticInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace QLX::Runtime;

namespace
{

// 10 shelves of 1 row of 30 columns give 300 slots, and DressedLevel makes one book for each, so
// the board has no empty slot.
constexpr int32_t kShelves = 10;
constexpr int32_t kRows = 1;
constexpr int32_t kColumns = 30;
constexpr int32_t kBooks = kShelves * kRows * kColumns;

// Ten shelves of thirty books, built like the game's libraries.
void AddBenchLibrary()
{
    LibraryTemplates::RegisterLibrary("LIBRARY_BENCH", kShelves, kColumns);
    // The LIBRARY_TIER10 entry serves as the pattern: its id, its prefab and each shelf's width
    // and offset are replaced below, and whatever else it holds carries over. The new id must
    // match the registered template and the libraryId in DressedLevel.
    auto catalog = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    LibraryPrefabCatalog::Entry entry;
    catalog->TryGet("LIBRARY_TIER10", entry);
    entry.Id = "LIBRARY_BENCH";
    entry.Prefab = Engine::World::TemplateRef("LIBRARY_BENCH");
    for (auto& shelf : entry.Shelves)
    {
        // Width and offset both come from kColumns, the count the template was registered with, so
        // the entry and the template agree on thirty books a shelf.
        shelf.UsableWidth = LibraryTemplates::UsableWidth(kColumns);
        shelf.LocalPositionOffset = Engine::Math::Vector3(LibraryTemplates::RowCentringOffset(kColumns), 0.0f, 0.0f);
    }
    // This takes a copy of the list, so the enlarged copy has to be set back for the catalog to
    // know the new library.
    auto entries = catalog->Entries();
    entries.push_back(entry);
    catalog->SetEntries(entries);
}

// Builds the level from arithmetic on the book number, with nothing random, so equal seeds give
// equal levels. The seed shifts only colours and languages; sizes, volumes, ordinals, locks and
// layout stay the same, which keeps the work comparable between levels.
std::shared_ptr<const LevelRuntimeConfig> DressedLevel(int32_t seed)
{
    std::vector<BookMeta> catalog;
    std::vector<BookVisualDescriptor> visuals;
    std::vector<bool> locked;
    for (int32_t i = 0; i < kBooks; ++i)
    {
        BookMeta book;
        book.Id = i;
        book.GroupMask = BookGroupMask::Language | BookGroupMask::ColorPalette;
        // With seed 1, book 65 gets colour (65 / 30 + 1) % 10 = 3 and language (65 / 5 + 1) % 50 =
        // 14. Each run of thirty books shares a colour and each run of five a language. The seed
        // must not be negative, since % would then give negative indices.
        book.ColorIndex = (i / kColumns + seed) % 10;
        book.LanguageIcon = (i / 5 + seed) % 50;
        book.VolumeIndex = i % 10;
        book.TargetOrdinal = i % kColumns + 1;
        catalog.push_back(book);
        const char* heights[] = {"BOOK_SIZE_S", "BOOK_SIZE_M", "BOOK_SIZE_L"};
        // Three overlays for each book: language, volume numeral and ordinal badge. Book 65 with
        // seed 1 is a BOOK_SIZE_L (65 % 3 = 2) with LANGUAGE_15, VOLUME_VI and ordinal 6 of 30.
        // The language number is one above the index and padded to two digits.
        visuals.emplace_back(
            heights[i % 3],
            std::vector<BookOverlayRequest>{
                BookOverlayRequest(Engine::Core::Format("LANGUAGE_{0:00}", book.LanguageIcon + 1),
                                   SpineOverlayUsage::Primary, 100, 0, 0, TargetDisplayMode::GlyphOnly,
                                   TargetNumeralStyle::Arabic, false),
                BookOverlayRequest(
                    Engine::Core::Format("VOLUME_{0}", std::vector<const char*>{"I", "II", "III", "IV", "V", "VI",
                                                                                "VII", "VIII", "IX", "X"}[i % 10]),
                    SpineOverlayUsage::Secondary, 80, 0, 0, TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic,
                    false),
                BookOverlayRequest("RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, 90, book.TargetOrdinal,
                                   kColumns, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, false)});
        // Locks books 3, 20, 37 and so on, 18 of the 300. Book 33, which the drag benchmark
        // presses, stays unlocked because 33 % 17 is 16.
        locked.push_back(i % 17 == 3);
    }
    // Book i sits in slot i. The same layout is used as start and goal, so a slot number in the
    // benchmarks below is also the book's number.
    std::vector<int32_t> layout(kBooks);
    for (int32_t i = 0; i < kBooks; ++i)
        layout[static_cast<size_t>(i)] = i;
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = seed,
        .dimensions = BoardDimensions(kShelves, kRows, kColumns),
        .primaryRule = RuleId::ColorPalette,
        .secondaryRule = RuleId::TargetOrder,
        .timeSeconds = 120,
        .libraryId = "LIBRARY_BENCH",
        .catalog = catalog,
        .startLayout = layout,
        .goalLayout = layout,
        .visuals = visuals,
        .lockedBooks = locked,
        .blockedSlots = std::vector<bool>(kBooks, false),
        .logicalBandsPerShelf = 2,
    });
}

// The stage gets two frames to stand before the level is pushed, and two more to settle
// afterwards, so neither the scene's start nor the first showing falls into a benchmark's timed
// loop.
void StartStage(Engine::App::TestHost& host)
{
    BoardModule::RegisterTypes();
    Engine::World::Scenes::Register("BenchBoard",
                                    [](Engine::World::Scene&)
                                    {
                                        // The library goes into the catalog before the stage is
                                        // built, and so well before a level asks for it by id.
                                        AddBenchLibrary();
                                        BoardStage::Build();
                                    });
    host.Start("BenchBoard");
    host.Step(2);
    LevelRuntimeLoader::PushPreview(DressedLevel(0));
    host.Step(2);
}

// Showing a level on the standing library: books, decals, badges and tags made anew.
void BM_ShowDressedLevel(benchmark::State& state)
{
    Engine::App::TestHost host;
    StartStage(host);
    // Both levels are made up front, so building their data is not timed. StartStage has shown
    // seed 0, and the loop alternates seeds 1 and 2, so each push brings other colours and
    // languages than the level on show.
    const auto levels = std::vector{DressedLevel(1), DressedLevel(2)};
    size_t next = 0;
    for (auto _ : state)
    {
        // Only the push itself is timed. The frame after it runs with the timer paused, so work
        // put off to that frame is not in the result.
        LevelRuntimeLoader::PushPreview(levels[next++ % 2]);
        state.PauseTiming();
        host.Step();
        state.ResumeTiming();
    }
}
// A fixed count, ten pushes of each level. Left to choose, the library would go by the timed part
// alone, although the paused frames take real time too.
BENCHMARK(BM_ShowDressedLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

// One idle frame headless: every update plus the draw list with the null backend.
void BM_IdleFrameHeadless(benchmark::State& state)
{
    Engine::App::TestHost host;
    StartStage(host);
    for (auto _ : state)
        host.Step();
    // These figures describe the last frame stepped, not an average over the run.
    state.counters["draw_calls"] = Engine::Render::LastFrameStats().drawCalls;
    state.counters["instances"] = Engine::Render::LastFrameStats().instances;
}
BENCHMARK(BM_IdleFrameHeadless)->Unit(benchmark::kMicrosecond);

// Whole frames (engine frame, draw, swap) with OpenGL under Xvfb, without vsync or pacing.
void BM_DressedBoardUnderXvfb(benchmark::State& state)
{
    // Declared before the host and the window, so it is destroyed after them and the display
    // outlives its users. The virtual screen is larger than the 1080 x 1920 window.
    XvfbDisplay display("1280x2048x24");
    if (!display.Ready())
    {
        state.SkipWithError(("no Xvfb: " + display.Error()).c_str());
        // SkipWithError only marks the run as failed; the return is what keeps the code from
        // opening a window without a display.
        return;
    }
    Engine::App::TestHost host;
    Engine::Render::RenderWindow::Options options;
    options.width = 1080;
    options.height = 1920;
    options.resizable = false;
    // With vsync or pacing on, the loop would measure the wait for the next frame instead of the
    // work.
    options.vsync = false;
    options.pace = false;
    std::string error;
    auto window = Engine::Render::RenderWindow::Open(options, error);
    if (window == nullptr)
    {
        state.SkipWithError(("no OpenGL window: " + error).c_str());
        return;
    }
    StartStage(host);
    for (auto _ : state)
    {
        host.Step();
        window->Present();
    }
    // A rate counter is divided by the elapsed time: 600 iterations in 3 seconds would show as
    // 200.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // QLX_BENCH_SCREENSHOT=file.png keeps a picture of the benchmarked frame for a look.
    if (const char* shot = std::getenv("QLX_BENCH_SCREENSHOT"); shot != nullptr && *shot != '\0')
    {
        // The picture is asked for after the timed loop and one extra frame is run for it, so
        // saving it does not touch the frame rate. The draw calls below then belong to that extra
        // frame.
        Engine::Render::Screenshot(shot);
        host.Step();
    }
    state.counters["draw_calls"] = Engine::Render::LastFrameStats().drawCalls;
    state.SetLabel(window->RendererName());
}
// Wall time is used because waiting on the swap and work on other threads would not show in the
// main thread's CPU time.
BENCHMARK(BM_DressedBoardUnderXvfb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

namespace
{

// The 300-book stage with the gameplay input and the board interaction, as the gameplay scene has them.
QLX::Runtime::BoardInteractionController* StartInteractiveStage(Engine::App::TestHost& host)
{
    // Same order as StartStage, with input and interaction added to the scene. The returned
    // controller belongs to the scene, so the pointer is good only while the host keeps that
    // scene.
    BoardModule::RegisterTypes();
    Engine::World::Scenes::Register(
        "BenchInteractiveBoard",
        [](Engine::World::Scene&)
        {
            AddBenchLibrary();
            const BoardStage::Result stage = BoardStage::Build();
            auto& inputObject = Engine::World::SceneObject::Create("GameplayInput");
            // The object is inactive while the component is added, so the input does not become
            // active before its actions are assigned.
            inputObject.SetActive(false);
            auto* input = inputObject.AddComponent<QLXGameplayInput>();
            input->gameplayActions =
                Engine::Assets::Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
            inputObject.SetActive(true);
            auto& object = Engine::World::SceneObject::Create("BoardInteraction", stage.Controller->Object());
            object.AddComponent<BoardInteractionController>()->gameplayInput = input;
        });
    host.Start("BenchInteractiveBoard");
    host.Step(2);
    LevelRuntimeLoader::PushPreview(DressedLevel(0));
    host.Step(4);
    return Engine::World::FindFirst<BoardInteractionController>();
}

// Projects the centre of the book's collider through the main camera and drops the depth. The slot
// must hold a book and the level must already be shown, since neither the view nor the occupant is
// checked for null.
Engine::Math::Vector2 ScreenOfSlot(int32_t slot)
{
    auto* view = Engine::World::FindFirst<BoardView>();
    const auto screen =
        Engine::Render::Camera::Main()->WorldToScreen(view->GetOccupant(slot)->GetColliderWorldCenter());
    return {screen.x, screen.y};
}

// A frame with a pointer move over the 300 books: the hover's ray cast, the actions and the whole frame.
void BM_PointerMoveEveryFrame(benchmark::State& state)
{
    Engine::App::TestHost host;
    StartInteractiveStage(host);
    // Slots 33 and 50. The positions are taken once, before the loop, so looking them up is not
    // timed.
    const Engine::Math::Vector2 a = ScreenOfSlot(kColumns + 3);
    const Engine::Math::Vector2 b = ScreenOfSlot(kColumns + 20);
    int64_t frame = 0;
    for (auto _ : state)
    {
        // Sweeps from a towards b in sixty steps: frame 30 gives 0.5, frame 59 about 0.98, and
        // frame 60 jumps back to 0. No two frames in a row get the same position, so there is
        // pointer movement to handle throughout.
        const float t = static_cast<float>(frame++ % 60) / 60.0f;
        const auto at = Engine::Math::Vector2::LerpUnclamped(a, b, t);
        Engine::Input::SyntheticInput::MoveMouse(at.x, at.y);
        host.Step();
    }
    state.counters["draw_calls"] = Engine::Render::LastFrameStats().drawCalls;
}
BENCHMARK(BM_PointerMoveEveryFrame)->Unit(benchmark::kMicrosecond);

// The pointer moving with the interaction switched off: what the frame costs without the board's pointer work.
void BM_PointerMoveWithoutInteraction(benchmark::State& state)
{
    Engine::App::TestHost host;
    // The stage and the pointer path are those of BM_PointerMoveEveryFrame and only the controller
    // is disabled, so the difference between the two results is the controller's share. Change the
    // path in both or they stop being comparable.
    StartInteractiveStage(host)->SetEnabled(false);
    const Engine::Math::Vector2 a = ScreenOfSlot(kColumns + 3);
    const Engine::Math::Vector2 b = ScreenOfSlot(kColumns + 20);
    int64_t frame = 0;
    for (auto _ : state)
    {
        const float t = static_cast<float>(frame++ % 60) / 60.0f;
        const auto at = Engine::Math::Vector2::LerpUnclamped(a, b, t);
        Engine::Input::SyntheticInput::MoveMouse(at.x, at.y);
        host.Step();
    }
}
BENCHMARK(BM_PointerMoveWithoutInteraction)->Unit(benchmark::kMicrosecond);

// The same with a book held in a drag: its pose, the drop target from the overlaps of 300 books and the hover.
void BM_DragMoveEveryFrame(benchmark::State& state)
{
    Engine::App::TestHost host;
    auto* interaction = StartInteractiveStage(host);
    const Engine::Math::Vector2 a = ScreenOfSlot(kColumns + 3);
    const Engine::Math::Vector2 b = ScreenOfSlot(kColumns + 20);
    // The pointer is placed on the book before the press, so that the press lands on it. Eight
    // frames with the button held and the pointer still then let the press turn into a drag.
    Engine::Input::SyntheticInput::MoveMouse(a.x, a.y);
    Engine::Input::SyntheticInput::PressMouse();
    host.Step(8);
    // No return is needed: after SkipWithError the timed loop below ends without running its body.
    if (!interaction->IsDragging())
        state.SkipWithError("the press did not become a drag");
    int64_t frame = 0;
    for (auto _ : state)
    {
        const float t = static_cast<float>(frame++ % 60) / 60.0f;
        const auto at = Engine::Math::Vector2::LerpUnclamped(a, b, t);
        Engine::Input::SyntheticInput::MoveMouse(at.x, at.y);
        host.Step();
    }
    state.counters["draw_calls"] = Engine::Render::LastFrameStats().drawCalls;
    // Read after the last frame: 1 means the book was still held at the end, 0 that the drag was
    // lost on the way and some frames measured something else.
    state.counters["dragging"] = interaction->IsDragging() ? 1 : 0;
}
BENCHMARK(BM_DragMoveEveryFrame)->Unit(benchmark::kMicrosecond);

} // namespace
