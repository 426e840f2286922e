#pragma once

#include "game/board/BookMeta.h"
#include "game/board/BookVisualDescriptor.h"
#include "game/board/LevelDisorderSnapshot.h"
#include "game/board/LevelQolSettings.h"
#include "game/board/RuleId.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine::IO
{
class Stream;
}

namespace QLX::Runtime
{

class LevelRuntimeConfig;

// The in-memory record of a ".qlx" level file and the owner of its binary format. It validates nothing itself:
// sizes are checked when a config is built from it. Its arrays are never shared with a config.
class LevelBlobStatic
{
  public:
    // "QLXB" read most significant byte first; the file starts with the bytes 42 58 4C 51.
    static constexpr uint32_t Magic = 0x514C5842u;

    int32_t Version = 1;
    int32_t LevelNumber = 0;
    int32_t Seed = 0;
    std::string LibraryId;
    int32_t Shelves = 0;
    int32_t RowsPerShelf = 0;
    int32_t Columns = 0;
    // Empty means every shelf has Columns columns.
    std::vector<int32_t> ColumnsPerShelf;
    int32_t LogicalBandsPerShelf = 1;
    RuleId PrimaryRule = RuleId::None;
    RuleId SecondaryRule = RuleId::None;
    int32_t TimeSeconds = 0;
    LevelDisorderSnapshot Disorder;
    LevelQolSettings QoL;
    float EstimatedMinSwaps = 0.0f;
    std::vector<BookMeta> Catalog;
    std::vector<BookVisualDescriptor> Visuals;
    std::vector<int32_t> StartLayout;
    std::vector<int32_t> GoalLayout;
    std::vector<bool> LockedBooks;
    std::vector<bool> BlockedSlots;

    // Writes the whole record at the stream's position; the stream stays open.
    static void WriteToStream(const LevelBlobStatic* blob, Engine::IO::Stream* stream);
    // Reads one record from the stream's position. Every count is bounded by the bytes left before anything is
    // allocated, so a corrupt or foreign file fails with the end-of-data error instead of exhausting memory.
    static LevelBlobStatic ReadFromStream(Engine::IO::Stream* stream);
    // A whole level file: one record and nothing after it. An empty file or bytes after the last field are refused
    // as invalid data, so a damaged or spliced file never passes for a level.
    static LevelBlobStatic ReadFile(std::span<const uint8_t> bytes);
    static LevelBlobStatic FromRuntimeConfig(const LevelRuntimeConfig* config, int32_t levelNumber, int32_t version);
    // A new, validated config; the board model's errors pass through. Level files are shared between players, so
    // records that cannot be played are refused first, with an invalid-data error naming the field: a book whose Id
    // is not its index, an unknown rule or one of the wrong kind, a negative time, a time figure that is not a
    // finite, non-negative number, every book locked or every slot blocked.
    std::shared_ptr<const LevelRuntimeConfig> ToRuntimeConfig() const;
};

} // namespace QLX::Runtime
