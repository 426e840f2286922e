/*
 * Fills the immutable blob by moving both strings in, and describes it as text that gives the
 * payload's length but not its content.
 */
#include "framework/services/save/SaveBlob.h"

#include "platform/core/Format.h"

#include <utility>

namespace DIVovoziDozo::Services::Save
{

namespace
{

std::size_t Utf16Length(const std::string& text)
{
    std::size_t units = 0;
    // The bytes must be unsigned: where plain char is signed, no byte would reach 0xF0 and an
    // emoji would count 1 instead of 2.
    for (unsigned char byte : text)
    {
        // Continuation bytes add nothing, so a two-byte "é" counts 1.
        if ((byte & 0xC0) == 0x80)
            continue;
        // A four-byte sequence is a code point beyond the basic plane: a surrogate pair.
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

SaveBlob::SaveBlob(std::int64_t version, std::int64_t updatedAtUnix, std::string payloadJson, std::string hash)
    : _version(version), _updatedAtUnix(updatedAtUnix), _payloadJson(std::move(payloadJson)), _hash(std::move(hash))
{
}

std::string SaveBlob::ToString() const
{
    return Engine::Core::Format("SaveBlob(version={0}, updatedAt={1}, payloadLength={2}, hash={3})", _version,
                                _updatedAtUnix, static_cast<std::int64_t>(Utf16Length(_payloadJson)), _hash);
}

} // namespace DIVovoziDozo::Services::Save
