#pragma once

#include "platform/android/FakeJavaWorld.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Android
{

struct ActivityOptions
{
    std::string PackageName = "com.TarnwickLabs.QuillmereQuest";
    int32_t VersionCode = 1;
    // None: the package info has no longVersionCode field (an old Android).
    std::optional<int64_t> LongVersionCode;
    int32_t SdkInt = 33;
    // False: ClipData is missing, as on old devices.
    bool HasClipData = true;
    // What finish/exit do; by default Android::Quit() (the engine's application quit, installed by the app).
    std::function<void()> Quit;
};

// A ready-made Java world with the host activity the game talks to: the player class's currentActivity,
// package manager and package info (version codes), runOnUiThread (posted to the main thread),
// finishAndRemoveTask/finish, Process.killProcess/myPid and System.exit (all quitting through the engine),
// Build$VERSION.SDK_INT, and sharing: File, FileProvider.getUriForFile, Intent (ACTION_SEND, EXTRA_STREAM, flags,
// setType, putExtra, addFlags, setDataAndType, setClipData, createChooser), ClipData.newRawUri and startActivity,
// which copies the shared file into the share outbox.
class ActivityStandIn
{
  public:
    // What a started share carried, as the receiving app would see it.
    struct StartedShare
    {
        std::string action;
        std::string type;
        int32_t flags = 0;
        // The file behind EXTRA_STREAM and the content URI's text.
        std::string streamPath;
        std::string streamUri;
        // The URI given with setDataAndType ("" when none).
        std::string dataUri;
        bool hasClipData = false;
        // The chooser's title ("" when the intent was started without a chooser).
        std::string chooserTitle;
    };

    // A fresh world; the record of started shares starts empty.
    static std::shared_ptr<FakeJavaWorld> Install(ActivityOptions options = {});
    // Every share started since the last Install, in order.
    static std::vector<StartedShare> StartedShares();

    static constexpr int32_t FlagGrantReadUriPermission = 1;
    static constexpr int32_t FlagGrantWriteUriPermission = 2;
};

} // namespace Engine::Android
