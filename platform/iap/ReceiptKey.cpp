#include "platform/iap/ReceiptKey.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Hex.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Engine::Iap
{

namespace
{

std::string Trimmed(const std::string& text)
{
    return Core::Strings::Trim(text, " \t\r\n");
}

// Writes a fresh key beside the target and links it into place without replacing: when another reader created
// the file first, both end up with that one.
std::string CreateKeyFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes(32);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw Core::IOError("No random source for the receipt key.");
    const std::string key = IO::Hex::Lower(bytes);
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Core::IOError("Cannot create the receipt key file: " + std::string(std::strerror(errno)));
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
    {
        ::unlink(temp.c_str());
        throw Core::IOError("Cannot write the receipt key file.");
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked != 0 && linkError != EEXIST)
        throw Core::IOError("Cannot place the receipt key file: " + std::string(std::strerror(linkError)));
    return linked == 0 ? key : Trimmed(IO::File::ReadAllText(path));
}

} // namespace

std::string ReceiptKey::KeyFilePath()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "Secrets/iap_receipt.key");
}

std::string ReceiptKey::Resolve(const std::string& setting)
{
    if (!setting.empty())
        return setting;
    if (const char* env = std::getenv(EnvironmentVariable); env != nullptr && *env != '\0')
        return env;
    const std::string path = KeyFilePath();
    if (IO::File::Exists(path))
    {
        const std::string key = Trimmed(IO::File::ReadAllText(path));
        if (!key.empty())
            return key;
    }
    const std::string folder = IO::Path::GetDirectoryName(path);
    IO::Directory::Create(folder);
    ::chmod(folder.c_str(), 0700);
    if (IO::File::Exists(path))
        IO::File::Delete(path);
    return CreateKeyFile(path);
}

} // namespace Engine::Iap
