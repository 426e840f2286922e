/*
 * Builds a zip archive under a temporary name and moves it to its final path on Close. The
 * constructor opens the temporary archive, AddFile copies each source file into memory and
 * registers it, and Close has libzip write everything before the rename. Until then the target
 * path is left as it was, and destroying an unclosed writer drops the work. A null archive pointer
 * in the state marks the writer as closed.
 */
#include "platform/io/ZipWriter.h"

#include "platform/core/Errors.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/detail/FileSystemErrors.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace Engine::IO
{

namespace
{

// End-of-central-directory record of an archive without entries; libzip writes no file at all in that case.
constexpr std::array<std::uint8_t, 22> kEmptyArchive{0x50, 0x4B, 0x05, 0x06};

// Copies the text, which belongs to the archive, so call it before the archive is discarded.
std::string ZipErrorText(zip_t* archive)
{
    zip_error_t* error = zip_get_error(archive);
    return error != nullptr ? zip_error_strerror(error) : "unknown zip error";
}

// The name as an error message shows it: control characters escaped, long names cut with their length said.
std::string ShownName(const std::string& name)
{
    constexpr size_t kShown = 80;
    std::string shown;
    // The limit counts bytes of the name, not of the output: a newline is one byte but shows as
    // the four characters "\x0A".
    for (size_t i = 0; i < name.size() && i < kShown; ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
        else
            shown.push_back(static_cast<char>(c));
    }
    if (name.size() > kShown)
        shown += "... (" + std::to_string(name.size()) + " bytes)";
    return shown;
}

// Entry names are unpacked as paths on the receiving side: a name that could land outside the archive's folder
// there, or that the zip format cannot hold whole, is refused rather than stored as given or cut.
void CheckEntryName(const std::string& name)
{
    auto refuse = [&](const std::string& why)
    { throw Core::ArgumentError("entryName", "The entry name '" + ShownName(name) + "' " + why); };
    // Emptiness is tested first because front() on an empty string is undefined.
    if (name.empty() || name.front() == '/')
        throw Core::ArgumentError("entryName",
                                  name.empty() ? "An entry name must be a relative path."
                                               : "The entry name '" + ShownName(name) + "' must be a relative path.");
    if (name.size() > 0xFFFF)
        refuse("is longer than the 65535 bytes a zip entry name can hold.");
    for (const char c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            refuse("holds a control character.");
        if (c == '\\')
            refuse("holds a backslash, which some unpackers take for a folder separator.");
        if (c == ':')
            refuse("holds a ':', a drive or stream name on Windows.");
    }
    // Checked before the segments, so "a/" gets this message and not the one about empty segments.
    if (name.back() == '/')
        refuse("ends with '/', which names a folder, not a file.");
    size_t start = 0;
    // Looks at whole segments between slashes: "a/../b" is refused at its second segment and
    // "a//b" at the empty one, while "a..b" passes.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view segment(name.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            refuse("holds an empty, '.' or '..' segment.");
        start = end + 1;
    }
}

} // namespace

struct ZipWriter::State
{
    std::string path;
    std::string tempPath;
    zip_t* archive = nullptr;
    int entries = 0;
};

ZipWriter::ZipWriter(std::string path) : _state(std::make_unique<State>())
{
    // Must come before the move below, which empties the parameter.
    detail::RequirePath(path, "path");
    _state->path = std::move(path);
    _state->tempPath = detail::TempPathBeside(_state->path);
    // libzip touches the disk only when closing; a missing folder is reported now, where the caller asked.
    std::string folder = Path::GetDirectoryName(_state->path);
    struct stat info
    {
    };
    // A bare file name has no folder part and means the current directory.
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        throw Core::DirectoryNotFoundError("Could not find a part of the path '" + _state->path + "'.");
    }
    int errorCode = 0;
    // ZIP_EXCL makes the open fail if the temporary name already exists, so another file is not
    // overwritten.
    _state->archive = zip_open(_state->tempPath.c_str(), ZIP_CREATE | ZIP_EXCL, &errorCode);
    if (_state->archive == nullptr)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        // Copied because zip_error_fini frees the text.
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Core::IOError("Could not create the archive '" + _state->path + "': " + text);
    }
}

ZipWriter::~ZipWriter()
{
    if (_state != nullptr && _state->archive != nullptr)
    {
        // Reached when Close was not called: the entries are dropped without being written.
        zip_discard(_state->archive);
        ::unlink(_state->tempPath.c_str());
    }
}

void ZipWriter::AddFile(const std::string& sourcePath, const std::string& entryName)
{
    if (_state->archive == nullptr)
    {
        throw Core::InvalidOperationError("The archive is already closed.");
    }
    // A bad name is refused before the source file is read.
    CheckEntryName(entryName);
    const std::vector<std::uint8_t> bytes = File::ReadAllBytes(sourcePath);
    struct stat info
    {
    };
    // Falls back to the current time when the source's modification time can't be read.
    const time_t modified = ::stat(sourcePath.c_str(), &info) == 0 ? info.st_mtime : time(nullptr);

    // The archive owns the copy and frees it, whether the add succeeds or the source is freed on failure.
    void* data = nullptr;
    if (!bytes.empty())
    {
        // Needs malloc because libzip releases the buffer with free(). The copy must outlive this
        // call, as libzip reads it only when the archive is closed, so all added files stay in
        // memory until then.
        data = std::malloc(bytes.size());
        if (data == nullptr)
        {
            throw Core::IOError("Out of memory while adding '" + sourcePath + "' to the archive.");
        }
        std::memcpy(data, bytes.data(), bytes.size());
    }
    // The last argument hands the buffer to the source. An empty file passes a null pointer with
    // length 0 and nothing to free.
    zip_source_t* source = zip_source_buffer(_state->archive, data, bytes.size(), data != nullptr ? 1 : 0);
    if (source == nullptr)
    {
        // No source was made, so the buffer still belongs to this method.
        std::free(data);
        throw Core::IOError("Could not add '" + entryName + "': " + ZipErrorText(_state->archive));
    }
    // On success the archive owns the source; on failure it must be freed here. Without
    // ZIP_FL_OVERWRITE, a name already in the archive makes this fail.
    const zip_int64_t index = zip_file_add(_state->archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0)
    {
        zip_source_free(source);
        throw Core::IOError("Could not add '" + entryName + "': " + ZipErrorText(_state->archive));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(_state->archive, entry, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(_state->archive, entry, modified, 0) != 0)
    {
        throw Core::IOError("Could not add '" + entryName + "': " + ZipErrorText(_state->archive));
    }
    ++_state->entries;
}

void ZipWriter::Close()
{
    if (_state->archive == nullptr)
    {
        return;
    }
    zip_t* archive = _state->archive;
    // With no entries there is no temporary file to rename, so the fixed empty archive is written
    // straight to the target.
    if (_state->entries == 0)
    {
        zip_discard(archive);
        _state->archive = nullptr;
        File::WriteAllBytesAtomic(_state->path, kEmptyArchive);
        return;
    }
    if (zip_close(archive) != 0)
    {
        // A failed zip_close leaves the archive open: its error text is read first, then it is
        // discarded.
        const std::string text = ZipErrorText(archive);
        zip_discard(archive);
        _state->archive = nullptr;
        ::unlink(_state->tempPath.c_str());
        throw Core::IOError("Could not write the archive '" + _state->path + "': " + text);
    }
    // zip_close has freed the handle, so it is cleared before anything can throw and the
    // destructor won't discard it again.
    _state->archive = nullptr;
    // Replaces an existing target in one step, so readers see either the old file or the finished
    // archive.
    if (::rename(_state->tempPath.c_str(), _state->path.c_str()) != 0)
    {
        // Saved before unlink() can change errno.
        const int err = errno;
        ::unlink(_state->tempPath.c_str());
        detail::ThrowForErrno(err, _state->path);
    }
}

} // namespace Engine::IO
