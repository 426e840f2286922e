#pragma once

#include "framework/services/save/ILocalSaveProvider.h"

#include <mutex>
#include <string>

namespace DIVovoziDozo::Services::Save
{

// One JSON file per save key in "DIVovoziDozo/Saves" under the persistent data folder, named by the key with every
// "/" replaced by "_" and ".json" appended, holding the blob's JSON text as UTF-8 with a byte-order mark.
// A save goes to a temporary file that is renamed over the old one, so a crash or a full disk never leaves a torn
// file: the previous good save stays readable.
class JsonLocalSaveProvider : public ILocalSaveProvider
{
  public:
    // Creates the save folder (and missing parents); an error doing so reaches the caller. Then removes the
    // temporaries that writes of an earlier, killed run left behind (never a save file, never a live writer's).
    JsonLocalSaveProvider();

    // An empty key, or one holding a NUL character, is an argument error naming "key". A missing file gives null
    // silently; an unreadable file or text that is not JSON is logged and gives null; a blob that fails its hash
    // gives null silently and the file stays.
    SaveBlobPtr Load(const std::string& key) override;
    // Argument errors for an empty key ("key") or a null blob ("blob"). A failed write is logged and then thrown
    // as an IOError (kind); the previous file stays as it was.
    void Save(const std::string& key, const SaveBlobPtr& blob) override;

    // A file that exists and does not read as a valid blob.
    bool IsDamaged(const std::string& key) override;
    // Renames the damaged file to "<file>.damaged-<unix seconds>[-n]" beside it and logs where it went.
    std::string SetAside(const std::string& key) override;
    std::vector<std::pair<std::string, SaveBlobPtr>> LoadAllWithPrefix(const std::string& keyPrefix) override;

    // Removes stale temporaries of interrupted writes from the save folder; gives how many went. Called at
    // construction.
    int SweepStaleTemporaries();

    const std::string& SaveFolder() const { return _saveFolder; }

  private:
    std::string PathFor(const std::string& key) const;
    // The blob of a file, null when it is not a valid one; errors reach the caller.
    static SaveBlobPtr ReadValid(const std::string& path);

    std::string _saveFolder;
    // Serialises every existence check, read and write of this provider.
    std::mutex _lock;
};

} // namespace DIVovoziDozo::Services::Save
