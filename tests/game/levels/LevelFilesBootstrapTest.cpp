/*
 * Exercises the start-up copy of shipped level files into the writable data folder, and the
 * asynchronous loading of single levels. The copy runs when the stored signature differs from that
 * of the shipped set, when the target folder is missing, when it holds too few levels, or when
 * forced. The signature comes from a manifest if there is one and otherwise from a folder listing,
 * and it is kept in the preferences. Tasks finish on the main thread, so the tests drive frames by
 * hand until they complete. Paths, preferences and the main-thread queue are global and are reset
 * around each test.
 */
#include "game/levels/LevelFilesBootstrap.h"

#include "game/levels/LevelBakeUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/WebRequest.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace QLX::Runtime;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;
using Engine::Prefs::Preferences;

namespace
{

// Plays the engine loop until the task completes. After 50 frames it gives up without a failure,
// so a stuck task cannot hang the run but the caller must check the state of the task.
template <class T> void Pump(const Engine::World::Task<T>& task)
{
    for (int frame = 0; frame < 50 && !task.IsCompleted(); ++frame)
    {
        Engine::World::MainThread::BeginFrame();
        // Finished requests are delivered before the queue is drained, so work they post to the
        // main thread can run within the same frame.
        Engine::IO::WebRequest::DeliverPending();
        Engine::World::MainThread::Drain();
    }
}

class LevelFilesBootstrapTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        _root = std::filesystem::temp_directory_path() /
                ("qlx_bootstrap_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(_root);
        // Creates the data folder but not Levels inside it, so a test starts as a first launch
        // with no local copy.
        std::filesystem::create_directories(_root / "data");
        std::filesystem::create_directories(_root / "shipped" / "Levels");
        Engine::IO::Paths::SetPersistentDataOverride((_root / "data").string());
        Engine::IO::Paths::SetShippedFilesOverride((_root / "shipped").string());
        // A signature kept from an earlier test would make the first start skip its copy.
        Preferences::ResetForTests();
        _bootstrap = std::make_shared<LevelFilesBootstrap>();
        _bootstrap->enableCopy = true;
    }

    void TearDown() override
    {
        // Releases the component before the main-thread queue and the paths it works with are
        // reset.
        _bootstrap.reset();
        Preferences::ResetForTests();
        Engine::World::MainThread::ResetForTests();
        Engine::IO::Paths::ResetOverrides();
        std::filesystem::remove_all(_root);
    }

    std::string Shipped() const { return (_root / "shipped" / "Levels").string(); }
    std::string Target() const { return (_root / "data" / "Levels").string(); }

    // Writes to the real folder whatever the path override says, so tests can still add files
    // after they switch to a packaged path.
    void Ship(const std::string& name, const std::string& content) const
    {
        File::WriteAllText(Path::Combine(Shipped(), name), content);
    }

    void WriteManifest(const std::string& text) const
    {
        File::WriteAllText(Path::Combine(Shipped(), LevelFilesBootstrap::ManifestFileName), text);
    }

    // Runs one start of the component and tells whether it copied (it marks the copy with a file of its own).
    bool RunCopied()
    {
        // A refresh empties the target folder, so a marker that is gone means a copy took place.
        // Without a target folder no marker is written and the result is true either way, so such
        // tests also look at the files. The .txt extension keeps the marker out of the count of
        // levels.
        const std::string marker = Path::Combine(Target(), "marker.txt");
        if (Directory::Exists(Target()))
            File::WriteAllText(marker, "kept");
        auto task = _bootstrap->CopyIfNeededAsync();
        Pump(task);
        // Also fails when Pump ran out of frames, since an unfinished task has not succeeded.
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        return !File::Exists(marker);
    }

    std::filesystem::path _root;
    std::shared_ptr<LevelFilesBootstrap> _bootstrap;
};

} // namespace

TEST(LevelFilesBootstrapSignature, ManifestSignatureIgnoresBlankLinesAndLineEnds)
{
    const std::string a = LevelFilesBootstrap::ComputeSignatureFromManifest("A.qlx\nB.qlx\n");
    EXPECT_EQ(LevelFilesBootstrap::ComputeSignatureFromManifest("  A.qlx \r\n\r\nB.qlx"), a);
    // A lone carriage return ends a line as well.
    EXPECT_EQ(LevelFilesBootstrap::ComputeSignatureFromManifest("A.qlx\rB.qlx\r"), a);
    // Order is part of the signature: the same names in another order count as a different set.
    EXPECT_NE(LevelFilesBootstrap::ComputeSignatureFromManifest("B.qlx\nA.qlx\n"), a);
    EXPECT_NE(LevelFilesBootstrap::ComputeSignatureFromManifest("A.qlx\nB.qlx\nC.qlx\n"), a);
    EXPECT_EQ(a.size(), 32u);
    // With no entries the result is an empty string and not a hash of nothing, which lets callers
    // tell a blank manifest from a real set.
    EXPECT_EQ(LevelFilesBootstrap::ComputeSignatureFromManifest(" \n\r\n\t"), "");

    int32_t count = 0;
    const auto entries =
        LevelFilesBootstrap::ParseManifestEntries("A.qlx\n\n readme.md \nB.qlx", "jar:x!/Levels", count);
    // The count covers each non-blank line, including readme.md, which is not a level.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"jar:x!/Levels/A.qlx", "jar:x!/Levels/readme.md", "jar:x!/Levels/B.qlx"}));
}

TEST_F(LevelFilesBootstrapTest, FileSystemSignatureFollowsNamesSizesAndTimes)
{
    int32_t count = -1;
    const std::string empty = LevelFilesBootstrap::ComputeSignatureFromFileSystem(Shipped(), count);
    EXPECT_EQ(count, 0);
    // An empty folder still gives a full signature, unlike a blank manifest, so it can be stored
    // and matched on the next start.
    EXPECT_EQ(empty.size(), 32u);

    Ship("SCENA_001_LEVEL_001.qlx", "one");
    Ship("notes.txt", "ignored");
    const std::string one = LevelFilesBootstrap::ComputeSignatureFromFileSystem(Shipped(), count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(one, empty);
    // The length grows from 3 to 11 bytes, so the signature changes even if both writes fall on
    // the same file time.
    Ship("SCENA_001_LEVEL_001.qlx", "one, longer");
    EXPECT_NE(LevelFilesBootstrap::ComputeSignatureFromFileSystem(Shipped(), count), one);
}

TEST_F(LevelFilesBootstrapTest, CopiesOnceUntilTheSetChanges)
{
    Ship("SCENA_001_LEVEL_001.qlx", "one");
    Ship("SCENA_001_LEVEL_002.qlx", "two");
    WriteManifest("SCENA_001_LEVEL_001.qlx\nSCENA_001_LEVEL_002.qlx\n");

    EXPECT_TRUE(RunCopied());
    EXPECT_EQ(File::ReadAllText(Path::Combine(Target(), "SCENA_001_LEVEL_002.qlx")), "two");
    EXPECT_FALSE(File::Exists(Path::Combine(Target(), LevelFilesBootstrap::ManifestFileName)));
    EXPECT_EQ(Preferences::GetString(LevelFilesBootstrap::SignaturePrefKey),
              LevelFilesBootstrap::ComputeSignatureFromManifest("SCENA_001_LEVEL_001.qlx\nSCENA_001_LEVEL_002.qlx"));
    EXPECT_FALSE(RunCopied());

    Ship("SCENA_001_LEVEL_003.qlx", "three");
    WriteManifest("SCENA_001_LEVEL_001.qlx\nSCENA_001_LEVEL_002.qlx\nSCENA_001_LEVEL_003.qlx\n");
    EXPECT_TRUE(RunCopied());
    EXPECT_TRUE(File::Exists(Path::Combine(Target(), "SCENA_001_LEVEL_003.qlx")));
    EXPECT_FALSE(RunCopied());
}

TEST_F(LevelFilesBootstrapTest, RefreshDecisions)
{
    Ship("A.qlx", "a");
    Ship("B.qlx", "b");
    WriteManifest("A.qlx\nB.qlx\n");
    ASSERT_TRUE(RunCopied());

    // A file deleted from the device copy: the count check asks for a refresh.
    File::Delete(Path::Combine(Target(), "B.qlx"));
    // The manifest and stored signature still agree; the refresh comes from the manifest listing
    // two files while the folder holds one.
    EXPECT_TRUE(RunCopied());
    EXPECT_TRUE(File::Exists(Path::Combine(Target(), "B.qlx")));

    // The device copy removed as a whole.
    Directory::Delete(Target(), true);
    EXPECT_TRUE(RunCopied());

    // forceCopy copies on every start.
    _bootstrap->forceCopy = true;
    EXPECT_TRUE(RunCopied());
    EXPECT_TRUE(RunCopied());
    _bootstrap->forceCopy = false;
    // Forced copies leave a matching signature and a full folder behind, so the normal rules find
    // nothing to do.
    EXPECT_FALSE(RunCopied());

    // A listed file that is not a level counts but is never copied: every start refreshes.
    WriteManifest("A.qlx\nB.qlx\nreadme.md\n");
    Ship("readme.md", "x");
    EXPECT_TRUE(RunCopied());
    EXPECT_TRUE(RunCopied());
    EXPECT_FALSE(File::Exists(Path::Combine(Target(), "readme.md")));

    const std::string stored = Preferences::GetString(LevelFilesBootstrap::SignaturePrefKey);
    // The folder holds two levels at this point. An expected count of 0 asks for no refresh, while
    // 9 further down does. The cases between change one input each: no signature, a different one,
    // and a missing folder.
    EXPECT_FALSE(_bootstrap->ShouldRefresh(stored, 0, Target()));
    EXPECT_TRUE(_bootstrap->ShouldRefresh("", 0, Target()));
    EXPECT_TRUE(_bootstrap->ShouldRefresh(stored + "x", 0, Target()));
    EXPECT_TRUE(_bootstrap->ShouldRefresh(stored, 0, Path::Combine(Target(), "missing")));
    EXPECT_TRUE(_bootstrap->ShouldRefresh(stored, 9, Target()));
}

TEST_F(LevelFilesBootstrapTest, RefreshDeletesRuntimeSavesButNotEditorLevels)
{
    Ship("A.qlx", "a");
    ASSERT_TRUE(RunCopied());
    File::WriteAllText(Path::Combine(Target(), "SCENA_001_LEVEL_099.qlx"), "saved by the tools");
    // Editor levels live beside the target folder and not in it, so emptying the target does not
    // reach them.
    const std::string editor = (_root / "data" / "EditorLevels").string();
    Directory::Create(editor);
    File::WriteAllText(Path::Combine(editor, "mine.qlx"), "editor level");
    // There is no manifest here, so the new file changes the listing and with it the signature,
    // which triggers the refresh.
    Ship("B.qlx", "b");
    EXPECT_TRUE(RunCopied());
    EXPECT_FALSE(File::Exists(Path::Combine(Target(), "SCENA_001_LEVEL_099.qlx")));
    EXPECT_TRUE(File::Exists(Path::Combine(editor, "mine.qlx")));
}

TEST_F(LevelFilesBootstrapTest, WithoutManifestTheListingIsTheSet)
{
    EXPECT_TRUE(RunCopied()); // no level files: the empty folder is created once
    EXPECT_TRUE(Directory::Exists(Target()));
    // The signature of the empty listing was stored, so the second start finds a match and leaves
    // the folder alone.
    EXPECT_FALSE(RunCopied());
    Ship("A.qlx", "a");
    EXPECT_TRUE(RunCopied());
    EXPECT_FALSE(RunCopied());
}

TEST_F(LevelFilesBootstrapTest, BlankManifestNeverStoresASignature)
{
    Ship("A.qlx", "a");
    WriteManifest("\n  \n");
    EXPECT_TRUE(RunCopied());
    // Without a stored signature, each start looks like the first and copies again.
    EXPECT_TRUE(RunCopied());
    EXPECT_FALSE(Preferences::HasKey(LevelFilesBootstrap::SignaturePrefKey));
}

TEST_F(LevelFilesBootstrapTest, SwitchedOffOrMissingSourceDoesNothing)
{
    Ship("A.qlx", "a");
    _bootstrap->enableCopy = false;
    // Calls the component directly because RunCopied would report true for a missing target folder
    // even if nothing ran.
    auto off = _bootstrap->CopyIfNeededAsync();
    Pump(off);
    EXPECT_FALSE(Directory::Exists(Target()));

    _bootstrap->enableCopy = true;
    _bootstrap->streamingSubfolder = "Nowhere";
    // Must exist before the copy starts in order to catch its warning.
    Engine::Core::Log::ScopedCapture capture;
    auto missing = _bootstrap->CopyIfNeededAsync();
    Pump(missing);
    EXPECT_FALSE(Directory::Exists(Target()));
    EXPECT_TRUE(capture.Contains("[LevelFilesBootstrap] Source folder not found: "));
    EXPECT_FALSE(Preferences::HasKey(LevelFilesBootstrap::SignaturePrefKey));
}

TEST_F(LevelFilesBootstrapTest, PackagedFilesAreDownloadedFromTheManifest)
{
    Ship("A.qlx", "a");
    Ship("B.qlx", "b");
    // notes.txt is listed but was not shipped. The copy still succeeds, so entries that are not
    // levels are left out of the downloads; a missing level would fault the task.
    WriteManifest("A.qlx\nB.qlx\nnotes.txt\n");
    // A jar path stands for files inside an Android package, which are fetched by web request and
    // cannot be listed as a folder.
    Engine::IO::Paths::SetShippedFilesOverride("jar:file://" + (_root / "shipped").string() + "!/");
    EXPECT_TRUE(RunCopied());
    EXPECT_EQ(File::ReadAllText(Path::Combine(Target(), "B.qlx")), "b");

    // Without a manifest the packaged copy is skipped with a warning.
    File::Delete(Path::Combine(Shipped(), LevelFilesBootstrap::ManifestFileName));
    Engine::Core::Log::ScopedCapture capture;
    // The marker survives, so the earlier copy is kept when there is no manifest to replace it
    // from.
    EXPECT_FALSE(RunCopied());
    EXPECT_TRUE(capture.Contains("[LevelFilesBootstrap] levels_manifest.txt missing; Android copy skipped."));
}

TEST_F(LevelFilesBootstrapTest, FailedDownloadKeepsTheOldSignature)
{
    Ship("A.qlx", "a");
    WriteManifest("A.qlx\nGone.qlx\n");
    Engine::IO::Paths::SetShippedFilesOverride("jar:file://" + (_root / "shipped").string() + "!/");
    auto task = _bootstrap->CopyIfNeededAsync();
    Pump(task);
    EXPECT_TRUE(task.IsFaulted());
    // Storing the signature has to come after the last download. Here A.qlx has arrived and
    // Gone.qlx has not, and with no signature the next start tries again instead of keeping half a
    // set.
    EXPECT_FALSE(Preferences::HasKey(LevelFilesBootstrap::SignaturePrefKey));
    EXPECT_TRUE(File::Exists(Path::Combine(Target(), "A.qlx")));
}

TEST_F(LevelFilesBootstrapTest, LevelsLoadAsyncFromFoldersAndPackages)
{
    Ship("bad.qlx", "not a level");
    auto empty = LevelBakeUtility::TryLoadAsync("");
    Pump(empty);
    // Load errors arrive in the result of a completed task and not as a fault, so callers read the
    // message from there.
    EXPECT_EQ(empty.Result().error, "Percorso vuoto.");

    auto local = LevelBakeUtility::TryLoadAsync(Path::Combine(Shipped(), "bad.qlx"));
    Pump(local);
    EXPECT_FALSE(local.Result().ok);
    EXPECT_EQ(local.Result().error, "Invalid QLX blob header.");

    const std::string package = "jar:file://" + (_root / "shipped").string() + "!/Levels/";
    auto packaged = LevelBakeUtility::TryLoadAsync(package + "bad.qlx");
    Pump(packaged);
    EXPECT_FALSE(packaged.Result().ok);
    // Same message as for the local file: the bytes are checked alike whichever way they were
    // fetched.
    EXPECT_EQ(packaged.Result().error, "Invalid QLX blob header.");

    auto gone = LevelBakeUtility::TryLoadAsync(package + "gone.qlx");
    Pump(gone);
    EXPECT_FALSE(gone.Result().ok);
    // Only the start is compared, as the rest of the text depends on the failed request.
    EXPECT_EQ(gone.Result().error.rfind("Streaming download failed: ", 0), 0u) << gone.Result().error;

    Ship("empty.qlx", "");
    auto nothing = LevelBakeUtility::TryLoadAsync(package + "empty.qlx");
    Pump(nothing);
    // A download that succeeds with zero bytes has its own message, apart from a failed download
    // and a bad header.
    EXPECT_EQ(nothing.Result().error, "File vuoto.");
}
