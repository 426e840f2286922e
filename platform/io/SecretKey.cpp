/*
 * Finds a signing key and supplies the HMAC, comparison and random bytes used with it. Resolve
 * tries its sources in order and, when none yields a non-empty key, has CreateKeyFile make one
 * from RandomHex and store it. HmacSha256Hex uses the key's characters as they stand, so a key in
 * hex is not decoded first.
 */
#include "platform/io/SecretKey.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Hex.h"
#include "platform/io/Path.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Engine::IO
{

namespace
{

// Writes a fresh key beside the target and links it into place without replacing: when another process created
// the file first, both end up with that one.
std::string CreateKeyFile(const std::string& path)
{
    const std::string key = SecretKey::RandomHex(32);
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Core::IOError("Cannot create the key file: " + std::string(std::strerror(errno)));
    // Flushed before the link below, so the final name appears only after the whole key was
    // written.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
    {
        ::unlink(temp.c_str());
        throw Core::IOError("Cannot write the key file.");
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    // Saved at once, because unlink() may overwrite errno.
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked != 0 && linkError != EEXIST)
        throw Core::IOError("Cannot place the key file: " + std::string(std::strerror(linkError)));
    // On EEXIST the key made here is dropped and the stored one is returned.
    return linked == 0 ? key : Core::Strings::Trim(File::ReadAllText(path), " \t\r\n");
}

} // namespace

std::string SecretKey::Resolve(const std::string& setting, const char* environmentVariable,
                               const std::string& keyFilePath)
{
    if (!setting.empty())
        return setting;
    // A variable that is set but empty counts as unset.
    if (environmentVariable != nullptr)
        if (const char* env = std::getenv(environmentVariable); env != nullptr && *env != '\0')
            return env;
    if (File::Exists(keyFilePath))
    {
        const std::string key = Core::Strings::Trim(File::ReadAllText(keyFilePath), " \t\r\n");
        if (!key.empty())
            return key;
    }
    const std::string folder = Path::GetDirectoryName(keyFilePath);
    Directory::Create(folder);
    ::chmod(folder.c_str(), 0700);
    // link() refuses an existing name, so a blank file left here would make CreateKeyFile read
    // back an empty key.
    if (File::Exists(keyFilePath))
        File::Delete(keyFilePath);
    return CreateKeyFile(keyFilePath);
}

std::string SecretKey::HmacSha256Hex(const std::string& key, const std::string& data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    return Hex::Lower(std::vector<std::uint8_t>(mac, mac + length));
}

bool SecretKey::ConstantTimeEquals(const std::string& a, const std::string& b)
{
    // CRYPTO_memcmp takes one length for both buffers, so the sizes must match first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string SecretKey::RandomHex(std::size_t bytes)
{
    std::vector<std::uint8_t> buffer(bytes);
    // Zero bytes skip the generator and give an empty string; 32 bytes give 64 hex characters.
    if (bytes > 0 && RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        throw Core::IOError("No random source for a key.");
    return Hex::Lower(buffer);
}

} // namespace Engine::IO
