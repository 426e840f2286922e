/*
 * Reads, writes and inspects whole files through POSIX calls, turning errno into the engine's
 * errors. Except for appending, content is written through WriteReplacing, which fills a temporary
 * file and renames it into place, so a reader sees the old content or the new one, not a mixture.
 * The Atomic methods differ from the plain ones only in also syncing the file and its folder to
 * disk. Reading goes through ReadAllBytes, and text is then stripped of its BOM and sanitized.
 */
#include "platform/io/File.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/io/Path.h"
#include "platform/io/detail/FileSystemErrors.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::IO
{

namespace
{

constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Owns one descriptor and closes it when a throw leaves the scope. Copying is off because two
// owners would close the same number twice.
class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor()
    {
        if (_fd >= 0)
        {
            ::close(_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _fd; }
    // Closing reports errors (delayed write failures on some file systems), so callers check it.
    int Close()
    {
        const int result = ::close(_fd);
        // Cleared even when close fails, so the destructor does not close a number that may by
        // then belong to another file.
        _fd = -1;
        return result;
    }

  private:
    int _fd;
};

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool WriteFully(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty())
    {
        // write may take fewer bytes than offered, so the loop moves on by what was written. After
        // a false result errno still tells the caller why.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Returns a descriptor the caller must close. Opening a directory for reading succeeds on POSIX,
// hence the separate check after open.
int OpenForRead(const std::string& path)
{
    int fd = -1;
    do
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        detail::ThrowForErrno(errno, path);
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        ::close(fd);
        throw Core::IOError("The path '" + path + "' is a directory, not a file.");
    }
    return fd;
}

// Makes the rename itself last through a crash, since the new name is stored in the folder. This
// is best effort: the file is already in place, so failures are not reported.
void SyncFolderOf(const std::string& path)
{
    // Built in one expression: assigning a literal to the name afterwards trips a GCC 12 -Wrestrict false positive.
    const std::string parent = Path::GetDirectoryName(path);
    const std::string dir = parent.empty() ? std::string(".") : parent;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the pieces into a temporary file beside `path` and renames it over `path`. On any failure the temporary
// file is removed and the previous file stays as it was.
void WriteReplacing(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces, bool durable)
{
    detail::RequirePath(path, "path");
    // The temporary file sits beside the target because rename cannot cross file systems.
    const std::string temp = detail::TempPathBeside(path);
    // O_EXCL makes open fail if the temporary name already exists, so no other file is
    // overwritten.
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
    {
        const int err = errno;
        detail::ThrowForErrno(err, path);
    }
    // Takes the error by value, so it is fixed before unlink can change errno.
    auto fail = [&](int err)
    {
        ::unlink(temp.c_str());
        detail::ThrowForErrno(err, path);
    };
    struct stat previous
    {
    };
    // The rename puts a new file in place of the old one, so the old permission bits are copied
    // over first. Without a previous file, 0666 less the umask applies.
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
    {
        ::fchmod(fd.Get(), previous.st_mode & 07777);
    }
    for (const auto& piece : pieces)
    {
        if (!WriteFully(fd.Get(), piece))
        {
            fail(errno);
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content.
    if (durable && ::fsync(fd.Get()) != 0)
    {
        fail(errno);
    }
    if (fd.Close() != 0)
    {
        fail(errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
    {
        fail(errno);
    }
    if (durable)
    {
        SyncFolderOf(path);
    }
}

void WriteText(const std::string& path, std::string_view text, bool withBom, bool durable)
{
    // The BOM is a piece of its own, so the text need not be copied to put it in front; without a
    // BOM that piece is empty and writes nothing.
    const std::array<std::span<const std::uint8_t>, 2> pieces{withBom ? AsBytes(kBom) : AsBytes({}), AsBytes(text)};
    WriteReplacing(path, pieces, durable);
}

struct stat StatOrThrow(const std::string& path)
{
    detail::RequirePath(path, "path");
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
    {
        detail::ThrowForErrno(errno, path);
    }
    // A directory is reported as a missing file, in line with File::Exists.
    if (S_ISDIR(info.st_mode))
    {
        throw Core::FileNotFoundError("Could not find file '" + path + "'.");
    }
    return info;
}

} // namespace

bool File::Exists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void File::Delete(const std::string& path)
{
    detail::RequirePath(path, "path");
    // A file that is already gone, or whose parent is not a folder, counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
    {
        detail::ThrowForErrno(errno, path);
    }
}

void File::Copy(const std::string& source, const std::string& destination, bool overwrite)
{
    detail::RequirePath(source, "source");
    detail::RequirePath(destination, "destination");
    if (!overwrite && File::Exists(destination))
    {
        throw Core::IOError("The file '" + destination + "' already exists.");
    }
    // The whole source is in memory before the destination is touched, so a failed read leaves the
    // destination as it was.
    const std::vector<std::uint8_t> bytes = ReadAllBytes(source);
    const std::array<std::span<const std::uint8_t>, 1> pieces{std::span<const std::uint8_t>(bytes)};
    WriteReplacing(destination, pieces, false);
}

std::vector<std::uint8_t> File::ReadAllBytes(const std::string& path)
{
    detail::RequirePath(path, "path");
    FileDescriptor fd(OpenForRead(path));
    std::vector<std::uint8_t> bytes;
    struct stat info
    {
    };
    // The size only saves reallocations. The loop below reads until the end, so a file that
    // reports 0 or grows meanwhile is still read.
    if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0)
    {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::array<std::uint8_t, 65536> chunk{};
    for (;;)
    {
        const ssize_t count = ::read(fd.Get(), chunk.data(), chunk.size());
        if (count < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            detail::ThrowForErrno(errno, path);
        }
        if (count == 0)
        {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
}

std::string File::ReadAllText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Core::Strings::SanitizeUtf8(Core::Strings::StripUtf8Bom(text));
}

void File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::array<std::span<const std::uint8_t>, 1> pieces{bytes};
    WriteReplacing(path, pieces, false);
}

void File::WriteAllText(const std::string& path, std::string_view text, bool withBom)
{
    WriteText(path, text, withBom, false);
}

void File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::array<std::span<const std::uint8_t>, 1> pieces{bytes};
    WriteReplacing(path, pieces, true);
}

void File::WriteAllTextAtomic(const std::string& path, std::string_view text, bool withBom)
{
    WriteText(path, text, withBom, true);
}

void File::AppendAllText(const std::string& path, std::string_view text)
{
    detail::RequirePath(path, "path");
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
    {
        detail::ThrowForErrno(errno, path);
    }
    // Close runs only after a full write, so errno belongs to whichever call failed.
    if (!WriteFully(fd.Get(), AsBytes(text)) || fd.Close() != 0)
    {
        detail::ThrowForErrno(errno, path);
    }
}

std::int64_t File::Length(const std::string& path)
{
    return static_cast<std::int64_t>(StatOrThrow(path).st_size);
}

std::int64_t File::LastWriteTimeUtc(const std::string& path)
{
    const struct stat info = StatOrThrow(path);
    // One tick is 100 ns: 2 s and 500 ns after the epoch add 20,000,000 + 5 ticks.
    return kUnixEpochTicks + static_cast<std::int64_t>(info.st_mtim.tv_sec) * 10000000LL +
           static_cast<std::int64_t>(info.st_mtim.tv_nsec) / 100;
}

} // namespace Engine::IO
