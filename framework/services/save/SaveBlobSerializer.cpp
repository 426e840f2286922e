/*
 * Converts a blob to JSON text and back through SaveBlobPayload, a plain record with writable
 * fields that stands in for the immutable SaveBlob on both paths.
 */
#include "framework/services/save/SaveBlobSerializer.h"

#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/io/Json.h"

#include <memory>

namespace DIVovoziDozo::Services::Save
{

const Engine::Core::FieldList& SaveBlobSerializer::SaveBlobPayload::Fields()
{
    // These names are the stored format: if "hash" or "payloadJson" were renamed, records already
    // written would read that field as empty and FromJson would return null for them.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SaveBlobPayload>()
                                                    .Add("version", &SaveBlobPayload::version)
                                                    .Add("updatedAtUnix", &SaveBlobPayload::updatedAtUnix)
                                                    .Add("payloadJson", &SaveBlobPayload::payloadJson)
                                                    .Add("hash", &SaveBlobPayload::hash);
    return list;
}

std::string SaveBlobSerializer::ToJson(const SaveBlobPtr& blob)
{
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    SaveBlobPayload payload;
    payload.version = blob->Version();
    payload.updatedAtUnix = blob->UpdatedAtUnix();
    payload.payloadJson = blob->PayloadJson();
    payload.hash = blob->Hash();
    return Engine::IO::Json::ToJson(payload);
}

SaveBlobPtr SaveBlobSerializer::FromJson(std::string_view json)
{
    // Tested before parsing, because empty text is not JSON and should mean "no blob" rather than
    // an error.
    if (json.empty())
        return nullptr;
    const auto payload = Engine::IO::Json::FromJson<SaveBlobPayload>(json);
    if (payload.payloadJson.empty() || payload.hash.empty())
        return nullptr;
    // The hash is carried over as stored, not recomputed, so that SaveBlobFactory::Validate can
    // still detect a changed payload.
    return std::make_shared<const SaveBlob>(payload.version, payload.updatedAtUnix, payload.payloadJson, payload.hash);
}

} // namespace DIVovoziDozo::Services::Save
