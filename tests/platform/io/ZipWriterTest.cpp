/*
 * Writes archives with ZipWriter and reads them back through libzip, so that the result is judged
 * by an independent reader. A writer is built with its target path, takes files through AddFile
 * and puts the archive in place at Close. The tests cover the stored data and times, refused entry
 * names, and what remains on disk when a writer fails or is dropped.
 */
#include "platform/io/ZipWriter.h"

#include "platform/core/Errors.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "tests/platform/io/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <zip.h>

namespace Engine::IO
{
namespace
{

struct Entry
{
    std::string content;
    std::uint16_t method = 0;
    time_t mtime = 0;
};

// Returns the entries keyed by name, so two entries with the same name would collapse into one. An
// archive that cannot be opened is recorded as a test failure and gives an empty map. ADD_FAILURE
// is used because the ASSERT macros cannot be used in a function that returns a value.
std::map<std::string, Entry> ReadArchive(const std::string& path)
{
    std::map<std::string, Entry> entries;
    int error = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, so a damaged archive fails to
    // open instead of being read in part.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr)
    {
        ADD_FAILURE() << "not a readable archive: " << path << " (libzip error " << error << ")";
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t info;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info);
        Entry entry;
        entry.method = info.comp_method;
        entry.mtime = info.mtime;
        // The string gets its full length first, because zip_fread writes straight into its
        // buffer.
        entry.content.resize(info.size);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (info.size > 0)
        {
            zip_fread(file, entry.content.data(), info.size);
        }
        zip_fclose(file);
        entries[info.name] = entry;
    }
    zip_close(archive);
    return entries;
}

TEST(ZipWriter, EntriesReadBackWithDeflateAndTheSourceTimes)
{
    Testing::TempFolder temp;
    const std::string repeated(5000, 'q');
    File::WriteAllText(temp / "level_001.qlx", repeated);
    File::WriteAllText(temp / "empty.qlx", "");
    // The two slots are access and modification time. A fixed time in the past shows that the
    // entry takes the time of the source file and not the moment of writing.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (temp / "level_001.qlx").c_str(), times, 0), 0);

    const std::string archivePath = temp / "levels.zip";
    ZipWriter zip(archivePath);
    zip.AddFile(temp / "level_001.qlx", "Levels/level_001.qlx");
    zip.AddFile(temp / "empty.qlx", "Levels/empty.qlx");
    EXPECT_FALSE(File::Exists(archivePath)) << "nothing appears before Close";
    zip.Close();

    const auto entries = ReadArchive(archivePath);
    ASSERT_EQ(entries.size(), 2u);
    const Entry& level = entries.at("Levels/level_001.qlx");
    EXPECT_EQ(level.content, repeated);
    EXPECT_EQ(level.method, ZIP_CM_DEFLATE);
    // DOS time has two-second steps.
    EXPECT_LE(std::llabs(static_cast<long long>(level.mtime) - 1700000000LL), 2);
    EXPECT_EQ(entries.at("Levels/empty.qlx").content, "");
    EXPECT_LT(File::Length(archivePath), 1000) << "the content is compressed";
    // Listing the folder shows that the finished archive is the sole .zip file there, with no
    // second one left beside it.
    EXPECT_EQ(Directory::GetFiles(temp.Path(), "*.zip"), std::vector<std::string>{archivePath});
}

TEST(ZipWriter, NamesThatCouldEscapeTheFolderOrBeCutAreRefusedNamingTheName)
{
    Testing::TempFolder temp;
    File::WriteAllText(temp / "a.qlx", "a");
    struct Case
    {
        std::string name;
        std::string shown;
    };
    // The expected text is a part of the message, not the whole of it. Control characters appear
    // there in escaped form, so a newline shows as \x0A. The explicit length 6 keeps the bytes
    // after the embedded zero, which a plain literal would cut off. The 70000-byte name exceeds
    // the 16-bit length field of the zip format, whose largest value is 65535.
    const Case cases[] = {
        {"../a.qlx", "'../a.qlx' holds an empty, '.' or '..' segment"},
        {"Levels/../../a.qlx", "'Levels/../../a.qlx' holds an empty"},
        {"./a.qlx", "'./a.qlx' holds an empty"},
        {"Levels//a.qlx", "'Levels//a.qlx' holds an empty"},
        {"/etc/a.qlx", "'/etc/a.qlx' must be a relative path"},
        {"C:/a.qlx", "'C:/a.qlx' holds a ':'"},
        {"C:a.qlx", "'C:a.qlx' holds a ':'"},
        {"..\\a.qlx", "'..\\a.qlx' holds a backslash"},
        {"a\nforged.qlx", "'a\\x0Aforged.qlx' holds a control character"},
        {std::string("a\0.qlx", 6), "'a\\x00.qlx' holds a control character"},
        {"Levels/", "'Levels/' ends with '/'"},
        {std::string(70000, 'n'), "(70000 bytes)' is longer than the 65535 bytes"},
    };
    const std::string archivePath = temp / "levels.zip";
    // One writer takes all the refused names and then the good ones, so a refusal must leave it
    // usable.
    ZipWriter zip(archivePath);
    for (const Case& c : cases)
    {
        try
        {
            zip.AddFile(temp / "a.qlx", c.name);
            ADD_FAILURE() << c.shown << ": accepted";
        }
        catch (const Core::ArgumentError& e)
        {
            EXPECT_EQ(e.ParamName(), "entryName");
            EXPECT_NE(e.Message().find(c.shown), std::string::npos) << e.Message();
        }
    }
    // Plain names, folders included, still go in.
    zip.AddFile(temp / "a.qlx", "Levels/SCENA_001_LEVEL_001.qlx");
    zip.AddFile(temp / "a.qlx", "livello è.qlx");
    zip.Close();
    const auto entries = ReadArchive(archivePath);
    // Two entries means that none of the refused names left anything in the archive.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count("Levels/SCENA_001_LEVEL_001.qlx"), 1u);
}

TEST(ZipWriter, AFailedOrAbandonedArchiveLeavesThePreviousOneUntouched)
{
    Testing::TempFolder temp;
    File::WriteAllText(temp / "a.qlx", "a");
    const std::string archivePath = temp / "levels.zip";
    {
        ZipWriter zip(archivePath);
        zip.AddFile(temp / "a.qlx", "a.qlx");
        zip.Close();
    }
    // The bytes of the first archive are kept, to compare with the file after the second writer is
    // dropped.
    const auto before = File::ReadAllBytes(archivePath);
    {
        ZipWriter zip(archivePath);
        // A missing source throws at AddFile, not at Close, and the writer still accepts the next
        // file.
        EXPECT_THROW(zip.AddFile(temp / "missing.qlx", "missing.qlx"), Core::FileNotFoundError);
        zip.AddFile(temp / "a.qlx", "b.qlx");
        EXPECT_THROW(zip.AddFile(temp / "a.qlx", "b.qlx"), Core::IOError) << "duplicate entry";
        EXPECT_THROW(zip.AddFile(temp / "a.qlx", ""), Core::ArgumentError);
        // Dropped without Close.
    }
    EXPECT_EQ(File::ReadAllBytes(archivePath), before);
    // The whole folder is listed, so a leftover working file of the dropped writer would make this
    // fail.
    EXPECT_EQ(Directory::GetFiles(temp.Path()), (std::vector<std::string>{temp / "a.qlx", archivePath}));
    // The missing target folder is reported by the constructor, before any file is added.
    EXPECT_THROW(ZipWriter(temp / "missing-folder/x.zip"), Core::DirectoryNotFoundError);
}

TEST(ZipWriter, AnArchiveWithoutEntriesIsStillAValidArchive)
{
    Testing::TempFolder temp;
    ZipWriter zip(temp / "none.zip");
    zip.Close();
    EXPECT_TRUE(ReadArchive(temp / "none.zip").empty());
    // With no entries the archive is just the end-of-central-directory record, which takes 22
    // bytes without a comment.
    EXPECT_EQ(File::Length(temp / "none.zip"), 22);
}

} // namespace
} // namespace Engine::IO
