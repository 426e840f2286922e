#include "platform/android/ActivityStandIn.h"
#include "platform/android/Android.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaError.h"
#include "platform/android/ShareOutbox.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/io/File.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine::Android;
using Engine::World::MainThread;

namespace
{

class AndroidBridgeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qlx_android_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dataDir = pattern;
        Engine::IO::Paths::SetPersistentDataOverride(_dataDir);
        MainThread::BindCurrentThread();
        MainThread::ResetForTests();
        FakeJavaWorld::Uninstall();
    }
    void TearDown() override
    {
        FakeJavaWorld::Uninstall();
        MainThread::ResetForTests();
        Engine::IO::Paths::ResetOverrides();
        std::filesystem::remove_all(_dataDir);
    }

    // The game's build-number read: longVersionCode, else versionCode.
    static int64_t ReadVersionCode()
    {
        JavaObject activity = JavaClass(Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
        JavaObject pm = activity.Call<JavaObject>("getPackageManager");
        const std::string name = activity.Call<std::string>("getPackageName");
        JavaObject info = pm.Call<JavaObject>("getPackageInfo", name, 0);
        // A package info without longVersionCode raises JavaError, and versionCode is read
        // instead, as int32_t and widened on return.
        try
        {
            return info.Get<int64_t>("longVersionCode");
        }
        catch (const JavaError&)
        {
            return info.Get<int32_t>("versionCode");
        }
    }

    std::string _dataDir;
};

TEST_F(AndroidBridgeTest, WithoutAnAndroidRuntimeEveryBridgeObjectThrows)
{
    // No world is installed, so both class lookup and object creation fail with JavaError. Callers
    // that may run without Android have to check IsAvailable first or catch it.
    EXPECT_FALSE(Android::IsAvailable());
    try
    {
        JavaClass c("android.os.Build$VERSION");
        FAIL() << "no error";
    }
    catch (const JavaError& e)
    {
        EXPECT_EQ(e.Message(), "bridge unavailable");
    }
    EXPECT_THROW(JavaObject::New("android.content.Intent", "x"), JavaError);
}

TEST_F(AndroidBridgeTest, VersionCodeComesFromThePackageInfo)
{
    struct Case
    {
        int32_t versionCode;
        std::optional<int64_t> longVersionCode;
        int64_t expected;
    };
    // 4000000123 is above the int32_t limit of 2147483647, so the second case proves that the
    // value is not cut to 32 bits on its way.
    const Case kCases[] = {{27, std::nullopt, 27}, {27, 4000000123ll, 4000000123ll}};
    for (const Case& c : kCases)
    {
        ActivityOptions options;
        options.VersionCode = c.versionCode;
        options.LongVersionCode = c.longVersionCode;
        ActivityStandIn::Install(options);
        EXPECT_TRUE(Android::IsAvailable());
        EXPECT_EQ(ReadVersionCode(), c.expected);
    }
}

TEST_F(AndroidBridgeTest, FinishOnTheUiThreadQuitsThroughTheEngine)
{
    int quits = 0;
    ActivityOptions options;
    options.Quit = [&] { ++quits; };
    auto world = ActivityStandIn::Install(options);
    JavaObject activity = JavaClass(Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
    // The runnable captures the handle by value, because it runs during Drain, after this call has
    // returned.
    activity.Call("runOnUiThread",
                  JavaRunnable(
                      [activity]
                      {
                          if (JavaClass("android.os.Build$VERSION").GetStatic<int32_t>("SDK_INT") >= 21)
                              activity.Call("finishAndRemoveTask");
                          else
                              activity.Call("finish");
                      }));
    EXPECT_EQ(quits, 0) << "runs on the UI thread, not inside the call";
    MainThread::Drain();
    EXPECT_EQ(quits, 1);
    JavaClass process("android.os.Process");
    // Killing the process is turned into a quit as well: the test process lives on and the counter
    // goes from 1 to 2.
    process.CallStatic("killProcess", process.CallStatic<int32_t>("myPid"));
    EXPECT_EQ(quits, 2);
    const auto calls = world->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "android.app.Activity.finishAndRemoveTask()"), calls.end());
}

// Follows the whole share path: file, content URI, intent, chooser. After startActivity the file
// lies in the outbox, and the log names both the file and the chooser title.
TEST_F(AndroidBridgeTest, ShareSheetCopiesTheFileIntoTheOutboxAndLogsIt)
{
    auto world = ActivityStandIn::Install();
    const std::string file = _dataDir + "/Levels/level_001.qlx";
    std::filesystem::create_directories(_dataDir + "/Levels");
    Engine::IO::File::WriteAllText(file, "level bytes");
    Engine::Core::Log::ScopedCapture capture;

    JavaObject activity = JavaClass(Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
    JavaClass intentClass("android.content.Intent");
    JavaObject intent = JavaObject::New("android.content.Intent", intentClass.GetStatic<std::string>("ACTION_SEND"));
    intent.Call<JavaObject>("setType", "application/octet-stream");
    // The URI keeps the path relative to the data folder, so Levels/level_001.qlx below it follows
    // the authority unchanged.
    JavaObject uri =
        JavaClass("androidx.core.content.FileProvider")
            .CallStatic<JavaObject>("getUriForFile", activity, "com.TarnwickLabs.QuillmereQuest.fileprovider",
                                    JavaObject::New("java.io.File", file));
    EXPECT_EQ(uri.Call<std::string>("toString"),
              "content://com.TarnwickLabs.QuillmereQuest.fileprovider/Levels/level_001.qlx");
    intent.Call<JavaObject>("putExtra", intentClass.GetStatic<std::string>("EXTRA_STREAM"), uri);
    intent.Call<JavaObject>("addFlags", intentClass.GetStatic<int32_t>("FLAG_GRANT_READ_URI_PERMISSION"));
    intent.Call<JavaObject>("setDataAndType", uri, "application/octet-stream");
    intent.Call("setClipData", JavaClass("android.content.ClipData").CallStatic<JavaObject>("newRawUri", "", uri));
    activity.Call("startActivity", intentClass.CallStatic<JavaObject>("createChooser", intent, "Condividi livelli"));

    const std::string copy = ShareOutbox::Folder() + "/level_001.qlx";
    ASSERT_TRUE(Engine::IO::File::Exists(copy));
    EXPECT_EQ(Engine::IO::File::ReadAllText(copy), "level bytes");
    EXPECT_TRUE(capture.Contains("level_001.qlx"));
    EXPECT_TRUE(capture.Contains("Condividi livelli"));
    EXPECT_EQ(intent.Get<int32_t>("flags"), ActivityStandIn::FlagGrantReadUriPermission);
}

TEST_F(AndroidBridgeTest, SharingFailsAsTheDeviceWould)
{
    ActivityOptions options;
    options.HasClipData = false;
    ActivityStandIn::Install(options);
    JavaObject activity = JavaClass(Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
    JavaClass provider("androidx.core.content.FileProvider");
    struct Case
    {
        const char* authority;
        std::string path;
        const char* message;
    };
    // The first path is inside the data folder, so only the authority is at fault. The third
    // starts with that folder as text, but its .. leads out again, so a plain prefix check would
    // let it through.
    const Case kCases[] = {
        {"wrong.authority", _dataDir + "/a.qlx", "Couldn't find meta-data"},
        {"com.TarnwickLabs.QuillmereQuest.fileprovider", "/etc/passwd", "Failed to find configured root"},
        {"com.TarnwickLabs.QuillmereQuest.fileprovider", _dataDir + "/../x", "Failed to find configured root"},
    };
    for (const Case& c : kCases)
    {
        try
        {
            provider.CallStatic<JavaObject>("getUriForFile", activity, c.authority,
                                            JavaObject::New("java.io.File", c.path));
            ADD_FAILURE() << c.path;
        }
        catch (const JavaError& e)
        {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    // With HasClipData off, the class cannot be found, so looking it up throws.
    EXPECT_THROW(JavaClass("android.content.ClipData"), JavaError);
}

TEST_F(AndroidBridgeTest, AScriptedWorldRecordsCallsAndRaisesJavaErrors)
{
    auto world = std::make_shared<FakeJavaWorld>();
    // The lambda gets an int32_t argument and returns an int64_t, so 21 comes back as the long 42,
    // and the caller has to ask for int64_t.
    world->DefineStaticMethod("com.example.Tool", "twice",
                              [](FakeJavaWorld::Args& args)
                              { return JavaValue(int64_t(2 * std::get<int32_t>(args.at(0)))); });
    world->DefineStaticMethod("com.example.Tool", "boom",
                              [](FakeJavaWorld::Args&) -> JavaValue
                              { throw JavaError("java.lang.IllegalStateException: boom"); });
    FakeJavaWorld::Install(world);
    JavaClass tool("com.example.Tool");
    EXPECT_EQ(tool.CallStatic<int64_t>("twice", 21), 42);
    EXPECT_THROW(tool.CallStatic<std::string>("twice", 1), JavaError) << "a long is not a string";
    EXPECT_THROW(tool.CallStatic("boom"), JavaError);
    EXPECT_THROW(tool.CallStatic("missing"), JavaError);
    EXPECT_THROW(tool.GetStatic<int32_t>("NOPE"), JavaError);
    EXPECT_THROW(JavaClass("com.example.Missing"), JavaError);
    // Calls that reached a defined method are recorded. twice(1) is listed, since it ran and only
    // its result had the wrong type, and so is boom(), which threw; the unknown method, field and
    // class leave no entry.
    EXPECT_EQ(world->Calls(), (std::vector<std::string>{"com.example.Tool.twice(21)", "com.example.Tool.twice(1)",
                                                        "com.example.Tool.boom()"}));
    // A default object is a null reference: it can be tested, but calling a method on it throws.
    EXPECT_TRUE(JavaObject().IsNull());
    EXPECT_THROW(JavaObject().Call("x"), JavaError);
}

// Uses the outbox without a Java world. The copy lands in Shared under the data folder, with its
// file name kept and its source folder dropped. A missing source throws FileNotFoundError, an
// engine error and not a JavaError.
TEST_F(AndroidBridgeTest, DesktopShareOutbox)
{
    const std::string file = _dataDir + "/Exports/Levels_20250101_120000.zip";
    std::filesystem::create_directories(_dataDir + "/Exports");
    Engine::IO::File::WriteAllText(file, "zip");
    Engine::Core::Log::ScopedCapture capture;
    const std::string copy = ShareOutbox::Share(file, "application/zip", "Condividi livelli");
    EXPECT_EQ(copy, _dataDir + "/Shared/Levels_20250101_120000.zip");
    EXPECT_EQ(Engine::IO::File::ReadAllText(copy), "zip");
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Log, "application/zip"));
    EXPECT_THROW(ShareOutbox::Share(_dataDir + "/missing.zip", "application/zip", "t"),
                 Engine::Core::FileNotFoundError);
}

} // namespace

namespace
{

TEST_F(AndroidBridgeTest, WithoutATestQuitTheInstalledQuitHandlerRuns)
{
    int quits = 0;
    Android::SetQuitHandler([&] { ++quits; });
    // No Quit option is given here, so System.exit falls through to the handler set above.
    ActivityStandIn::Install();
    JavaClass("java.lang.System").CallStatic("exit", 0);
    EXPECT_EQ(quits, 1);
    // The handler refers to the local counter, so it has to be cleared before the test returns.
    // With none set, the exit only logs a warning.
    Android::SetQuitHandler(nullptr);
    Engine::Core::Log::ScopedCapture capture;
    JavaClass("java.lang.System").CallStatic("exit", 0);
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "no quit handler"));
}

} // namespace
