// A level file as a player might share it: read, turn into a level, check both layouts against the rules, write it
// back. A file the reader takes must survive the whole way and write back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardValidator.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelBlobStatic.h"
#include "platform/io/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace
{

using QLX::Runtime::LevelBlobStatic;

std::vector<std::uint8_t> Write(const LevelBlobStatic& blob)
{
    Engine::IO::MemoryStream out;
    LevelBlobStatic::WriteToStream(&blob, &out);
    return out.ToArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Guard(
        [&]
        {
            const LevelBlobStatic blob = LevelBlobStatic::ReadFile(std::span<const std::uint8_t>(data, size));
            const std::vector<std::uint8_t> written = Write(blob);
            Fuzz::Require(Write(LevelBlobStatic::ReadFile(written)) == written,
                          "a level file read back does not write the same bytes");

            const auto config = blob.ToRuntimeConfig();
            using namespace QLX::Runtime;
            auto start = std::make_shared<BoardState>(config->Dimensions(), config->Catalog(), config->StartLayout());
            auto goal = std::make_shared<BoardState>(config->Dimensions(), config->Catalog(), config->GoalLayout());
            const BoardGrid grid(start, goal);
            const BoardValidator validator(config->PrimaryRule(), config->SecondaryRule(),
                                           config->LogicalBandsPerShelf());
            validator.Evaluate(grid);
            validator.Evaluate(BoardGrid(goal, goal));
            const LevelBlobStatic copy =
                LevelBlobStatic::FromRuntimeConfig(config.get(), blob.LevelNumber, blob.Version);
            copy.ToRuntimeConfig();
        });
    return 0;
}
