#pragma once

// Small helpers shared by the fuzz targets. Header-only: each target is one translation unit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Fuzz
{

// A broken promise of the code under test: report it and stop, so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

// Runs one input. A refusal (any error the readers throw for bad data) is the sound outcome; running out of
// memory or a length error means some count from the input went unchecked, which is a finding.
template <class F> void Guard(F&& body)
{
    try
    {
        body();
    }
    catch (const std::bad_alloc&)
    {
        Fail("allocation failed: an input-driven size went unchecked");
    }
    catch (const std::length_error&)
    {
        Fail("length error: an input-driven size went unchecked");
    }
    catch (const std::exception&)
    {
    }
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// Splits an input into parts at every line that is exactly "----"; multi-file targets take one part per file.
inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size, std::size_t maxParts)
{
    std::vector<std::string> parts(1);
    const std::string_view text = Text(data, size);
    std::size_t pos = 0;
    while (pos <= text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line == "----" && parts.size() < maxParts)
            parts.emplace_back();
        else
        {
            parts.back().append(line);
            if (end < text.size())
                parts.back().push_back('\n');
        }
        pos = end + 1;
    }
    return parts;
}

// A folder of this process for targets that read files, emptied before each input and removed at exit.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = []
    {
        // Memory-backed when the machine has it: the file readers sync every write, which a disk makes slow.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qlx-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a scratch folder");
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(ScratchFolder(), ignored);
            });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline const std::filesystem::path& FreshScratchFolder()
{
    const std::filesystem::path& folder = ScratchFolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        Fail("cannot write a scratch file");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

} // namespace Fuzz
