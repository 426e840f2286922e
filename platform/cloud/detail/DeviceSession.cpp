/*
 * Stores one session token per environment as a file in the device data folder. PathOf maps the
 * environment to a file name, and Read, Write and Clear all go through it, so they agree on the
 * file. Write replaces the token by way of a temporary file, and Read accepts only text in the
 * exact token form.
 */
#include "platform/cloud/detail/DeviceSession.h"

#include "platform/core/Errors.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Hex.h"
#include "platform/io/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Cloud::detail
{
namespace
{

// Dots and slashes are not plain, so a name such as "../x" can't lead out of the folder; it is
// written as hex instead.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string Folder()
{
    return IO::Paths::PersistentData() + "/CloudSession";
}

// Exactly 64 lower-case hex digits; a trailing newline would make 65 characters and fail. Write
// doesn't check this form, so a token must have it to be read back.
bool IsToken(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

// "production" gives "production.token", while "a b" gives "env-612062.token".
std::string DeviceSession::PathOf(const std::string& environment)
{
    // Environment names come from settings; anything but a plain name is written as hex so it stays one file name.
    const std::string name =
        IsPlainName(environment)
            ? environment
            : "env-" + IO::Hex::Lower(
                           std::span(reinterpret_cast<const std::uint8_t*>(environment.data()), environment.size()));
    return Folder() + "/" + name + ".token";
}

std::optional<std::string> DeviceSession::Read(const std::string& environment)
{
    const std::string path = PathOf(environment);
    if (!IO::File::Exists(path))
        return std::nullopt;
    try
    {
        const std::string text = IO::File::ReadAllText(path);
        if (IsToken(text))
            return text;
    }
    catch (const Core::IOError&)
    {
    }
    // An unreadable or damaged token is no session.
    return std::nullopt;
}

void DeviceSession::Write(const std::string& environment, const std::string& token)
{
    // The folder must exist before the temporary file can be created in it.
    IO::Directory::Create(Folder());
    ::chmod(Folder().c_str(), 0700);
    const std::string path = PathOf(environment);
    const std::string temporary = path + ".tmp";
    // Created private (0600) before the secret is written, then renamed over the old token.
    ::unlink(temporary.c_str());
    // O_EXCL fails if the file exists, which is why a leftover from an interrupted write is
    // unlinked first.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Core::IOError("[Cloud] Could not store the session on this device (errno " + std::to_string(errno) +
                            ").");
    // A short write counts as failure. The fsync comes before the rename, so the final name isn't
    // given to contents that are not yet flushed.
    const bool written =
        ::write(fd, token.data(), token.size()) == static_cast<ssize_t>(token.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // After a failed write the rename is skipped, and the previous token stays in place.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        throw Core::IOError("[Cloud] Could not store the session on this device.");
    }
}

// Removes only the device copy; the session row in the cloud database is deleted separately.
void DeviceSession::Clear(const std::string& environment)
{
    IO::File::Delete(PathOf(environment));
}

// Goes through Read, so a damaged file counts as absent.
bool DeviceSession::Exists(const std::string& environment)
{
    return Read(environment).has_value();
}

} // namespace Engine::Cloud::detail
