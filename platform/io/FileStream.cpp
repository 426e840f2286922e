/*
 * Puts a C stdio handle behind the stream interface, for reading or for writing as fixed at
 * construction. Operations on the handle first check that it is still open and then, for Read and
 * Write, that the mode allows them; C library failures become exceptions through Fail and the
 * stored path. Close empties the handle, which is the one mark of a closed stream.
 */
#include "platform/io/FileStream.h"

#include "platform/core/Errors.h"
#include "platform/io/detail/FileSystemErrors.h"

#include <cerrno>
#include <sys/stat.h>

namespace Engine::IO
{

FileStream::FileStream(const std::string& path, FileMode mode) : _path(path), _mode(mode)
{
    detail::RequirePath(path, "path");
    _file = std::fopen(path.c_str(), mode == FileMode::Read ? "rbe" : "wbe");
    if (_file == nullptr)
    {
        detail::ThrowForErrno(errno, path);
    }
    // On Linux, fopen can open a directory for reading and the trouble shows up only at the first
    // read, so it is caught here. The handle is closed by hand because the destructor does not run
    // when a constructor throws.
    struct stat info
    {
    };
    if (::fstat(fileno(_file), &info) == 0 && S_ISDIR(info.st_mode))
    {
        std::fclose(_file);
        _file = nullptr;
        throw Core::IOError("The path '" + path + "' is a directory, not a file.");
    }
}

FileStream::~FileStream()
{
    // A destructor must not throw, so a failing last flush goes unreported here; call Close first
    // to learn of it.
    if (_file != nullptr)
    {
        std::fclose(_file);
    }
}

void FileStream::RequireOpen() const
{
    if (_file == nullptr)
    {
        throw Core::InvalidOperationError("Cannot access a closed file.");
    }
}

void FileStream::Fail(int err) const
{
    detail::ThrowForErrno(err, _path);
}

std::int64_t FileStream::Length() const
{
    RequireOpen();
    // Bytes still in the stdio buffer are not yet part of the size fstat reports, so they are
    // flushed first.
    if (_mode == FileMode::Write && std::fflush(_file) != 0)
    {
        Fail(errno);
    }
    struct stat info
    {
    };
    if (::fstat(fileno(_file), &info) != 0)
    {
        Fail(errno);
    }
    return static_cast<std::int64_t>(info.st_size);
}

std::int64_t FileStream::Position() const
{
    RequireOpen();
    const off_t position = ::ftello(_file);
    if (position < 0)
    {
        Fail(errno);
    }
    return static_cast<std::int64_t>(position);
}

void FileStream::SetPosition(std::int64_t position)
{
    if (position < 0)
    {
        throw Core::ArgumentOutOfRangeError("position", "The position cannot be negative.");
    }
    Seek(position, SeekOrigin::Begin);
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    RequireOpen();
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (::fseeko(_file, static_cast<off_t>(offset), whence) != 0)
    {
        // The whence value is one of the three standard ones, so EINVAL is taken as a target
        // before the start of the file.
        if (errno == EINVAL)
        {
            throw Core::IOError("An attempt was made to move the position before the beginning of the stream.");
        }
        Fail(errno);
    }
    // Returns the new absolute position: Seek(-4) from the end of a 10-byte file gives 6.
    return Position();
}

std::size_t FileStream::Read(std::span<std::uint8_t> buffer)
{
    RequireOpen();
    if (_mode != FileMode::Read)
    {
        throw Core::NotSupportedError("Stream does not support reading.");
    }
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), _file);
    // A short count without an error is the end of the file, so callers see a smaller count, then
    // 0.
    if (count < buffer.size() && std::ferror(_file))
    {
        Fail(errno);
    }
    return count;
}

void FileStream::Write(std::span<const std::uint8_t> bytes)
{
    RequireOpen();
    if (_mode != FileMode::Write)
    {
        throw Core::NotSupportedError("Stream does not support writing.");
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size())
    {
        Fail(errno);
    }
}

void FileStream::Flush()
{
    RequireOpen();
    if (std::fflush(_file) != 0)
    {
        Fail(errno);
    }
}

void FileStream::Close()
{
    if (_file == nullptr)
    {
        return;
    }
    // The handle is released even when fclose fails, so the member is cleared first; otherwise the
    // destructor would close it a second time.
    std::FILE* file = _file;
    _file = nullptr;
    if (std::fclose(file) != 0)
    {
        Fail(errno);
    }
}

} // namespace Engine::IO
