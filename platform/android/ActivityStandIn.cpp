/*
 * Builds a scripted Java world in which an activity can be asked for package details, told to quit
 * and made to share a file. Install runs the Define functions on a new world, each adding the
 * classes of one area, and then makes that world current. Java objects are kept as plain field
 * maps, so an intent is filled by its setters and read back by startActivity under the same field
 * names. Started shares go into one list guarded by a mutex, which Install empties and
 * StartedShares copies.
 */
#include "platform/android/ActivityStandIn.h"

#include "platform/android/Android.h"
#include "platform/android/JavaError.h"
#include "platform/android/ShareOutbox.h"
#include "platform/engine/MainThread.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <mutex>

#include <unistd.h>

namespace Engine::Android
{

namespace
{

const char* kActivity = "android.app.Activity";
const char* kIntent = "android.content.Intent";
const char* kActionSend = "android.intent.action.SEND";
const char* kActionChooser = "android.intent.action.CHOOSER";
const char* kExtraStream = "android.intent.extra.STREAM";
const char* kExtraIntent = "android.intent.extra.INTENT";
const char* kExtraTitle = "android.intent.extra.TITLE";

using Args = FakeJavaWorld::Args;

// Guards g_shares, which outlives any single world and is therefore cleared by Install.
std::mutex g_sharesMutex;
std::vector<ActivityStandIn::StartedShare> g_shares;

// A field the intent may never have been given: null then.
JavaObject OptionalObject(const JavaObject& self, const std::string& field)
{
    const auto& fields = self.Instance()->Fields;
    auto it = fields.find(field);
    return it == fields.end() ? JavaObject() : detail::FromJava<JavaObject>(it->second);
}

std::string UriText(const JavaObject& uri)
{
    return uri.IsNull() ? std::string() : uri.Get<std::string>("text");
}

// Gives a default value for an argument the caller left out, in place of reading past the end.
// That value is static because the result is a reference.
const JavaValue& Arg(const Args& args, size_t i)
{
    static const JavaValue none;
    return i < args.size() ? args[i] : none;
}

template <class T> T ArgAs(const Args& args, size_t i)
{
    return detail::FromJava<T>(Arg(args, i));
}

// Wraps the same instance rather than a copy, so chained setter calls keep changing one intent.
JavaValue Self(const JavaObject& self)
{
    return JavaValue(self.Instance());
}

// Unlike on a device, killProcess and exit return to their caller once quit has run. The sequence
// in PostActivityQuit therefore calls quit three times when nothing throws: for the finish call,
// for killProcess and for exit. A quit function must put up with being repeated.
void DefineProcess(FakeJavaWorld& world, const std::function<void()>& quit)
{
    world.DefineStaticMethod("android.os.Process", "myPid", [](Args&) { return JavaValue(int32_t(::getpid())); });
    world.DefineStaticMethod("android.os.Process", "killProcess",
                             [quit](Args&)
                             {
                                 quit();
                                 return JavaValue();
                             });
    world.DefineStaticMethod("java.lang.System", "exit",
                             [quit](Args&)
                             {
                                 quit();
                                 return JavaValue();
                             });
}

void DefineActivity(FakeJavaWorld& world, const ActivityOptions& o, const std::function<void()>& quit)
{
    // Created once and captured below, so repeated getPackageManager calls return the same
    // instance.
    JavaObject packageManager = world.NewObject("android.content.pm.PackageManager");
    // The lambdas take copies of these values because the options belong to Install and are gone
    // once it returns.
    const std::string package = o.PackageName;
    const int32_t versionCode = o.VersionCode;
    const std::optional<int64_t> longVersionCode = o.LongVersionCode;
    world.DefineMethod("android.content.pm.PackageManager", "getPackageInfo",
                       [package, versionCode, longVersionCode](const JavaObject&, Args& args)
                       {
                           const std::string name = ArgAs<std::string>(args, 0);
                           // Just the configured package is known; asking for another name fails
                           // with the exception Java would raise.
                           if (name != package)
                               throw JavaError("android.content.pm.PackageManager$NameNotFoundException: " + name);
                           // The current world is looked up at call time. Capturing a shared
                           // pointer to it would make a cycle, because the world stores this
                           // lambda and would keep itself alive.
                           auto world = FakeJavaWorld::Current();
                           JavaObject info = world->NewObject("android.content.pm.PackageInfo");
                           info.Set("packageName", name);
                           info.Set("versionCode", versionCode);
                           // With no long code the field is left unset instead of being set to
                           // zero, which is how an old device is told apart.
                           if (longVersionCode)
                               info.Set("longVersionCode", *longVersionCode);
                           return JavaValue(info.Instance());
                       });
    world.DefineMethod(kActivity, "getPackageManager",
                       [packageManager](const JavaObject&, Args&) { return JavaValue(packageManager.Instance()); });
    world.DefineMethod(kActivity, "getPackageName", [package](const JavaObject&, Args&) { return JavaValue(package); });
    world.DefineMethod(kActivity, "runOnUiThread",
                       [](const JavaObject&, Args& args)
                       {
                           // The result is null both for a missing argument and for a value of
                           // another type, so both end in the exception below.
                           const JavaRunnable* runnable = std::get_if<JavaRunnable>(&Arg(args, 0));
                           if (!runnable)
                               throw JavaError("java.lang.NullPointerException: runnable");
                           // The runnable is copied into the posted work because the argument list
                           // belongs to the call and need not last until the work runs.
                           World::MainThread::Post([r = *runnable] { r.Run(); });
                           return JavaValue();
                       });
    // Both names are defined whatever SdkInt says, so the choice between them rests with the
    // caller's own SDK check.
    for (const char* finish : {"finishAndRemoveTask", "finish"})
        world.DefineMethod(kActivity, finish,
                           [quit](const JavaObject&, Args&)
                           {
                               quit();
                               return JavaValue();
                           });
    // Accepts a send intent either bare or wrapped in a chooser. A chooser is opened first, so the
    // checks and the record below deal with the inner intent, and the chooser leaves just its
    // title behind.
    world.DefineMethod(kActivity, "startActivity",
                       [](const JavaObject&, Args& args)
                       {
                           JavaObject chooser = ArgAs<JavaObject>(args, 0);
                           JavaObject intent = chooser;
                           std::string title;
                           if (chooser.Get<std::string>("action") == kActionChooser)
                           {
                               intent = chooser.Get<JavaObject>(std::string("extra:") + kExtraIntent);
                               title = chooser.Get<std::string>(std::string("extra:") + kExtraTitle);
                           }
                           // The null test must come first, as a chooser may have been created
                           // around a null intent, and reading its action would then have no
                           // object to work on.
                           if (intent.IsNull() || intent.Get<std::string>("action") != kActionSend)
                               throw JavaError(
                                   "android.content.ActivityNotFoundException: No Activity found to handle the intent");
                           JavaObject uri = intent.Get<JavaObject>(std::string("extra:") + kExtraStream);
                           if (uri.IsNull())
                               throw JavaError("java.lang.NullPointerException: no stream to share");
                           // The outbox comes before the record, so a share whose copy throws is
                           // not listed as started.
                           ShareOutbox::Share(uri.Get<std::string>("path"), intent.Get<std::string>("type"), title);
                           ActivityStandIn::StartedShare share;
                           share.action = intent.Get<std::string>("action");
                           share.type = intent.Get<std::string>("type");
                           share.flags = intent.Get<int32_t>("flags");
                           share.streamPath = uri.Get<std::string>("path");
                           share.streamUri = uri.Get<std::string>("text");
                           // Neither the constructor nor putExtra sets data or clipData; they
                           // exist after setDataAndType or setClipData has run. Both are therefore
                           // read as optional fields.
                           share.dataUri = UriText(OptionalObject(intent, "data"));
                           share.hasClipData = !OptionalObject(intent, "clipData").IsNull();
                           share.chooserTitle = title;
                           // The lock is taken once the record is complete, so it is not held
                           // while fields are read or the file is shared.
                           std::lock_guard<std::mutex> lock(g_sharesMutex);
                           g_shares.push_back(std::move(share));
                           return JavaValue();
                       });
    // The activity needs no other owner: the static field holds its instance for as long as the
    // world keeps that field.
    JavaObject activity = world.NewObject(kActivity);
    world.SetStaticField(Android::PlayerClassName, "currentActivity", activity.Instance());
    world.SetStaticField("android.os.Build$VERSION", "SDK_INT", o.SdkInt);
}

void DefineFiles(FakeJavaWorld& world, const std::string& package)
{
    world.DefineConstructor("java.io.File",
                            [](const JavaObject& self, Args& args) { self.Set("path", ArgAs<std::string>(args, 0)); });
    world.DefineMethod("java.io.File", "getAbsolutePath",
                       [](const JavaObject& self, Args&) { return JavaValue(self.Get<std::string>("path")); });
    world.DefineMethod("android.net.Uri", "toString",
                       [](const JavaObject& self, Args&) { return JavaValue(self.Get<std::string>("text")); });
    // The caller must pass exactly this authority, the package name followed by the suffix, or
    // getUriForFile throws.
    const std::string authority = package + ".fileprovider";
    world.DefineStaticMethod(
        "androidx.core.content.FileProvider", "getUriForFile",
        [authority](Args& args)
        {
            const std::string asked = ArgAs<std::string>(args, 1);
            if (asked != authority)
                throw JavaError("java.lang.IllegalArgumentException: Couldn't find meta-data for provider with "
                                "authority " +
                                asked);
            const std::string path = ArgAs<JavaObject>(args, 2).Get<std::string>("path");
            // The trailing slash makes the prefix test stop at a folder boundary: with root
            // /data/, the path /data2/a.png does not match. A path containing /../ is refused as
            // well, since it could begin with the root and still lead outside it.
            const std::string root = IO::Paths::PersistentData() + "/";
            if (path.compare(0, root.size(), root) != 0 || path.find("/../") != std::string::npos)
                throw JavaError("java.lang.IllegalArgumentException: Failed to find configured root that contains " +
                                path);
            JavaObject uri = FakeJavaWorld::Current()->NewObject("android.net.Uri");
            uri.Set("path", path);
            uri.Set("text", "content://" + authority + "/" + path.substr(root.size()));
            return JavaValue(uri.Instance());
        });
}

void DefineIntents(FakeJavaWorld& world, bool hasClipData)
{
    world.SetStaticField(kIntent, "ACTION_SEND", std::string(kActionSend));
    world.SetStaticField(kIntent, "ACTION_CHOOSER", std::string(kActionChooser));
    world.SetStaticField(kIntent, "EXTRA_STREAM", std::string(kExtraStream));
    world.SetStaticField(kIntent, "EXTRA_INTENT", std::string(kExtraIntent));
    world.SetStaticField(kIntent, "EXTRA_TITLE", std::string(kExtraTitle));
    world.SetStaticField(kIntent, "FLAG_GRANT_READ_URI_PERMISSION", ActivityStandIn::FlagGrantReadUriPermission);
    world.SetStaticField(kIntent, "FLAG_GRANT_WRITE_URI_PERMISSION", ActivityStandIn::FlagGrantWriteUriPermission);
    // Flags and type get starting values because addFlags reads the old flags and startActivity
    // reads both, even if no setter was called.
    world.DefineConstructor(kIntent,
                            [](const JavaObject& self, Args& args)
                            {
                                self.Set("action", ArgAs<std::string>(args, 0));
                                self.Set("flags", int32_t(0));
                                self.Set("type", std::string());
                            });
    world.DefineMethod(kIntent, "setType",
                       [](const JavaObject& self, Args& args)
                       {
                           self.Set("type", ArgAs<std::string>(args, 0));
                           return Self(self);
                       });
    world.DefineMethod(kIntent, "putExtra",
                       [](const JavaObject& self, Args& args)
                       {
                           // The prefix keeps extras apart from the intent's own fields, so an
                           // extra named type cannot overwrite the MIME type. startActivity builds
                           // the same prefixed keys to read them.
                           self.Set("extra:" + ArgAs<std::string>(args, 0), Arg(args, 1));
                           return Self(self);
                       });
    world.DefineMethod(kIntent, "addFlags",
                       [](const JavaObject& self, Args& args)
                       {
                           // Flags accumulate: starting from 0, adding 1 and then 2 gives 3, and
                           // adding 1 again changes nothing.
                           self.Set("flags", self.Get<int32_t>("flags") | ArgAs<int32_t>(args, 0));
                           return Self(self);
                       });
    // Replaces the type set by an earlier setType, and a later setType replaces this one; the data
    // URI stays separate from the stream extra.
    world.DefineMethod(kIntent, "setDataAndType",
                       [](const JavaObject& self, Args& args)
                       {
                           self.Set("data", Arg(args, 0));
                           self.Set("type", ArgAs<std::string>(args, 1));
                           return Self(self);
                       });
    world.DefineStaticMethod(kIntent, "createChooser",
                             [](Args& args)
                             {
                                 // NewObject does not run the constructor defined above, so action
                                 // and flags are set by hand. The wrapped intent is stored as
                                 // given, even when it is null, and startActivity rejects that
                                 // case.
                                 JavaObject chooser = FakeJavaWorld::Current()->NewObject(kIntent);
                                 chooser.Set("action", std::string(kActionChooser));
                                 chooser.Set("flags", int32_t(0));
                                 chooser.Set(std::string("extra:") + kExtraIntent, Arg(args, 0));
                                 chooser.Set(std::string("extra:") + kExtraTitle, ArgAs<std::string>(args, 1));
                                 return JavaValue(chooser.Instance());
                             });
    // Everything below is left undefined for an old device, so requiring the ClipData class fails
    // as a class not found instead of yielding an empty object.
    if (!hasClipData)
        return;
    world.DefineMethod(kIntent, "setClipData",
                       [](const JavaObject& self, Args& args)
                       {
                           self.Set("clipData", Arg(args, 0));
                           return JavaValue();
                       });
    world.DefineStaticMethod("android.content.ClipData", "newRawUri",
                             [](Args& args)
                             {
                                 JavaObject clip = FakeJavaWorld::Current()->NewObject("android.content.ClipData");
                                 clip.Set("label", ArgAs<std::string>(args, 0));
                                 // The URI is stored unconverted, and startActivity checks just
                                 // that a clip is present, not what it holds.
                                 clip.Set("uri", Arg(args, 1));
                                 return JavaValue(clip.Instance());
                             });
}

} // namespace

// The world is completed before it becomes current, so code asking for the current world cannot
// meet a half-defined one. This works because the Define functions use the world passed to them,
// and their lambdas ask for the current one when called.
std::shared_ptr<FakeJavaWorld> ActivityStandIn::Install(ActivityOptions options)
{
    {
        std::lock_guard<std::mutex> lock(g_sharesMutex);
        g_shares.clear();
    }
    auto world = std::make_shared<FakeJavaWorld>();
    // The fallback looks up the quit handler when it runs, so a handler set after Install is still
    // used.
    std::function<void()> quit = options.Quit ? options.Quit : [] { Android::Quit(); };
    DefineProcess(*world, quit);
    DefineActivity(*world, options, quit);
    DefineFiles(*world, options.PackageName);
    DefineIntents(*world, options.HasClipData);
    FakeJavaWorld::Install(world);
    return world;
}

std::vector<ActivityStandIn::StartedShare> ActivityStandIn::StartedShares()
{
    // The list is copied under the lock, so the caller's result does not change when more shares
    // start.
    std::lock_guard<std::mutex> lock(g_sharesMutex);
    return g_shares;
}

} // namespace Engine::Android
