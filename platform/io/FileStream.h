#pragma once

#include "platform/io/Stream.h"

#include <cstdio>
#include <string>

namespace Engine::IO
{

enum class FileMode
{
    // Opens an existing file for reading.
    Read,
    // Creates the file, or truncates an existing one, for writing.
    Write,
};

// A buffered file stream. A write stream replaces the content in place; for all-or-nothing replacement write into a
// MemoryStream and hand its bytes to File::WriteAllBytesAtomic.
class FileStream : public Stream
{
  public:
    FileStream(const std::string& path, FileMode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool CanRead() const override { return _file != nullptr && _mode == FileMode::Read; }
    bool CanWrite() const override { return _file != nullptr && _mode == FileMode::Write; }
    bool CanSeek() const override { return _file != nullptr; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> bytes) override;
    void Flush() override;
    // Flushes and closes; a failing flush throws IOError.
    void Close() override;

    const std::string& Name() const { return _path; }

  private:
    void RequireOpen() const;
    [[noreturn]] void Fail(int err) const;

    std::string _path;
    FileMode _mode;
    std::FILE* _file = nullptr;
};

} // namespace Engine::IO
