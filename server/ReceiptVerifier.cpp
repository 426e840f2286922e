/*
 * Decides whether a purchase receipt was signed with the server's key and matches the claimed
 * product and transaction, and finds or creates that key. Check bounds the receipt text before
 * parsing it, recomputes the payload's HMAC through Sign, and takes the product and transaction
 * from the payload only once the signature matches. ResolveKey is static and touches no instance;
 * a verifier built with an empty key refuses every receipt. The key is used as text throughout, so
 * a hex key is never decoded back to bytes.
 */
#include "server/ReceiptVerifier.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/io/Directory.h"
#include "platform/io/Hex.h"
#include "platform/io/Sha256.h"
#include "server/detail/JsonFields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QLX::Server
{
namespace
{

constexpr size_t kMaxReceiptBytes = 16 * 1024;
constexpr size_t kBlock = 64;
constexpr const char* kKeyEnvironment = "QLX_IAP_RECEIPT_KEY";

// HMAC-SHA256 over two passes: the text is hashed behind the key block XORed with 0x36, then that
// digest is hashed behind the key block XORed with 0x5c.
std::array<std::uint8_t, 32> Hmac(const std::string& key, const std::string& text)
{
    std::array<std::uint8_t, kBlock> block{};
    // The key has to fill exactly one block. An 80-byte key becomes its 32-byte digest followed by
    // 32 zeros; a 64-byte key is used as it is.
    if (key.size() > kBlock)
    {
        const auto digest = Engine::IO::Sha256(std::string_view(key));
        std::copy(digest.begin(), digest.end(), block.begin());
    }
    else
    {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::vector<std::uint8_t> inner(kBlock + text.size());
    for (size_t i = 0; i < kBlock; ++i)
        inner[i] = block[i] ^ 0x36;
    std::copy(text.begin(), text.end(), inner.begin() + kBlock);
    const auto innerDigest = Engine::IO::Sha256(std::span<const std::uint8_t>(inner));
    std::vector<std::uint8_t> outer(kBlock + innerDigest.size());
    for (size_t i = 0; i < kBlock; ++i)
        outer[i] = block[i] ^ 0x5c;
    std::copy(innerDigest.begin(), innerDigest.end(), outer.begin() + kBlock);
    return Engine::IO::Sha256(std::span<const std::uint8_t>(outer));
}

// Compares without stopping at the first difference, so the time taken tells nothing about the signature.
bool ConstantTimeEquals(const std::string& a, const std::string& b)
{
    // Leaving early here reveals only the length, which Check has already required to be 64.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string Trim(const std::string& text)
{
    return Engine::Core::Strings::Trim(text, " \t\r\n");
}

// A file that cannot be opened reads as an empty key, which ResolveKey takes as a reason to create
// one. Trimming lets the file end in a newline without changing the key.
std::string ReadKeyFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Trim(text.str());
}

// 32 random bytes give 64 hex characters, so the text fills one HMAC block and is not hashed down
// first.
std::string RandomKeyText()
{
    std::random_device device;
    std::array<std::uint8_t, 32> bytes{};
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(device());
    return Engine::IO::Hex::Lower(bytes);
}

// Writes the new key to a private temporary file and links it into place, which fails when another process
// created the key first; either way the file's key is the one used.
void CreateKeyFile(const std::string& path)
{
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Engine::Core::IOError("[SERVER] Could not create the receipt key file.");
    const std::string key = RandomKeyText();
    // A short write counts as a failure, and the data is synced before the link, so the final name
    // never points at a partly written key.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST means another process linked its key first, which counts as success. errno must be
    // read before unlink, which could overwrite it.
    const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(temporary.c_str());
    if (!linked)
        throw Engine::Core::IOError("[SERVER] Could not store the receipt key file.");
}

} // namespace

ReceiptVerifier::ReceiptVerifier(std::string key) : _key(std::move(key)) {}

std::string ReceiptVerifier::Sign(const std::string& key, const std::string& text)
{
    return Engine::IO::Hex::Lower(Hmac(key, text));
}

ReceiptCheck ReceiptVerifier::Check(const std::string& receipt, const std::string& productId,
                                    const std::string& transactionId) const
{
    ReceiptCheck check;
    // Returns a copy of the result so far: a refusal after the payload was read still carries its
    // ids, so callers must look at `valid` first.
    const auto refuse = [&check](const char* reason)
    {
        check.valid = false;
        check.reason = reason;
        return check;
    };
    if (_key.empty())
        return refuse("no receipt key configured");
    // Size and nesting are bounded on the raw text, before the parser spends memory or stack on
    // it.
    if (receipt.empty() || receipt.size() > kMaxReceiptBytes || detail::NestingDepth(receipt) > 4)
        return refuse("receipt malformed");

    // With exceptions turned off, a syntax error yields a discarded value, which is not an object
    // and is refused below.
    nlohmann::json root = nlohmann::json::parse(receipt, nullptr, false);
    if (!root.is_object())
        return refuse("receipt malformed");
    const std::string payload = detail::ReadString(root, "Payload");
    const std::string signature = detail::ReadString(root, "Signature");
    const std::string receiptTransaction = detail::ReadString(root, "TransactionID");
    // A SHA-256 digest is 32 bytes, hence 64 hex characters. Sign writes lower case, so an
    // upper-case signature does not match.
    if (payload.empty() || signature.size() != 64)
        return refuse("receipt malformed");
    if (!ConstantTimeEquals(Sign(_key, payload), signature))
        return refuse("signature invalid");

    nlohmann::json body = nlohmann::json::parse(payload, nullptr, false);
    if (!body.is_object() || detail::NestingDepth(payload) > 4)
        return refuse("payload malformed");
    check.productId = detail::ReadString(body, "productId");
    check.transactionId = detail::ReadString(body, "transactionId");
    if (check.productId.empty() || check.transactionId.empty())
        return refuse("payload incomplete");
    if (check.productId != productId)
        return refuse("product mismatch");
    // The outer TransactionID lies outside the signed text, so it counts only when it equals the
    // signed one.
    if (check.transactionId != receiptTransaction)
        return refuse("transaction mismatch");
    if (!transactionId.empty() && transactionId != check.transactionId)
        return refuse("transaction mismatch");
    check.valid = true;
    return check;
}

std::string ReceiptVerifier::ResolveKey(const std::string& explicitKey, const std::string& dataDirectory)
{
    if (!explicitKey.empty())
        return explicitKey;
    // A variable that is set but empty counts as unset, and the search goes on to the file.
    if (const char* fromEnvironment = std::getenv(kKeyEnvironment); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    if (dataDirectory.empty())
        return {};
    const std::string folder = dataDirectory + "/Secrets";
    const std::string path = folder + "/iap_receipt.key";
    std::string key = ReadKeyFile(path);
    if (!key.empty())
        return key;
    Engine::IO::Directory::Create(folder);
    ::chmod(folder.c_str(), 0700);
    CreateKeyFile(path);
    // Read back instead of returning the generated text: when another process won the race, its
    // key is the one on disk and both must use it.
    return ReadKeyFile(path);
}

} // namespace QLX::Server
