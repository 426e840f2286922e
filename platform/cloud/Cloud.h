#pragma once

#include "platform/engine/Task.h"

#include <string>
#include <string_view>

namespace Engine::Cloud
{

enum class CloudState
{
    Uninitialized,
    Initializing,
    Initialized
};

std::string_view ToString(CloudState state);
// Printable by name through Core::Format.
void FormatValue(std::string& out, const CloudState& state, std::string_view spec);

struct InitializationOptions
{
    // Data is kept per environment; blank means "production".
    std::string environmentName = "production";
};

// The embedded cloud-services SDK: start-up and state. It keeps its own SQLite database apart from the device
// data; the device side (the session token) lives in the device data folder. Every call completes on the main
// thread, at the earliest on the next frame.
class Cloud
{
  public:
    // A second call while starting returns the same task; after success a completed one. A failure ends the task
    // with CloudNotInitializedError and puts the state back to Uninitialized.
    static World::Task<> InitializeAsync(const InitializationOptions& options = {});
    static CloudState State();
    // The environment in use; empty while not initialized.
    static std::string EnvironmentName();

    // Where the service keeps its database; empty (the default) uses <persistent data>/EmbeddedCloud/cloud.sqlite.
    // Takes effect at the next initialisation.
    static void SetDatabasePath(std::string path);

    // Forgets everything of this process: state, sign-in, pending answers (never delivered), faults, the project
    // configuration. Stored data stays on disk.
    static void ResetForTests();
};

} // namespace Engine::Cloud
