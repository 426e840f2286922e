#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

#include <string>
#include <utility>

namespace DIVovoziDozo::SceneFlow
{

// A transition ended without completing: cancelled (reason "Cancelled") or failed with the error's message.
class SceneTransitionFailedEvent : public IEvent
{
  public:
    SceneTransitionFailedEvent(AppState from, AppState to, std::string reason, bool isCancellation)
        : _from(from), _to(to), _reason(std::move(reason)), _isCancellation(isCancellation)
    {
    }

    AppState From() const { return _from; }
    AppState To() const { return _to; }
    const std::string& Reason() const { return _reason; }
    bool IsCancellation() const { return _isCancellation; }

  private:
    AppState _from;
    AppState _to;
    std::string _reason;
    bool _isCancellation;
};

} // namespace DIVovoziDozo::SceneFlow
