#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveBlob.h"

#include <string>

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
};

} // namespace DIVovoziDozo::Services::Save
