/*
 * Buffers analytics events in memory and moves them to the runtime's database on Flush. Record
 * stamps an event with the current player and time, and keeps it only while collecting is on;
 * RecordedEvents flushes first, then reads the table back. The collecting flag and the pending
 * rows are shared through one AnalyticsBuffer and touched under its mutex.
 */
#include "platform/cloud/Analytics.h"

#include "platform/cloud/detail/AnalyticsBuffer.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/core/Log.h"

namespace Engine::Cloud
{
namespace
{

using detail::AnalyticsBuffer;
using detail::CloudRuntime;

} // namespace

void Analytics::StartCollection()
{
    if (!CloudRuntime::Instance().IsInitialized())
        std::rethrow_exception(CloudRuntime::NotInitializedError());
    std::lock_guard lock(AnalyticsBuffer::Instance().mutex);
    AnalyticsBuffer::Instance().collecting = true;
}

void Analytics::StopCollection()
{
    std::lock_guard lock(AnalyticsBuffer::Instance().mutex);
    AnalyticsBuffer::Instance().collecting = false;
}

bool Analytics::IsCollecting()
{
    std::lock_guard lock(AnalyticsBuffer::Instance().mutex);
    return AnalyticsBuffer::Instance().collecting;
}

void Analytics::Record(const std::string& name)
{
    Record(AnalyticsEvent(name));
}

// Ignores an event with an empty name. The player is looked up before the buffer is locked, so the
// two lookups do not nest inside the lock.
void Analytics::Record(const AnalyticsEvent& event)
{
    if (event.Name().empty())
        return;
    const std::string player = CloudRuntime::Instance().CurrentSession().playerId;
    AnalyticsBuffer& buffer = AnalyticsBuffer::Instance();
    std::lock_guard lock(buffer.mutex);
    if (!buffer.collecting)
        return;
    // Parameters are turned into text here, so later changes to the caller's event do not reach
    // the row.
    buffer.pending.push_back({player, event.Name(), event.Parameters().ToString(), CloudRuntime::NowMilliseconds()});
}

void Analytics::Flush()
{
    std::vector<detail::AnalyticsRow> rows;
    {
        AnalyticsBuffer& buffer = AnalyticsBuffer::Instance();
        std::lock_guard lock(buffer.mutex);
        // Swapping takes the whole batch in one short lock; the database writes then run without
        // blocking Record.
        rows.swap(buffer.pending);
    }
    CloudRuntime& runtime = CloudRuntime::Instance();
    if (rows.empty() || !runtime.IsInitialized())
        return;
    try
    {
        const std::string environment = runtime.Environment();
        for (const auto& row : rows)
            runtime.Database().AddAnalyticsEvent(environment, row);
    }
    catch (const std::exception& error)
    {
        // Logged instead of thrown, so a failed write does not interrupt the caller.
        Core::Log::Warning(std::string("[Cloud] Analytics flush failed: ") + error.what());
    }
}

std::vector<RecordedAnalyticsEvent> Analytics::RecordedEvents()
{
    Flush();
    std::vector<RecordedAnalyticsEvent> events;
    CloudRuntime& runtime = CloudRuntime::Instance();
    if (!runtime.IsInitialized())
        return events;
    for (const auto& row : runtime.Database().AnalyticsEvents(runtime.Environment()))
    {
        IO::JsonValue parameters;
        // Text that does not parse becomes an empty object, so the event is still returned.
        if (!IO::JsonValue::TryParse(row.parametersJson, parameters))
            parameters = IO::JsonValue::MakeObject();
        events.push_back({row.playerId, row.name, std::move(parameters)});
    }
    return events;
}

} // namespace Engine::Cloud
