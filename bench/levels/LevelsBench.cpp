/*
 * Times level generation and the reading of stored levels. Generation runs once without a library
 * catalog and once with the real one registered. The reading benchmarks share one encoded level
 * and add a stage each: decoding the record, converting it to a runtime config, and loading it
 * from a file. They all use the same profile, so the results can be set side by side.
 */
#include "game/board/BoardModule.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"
#include "platform/io/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace QLX::Runtime;

namespace
{

LevelGenProfile FiveShelvesTwoRows()
{
    LevelGenProfile profile;
    profile.shelves = 5;
    profile.rowsPerShelf = 2;
    profile.lockedBooksPercent = 0.1f;
    profile.blockedSlotsPercent = 0.1f;
    return profile;
}

// Generates a level with the fixed seed 7, bakes it and writes it to memory, so the reading
// benchmarks work on the same input. Callers run it before their timed loop.
std::vector<uint8_t> EncodedLevel()
{
    const LevelGenProfile profile = FiveShelvesTwoRows();
    const auto config = LevelGenerator::Generate(7, &profile);
    const LevelBlobStatic blob = LevelBakeUtility::CreateBlob(config.get(), 1);
    Engine::IO::MemoryStream stream;
    LevelBlobStatic::WriteToStream(&blob, &stream);
    return stream.ToArray();
}

// Without a library catalog every generation logs its fallback; keep that out of the measurement.
struct QuietLog
{
    Engine::Core::Log::ScopedCapture capture;
};

void BM_GenerateFiveShelvesTwoRows(benchmark::State& state)
{
    QuietLog quiet;
    const LevelGenProfile profile = FiveShelvesTwoRows();
    // A new seed on every pass spreads the result over many levels instead of one lucky or unlucky
    // one.
    int32_t seed = 0;
    for (auto _ : state)
    {
        auto config = LevelGenerator::Generate(seed++, &profile);
        benchmark::DoNotOptimize(config);
        // Messages pile up in the capture for as long as it lives, so it is emptied on each pass
        // to keep memory from growing with the iteration count.
        quiet.capture.Clear();
    }
}
BENCHMARK(BM_GenerateFiveShelvesTwoRows)->Unit(benchmark::kMicrosecond);

// The same on the board's five-shelf library: the template is instantiated and measured on every generation.
void BM_GenerateFiveShelvesTwoRowsOnLibrary(benchmark::State& state)
{
    // The types are registered before the catalog asset is loaded.
    BoardModule::RegisterTypes();
    LevelGenProfile::RegisterTypes();
    const auto catalog = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    if (!catalog)
    {
        state.SkipWithError("no library catalog");
        return;
    }
    // The registry is shared by the whole process. The early return above comes before this line,
    // so it leaves nothing to undo.
    LibraryCatalogRegistry::Register(catalog);
    const LevelGenProfile profile = FiveShelvesTwoRows();
    int32_t seed = 0;
    for (auto _ : state)
    {
        auto config = LevelGenerator::Generate(seed++, &profile);
        benchmark::DoNotOptimize(config);
    }
    // Generates one more level just to name the library in use, so it has to come before the
    // registry is reset. The reset then keeps this catalog from the benchmarks that follow.
    state.SetLabel(LevelGenerator::Generate(0, &profile)->LibraryId());
    LibraryCatalogRegistry::ResetState();
}
BENCHMARK(BM_GenerateFiveShelvesTwoRowsOnLibrary)->Unit(benchmark::kMicrosecond);

void BM_ReadLevelRecord(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodedLevel();
    for (auto _ : state)
    {
        // Reading moves the stream's position, so every pass needs a new one over the same bytes.
        Engine::IO::MemoryStream stream(std::span<const uint8_t>(bytes.data(), bytes.size()));
        LevelBlobStatic blob = LevelBlobStatic::ReadFromStream(&stream);
        benchmark::DoNotOptimize(blob);
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(BM_ReadLevelRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadAndConvertLevelRecord(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodedLevel();
    for (auto _ : state)
    {
        Engine::IO::MemoryStream stream(std::span<const uint8_t>(bytes.data(), bytes.size()));
        // The difference from BM_ReadLevelRecord is the cost of the conversion.
        auto config = LevelBlobStatic::ReadFromStream(&stream).ToRuntimeConfig();
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_ReadAndConvertLevelRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadLevelFile(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "qlx_bench_level.qlx").string();
    // Written once, outside the timing; the loop only loads it.
    Engine::IO::File::WriteAllBytes(path, EncodedLevel());
    for (auto _ : state)
    {
        // Declared inside the loop so that no pass starts with the results of the one before.
        // Freeing them is therefore timed too.
        std::optional<LevelBlobStatic> blob;
        std::shared_ptr<const LevelRuntimeConfig> config;
        std::string error;
        LevelBakeUtility::TryLoad(path, blob, config, error);
        benchmark::DoNotOptimize(config);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLevelFile)->Unit(benchmark::kMicrosecond);

} // namespace
