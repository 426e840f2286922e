#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace DIVovoziDozo::Services::Save
{

// One stored generation of a save: the caller's data as JSON text, its version, when it was made and the hash
// that ties the three together (see SaveBlobFactory). The version counter is 64 bits wide so it never runs out;
// versions up to the 32-bit limit hash and read exactly as before. Immutable; layers pass it around as SaveBlobPtr,
// where a null pointer means "no blob".
class SaveBlob
{
  public:
    SaveBlob(std::int64_t version, std::int64_t updatedAtUnix, std::string payloadJson, std::string hash);

    std::int64_t Version() const { return _version; }
    std::int64_t UpdatedAtUnix() const { return _updatedAtUnix; }
    const std::string& PayloadJson() const { return _payloadJson; }
    const std::string& Hash() const { return _hash; }

    // "SaveBlob(version=…, updatedAt=…, payloadLength=…, hash=…)"; the length counts UTF-16 units, as the saves
    // of other builds report it.
    std::string ToString() const;

    bool operator==(const SaveBlob& other) const = default;

  private:
    std::int64_t _version;
    std::int64_t _updatedAtUnix;
    std::string _payloadJson;
    std::string _hash;
};

using SaveBlobPtr = std::shared_ptr<const SaveBlob>;

} // namespace DIVovoziDozo::Services::Save
