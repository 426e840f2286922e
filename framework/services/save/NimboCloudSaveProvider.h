#pragma once

#include "framework/services/save/CloudSavePlatformConfig.h"
#include "framework/services/save/ICloudSaveProvider.h"

#include <string>

namespace DIVovoziDozo::Services::Save
{

class CloudSaveSettings;

// Keeps blobs as JSON text in the signed-in player's cloud key-value data. It never signs in: requests succeed
// only once a cloud session is open. A failed request is logged as a warning; a load then faults with
// CloudSaveUnavailableError (never "no copy"), a save gives false. Requests cannot be cancelled once sent; the token
// is checked before, and the cloud's own request time-out ends a call that is never answered.
class NimboCloudSaveProvider : public ICloudSaveProvider
{
  public:
    // A null settings object is an argument error naming "settings". The platform entry is chosen here, once.
    explicit NimboCloudSaveProvider(const CloudSaveSettings* settings);

    Engine::World::Task<SaveBlobPtr> LoadAsync(std::string key, Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<bool> SaveAsync(std::string key, SaveBlobPtr blob,
                                        Engine::World::CancellationToken token = {}) override;
    // The signed-in cloud player ("" when signed out).
    std::string CurrentPlayerId() const override;
    // True when the cloud removed the key (or never had it).
    Engine::World::Task<bool> DeleteAsync(std::string key, Engine::World::CancellationToken token = {});

    // Prefix (with "/" as "_") and "_" when a prefix is set, then the key with "/" as "_". Longer than 64
    // characters: the part after the head becomes the 32 lower-case hex digits of the 128-bit content hash of the
    // whole key, or the key is the hash alone when head and hash would still be too long.
    std::string BuildCloudKey(const std::string& key) const;

    const CloudSavePlatformConfig& PlatformConfig() const { return _platformConfig; }
    const std::string& KeyPrefix() const { return _keyPrefix; }

  private:
    CloudSavePlatformConfig _platformConfig;
    std::string _keyPrefix;
    std::string _normalizedPrefix;
};

} // namespace DIVovoziDozo::Services::Save
