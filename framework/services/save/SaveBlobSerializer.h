#pragma once

#include "framework/services/save/SaveBlob.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Save
{

// The JSON text of a blob, the same in local files and in the cloud:
// {"version":…,"updatedAtUnix":…,"payloadJson":"<escaped text>","hash":"…"}, compact, fields in that order.
class SaveBlobSerializer
{
  public:
    struct SaveBlobPayload
    {
        std::int64_t version = 0;
        std::int64_t updatedAtUnix = 0;
        std::string payloadJson;
        std::string hash;

        static const Engine::Core::FieldList& Fields();
    };

    // A null blob is an argument error naming "blob".
    static std::string ToJson(const SaveBlobPtr& blob);
    // Null for empty text or a record without payload or hash; a missing version or time reads as 0. Text that is
    // not JSON throws JsonError for the caller to handle. The hash is not checked here.
    static SaveBlobPtr FromJson(std::string_view json);
};

} // namespace DIVovoziDozo::Services::Save
