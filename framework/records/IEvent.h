#pragma once

namespace DIVovoziDozo
{

// Marker of every record carried by the EventBus. Records are small immutable values: fields set by the
// constructor, read through accessors.
struct IEvent
{
};

} // namespace DIVovoziDozo
