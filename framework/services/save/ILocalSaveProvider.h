#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveBlob.h"

#include <string>
#include <utility>
#include <vector>

namespace DIVovoziDozo::Services::Save
{

// The device copy of every save key. Synchronous, callable from any thread.
class ILocalSaveProvider : public IService
{
  public:
    // The stored blob, or null when there is none or it fails validation.
    virtual SaveBlobPtr Load(const std::string& key) = 0;
    // Throws an IOError (kind) when the blob could not be stored; the previous copy stays.
    virtual void Save(const std::string& key, const SaveBlobPtr& blob) = 0;

    // True when something is stored under the key that does not read as a valid blob (torn, edited, foreign).
    virtual bool IsDamaged(const std::string& /*key*/) { return false; }
    // Moves a damaged copy out of the way so no later save overwrites it; gives where it went ("" when nothing
    // was moved). What is set aside is never read as a save again.
    virtual std::string SetAside(const std::string& /*key*/) { return {}; }
    // Every valid blob stored under a key that begins with the prefix, with the stored name of its key (the key
    // with every "/" as "_"), in no set order.
    virtual std::vector<std::pair<std::string, SaveBlobPtr>> LoadAllWithPrefix(const std::string& /*keyPrefix*/)
    {
        return {};
    }
};

} // namespace DIVovoziDozo::Services::Save
