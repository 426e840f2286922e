#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::IO
{

// Whole-file operations. Failures throw IOError kinds (FileNotFoundError, DirectoryNotFoundError, IOError).
// Every write goes to a temporary file in the same folder and is renamed over the target, so a failed write
// never leaves a torn file; the Atomic forms also flush the data to the disk before the rename.
class File
{
  public:
    static bool Exists(const std::string& path);
    // A missing file is fine.
    static void Delete(const std::string& path);
    static void Copy(const std::string& source, const std::string& destination, bool overwrite = false);

    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    // UTF-8; a leading BOM is dropped and invalid sequences read as U+FFFD.
    static std::string ReadAllText(const std::string& path);

    static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
    static void WriteAllText(const std::string& path, std::string_view text, bool withBom = false);
    static void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
    static void WriteAllTextAtomic(const std::string& path, std::string_view text, bool withBom = false);
    // Creates the file when absent.
    static void AppendAllText(const std::string& path, std::string_view text);

    static std::int64_t Length(const std::string& path);
    // 100 ns ticks since 0001-01-01 UTC.
    static std::int64_t LastWriteTimeUtc(const std::string& path);
};

} // namespace Engine::IO
