/*
 * Issues signed access codes and checks them. Both directions get the key from the same call and
 * sign the payload text rather than its hex, so a code verifies only while the key stays the same.
 * Checking goes from shape to hex to signature, and the JSON is parsed only once the signature
 * matches.
 */
#include "platform/playgames/ServerAuthCode.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/io/Hex.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/SecretKey.h"
#include "platform/playgames/detail/PlayGamesState.h"

#include <cstdint>
#include <vector>

namespace Engine::PlayGames
{

namespace
{

// Upper-case digits give -1 too, as issued codes are written in lower case.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> FromHex(const std::string& hex)
{
    // An odd length has no whole last byte, and would make the loop read past the final digit.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The pair 7b becomes 7 * 16 + 11 = 123, the opening brace of a JSON object.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string ToHex(const std::string& text)
{
    return IO::Hex::Lower(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace

std::string ServerAuthCode::KeyFilePath()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "Secrets/playgames_auth.key");
}

std::string ServerAuthCode::Key()
{
    return IO::SecretKey::Resolve(detail::AuthCodeKeySetting(), EnvironmentVariable, KeyFilePath());
}

std::string ServerAuthCode::Issue(const std::string& accountId)
{
    IO::JsonValue payload = IO::JsonValue::MakeObject();
    payload.Set("account", accountId);
    payload.Set("nonce", IO::SecretKey::RandomHex(16));
    payload.Set("issuedMs", Core::Clock::UtcNow().ToUnixMilliseconds());
    // Serialized once and used for both halves, so the signature covers exactly the bytes the hex
    // decodes to.
    const std::string text = payload.ToString();
    return ToHex(text) + "." + IO::SecretKey::HmacSha256Hex(Key(), text);
}

std::optional<std::string> ServerAuthCode::Verify(const std::string& code)
{
    const size_t dot = code.find('.');
    // Requires exactly one dot with something before it; an empty signature gets past here and
    // fails the comparison below.
    if (dot == std::string::npos || dot == 0 || code.find('.', dot + 1) != std::string::npos)
        return std::nullopt;
    const std::optional<std::string> text = FromHex(code.substr(0, dot));
    if (!text)
        return std::nullopt;
    // Computed over the decoded bytes as received, so key order or spacing in the JSON cannot
    // upset the match.
    const std::string expected = IO::SecretKey::HmacSha256Hex(Key(), *text);
    if (!IO::SecretKey::ConstantTimeEquals(code.substr(dot + 1), expected))
        return std::nullopt;
    IO::JsonValue payload;
    std::string account;
    // A matching signature is not enough: the payload must also be an object with a non-empty
    // account string.
    if (!IO::JsonValue::TryParse(*text, payload) || !payload.IsObject() ||
        !payload.Get("account").TryGetString(account) || account.empty())
        return std::nullopt;
    return account;
}

} // namespace Engine::PlayGames
