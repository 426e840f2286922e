#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace QLX::Tutorials
{

// Raises an authored tutorial trigger when its object is enabled or starts, or when scene events call it.
class TutorialTriggerEmitter : public Engine::World::Component
{
  public:
    // Raises triggerId; after one raise that reached a tutorial, further ones do nothing while oncePerSession is on.
    void Emit();
    // Replaces triggerId for good (empty for none), then Emit.
    void EmitCustom(const std::string& customTriggerId);
    bool Emitted() const { return _emitted; }

    static const Engine::Core::FieldList& Fields();

    std::string triggerId;
    bool emitOnEnable = false;
    bool emitOnStart = false;
    bool oncePerSession = true;
    bool verboseLogs = false;

  protected:
    void OnEnable() override;
    void OnStart() override;

  private:
    bool _emitted = false;
};

} // namespace QLX::Tutorials
