// The package zip reader and ApplyUpdatePackage over packages that make_packages.py wrote, and
// zlib.dll's ExtractZipToDir over those packing its tree.
#include "LongPath.h"
#include "TestSupport.h"
#include "Velmoor.h"
#include "ZipExtractor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

using namespace qixtest;

// zlib.dll's export, with which the updater installs.
extern "C" __declspec(dllimport) int __cdecl ExtractZipToDir(const wchar_t* zipPath,
                                                             const wchar_t* folder, int flags);

namespace {

std::wstring Package(const char* name) {
    // The narrow name is widened byte by byte, so package names must be ASCII.
    return FromBuildPath(QIX_LAUNCHER_PACKAGES) + L"\\" + std::wstring(name, name + strlen(name));
}

// 2021-03-04 05:06:08 local, the DOS time of every generated entry, in UTC.
int64_t DosTimeUtc() {
    // The DOS time is local time, so it is converted to a file time and shifted to UTC, as entries
    // without a Unix time are expected to read.
    const SYSTEMTIME st = MakeSystemTime(2021, 3, 4, 5, 6, 8);
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return UnixSeconds(utc);
}

struct FileTimes {
    int64_t creation = 0, access = 0, write = 0;
};

FileTimes TimesOf(const std::wstring& path) {
    // All fields stay 0 if the file's attributes cannot be read.
    FileTimes t;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        t.creation = UnixSeconds(data.ftCreationTime);
        t.access = UnixSeconds(data.ftLastAccessTime);
        t.write = UnixSeconds(data.ftLastWriteTime);
    }
    return t;
}

// `name` in `folder`, padded with "-" to QIX_PACKAGE_BASE_CHARS characters and a separator: the
// long names of the packages reach their lengths below it.
std::wstring FolderOfBaseLength(const TestFolder& folder, const wchar_t* name) {
    std::wstring path = folder / name;
    // resize also cuts a longer path. The result has QIX_PACKAGE_BASE_CHARS - 1 characters before
    // the separator, and QIX_PACKAGE_BASE_CHARS with it.
    path.resize(QIX_PACKAGE_BASE_CHARS - 1, L'-');
    return path + L"\\";
}

// What the launcher logs meanwhile, from its standard-error sink.
struct LogCapture {
    std::ostringstream text;
    // saved is declared after text, so text exists before cerr is redirected to it. The destructor
    // puts the old buffer back.
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~LogCapture() { std::cerr.rdbuf(saved); }
};

// A test install: the base folder is the current directory holding "update.zip"; zlib.dll
// extracts into the out folder.
class PackageTest : public ::testing::Test {
protected:
    // Both padded paths are fixed here. SetUp creates only base_; the out folder is left for
    // ExtractZipToDir to make.
    PackageTest()
        : folder_(L"launcher-zip"), base_(FolderOfBaseLength(folder_, L"base")),
          out_(FolderOfBaseLength(folder_, L"out")) {}

    void SetUp() override {
        CreateDirectoryW(base_.c_str(), nullptr);
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        // The previous directory is kept so TearDown can leave the process outside the test
        // folder, which TestFolder then removes.
        savedCwd_ = cwd;
        ASSERT_TRUE(SetCurrentDirectoryW(base_.c_str()));
    }
    void TearDown() override {
        // Tests that close the handle themselves set zip_ to null, so it is not closed a second
        // time.
        if (zip_) CloseZip(zip_);
        SetCurrentDirectoryW(savedCwd_.c_str());
    }

    void UsePackage(const char* name) {
        ASSERT_TRUE(CopyFileW(Package(name).c_str(), (base_ + L"update.zip").c_str(), FALSE));
    }
    void Open(const char* name) {
        UsePackage(name);
        zip_ = OpenZipExtractor();
        // On failure, LastZipResult holds the error, printed in hex.
        ASSERT_NE(zip_, nullptr) << std::hex << LastZipResult();
    }
    // The index of the entry whose cleaned name is `name`, or -1.
    int32_t IndexOf(const std::wstring& name) {
        ZipEntryInfo info;
        // Index -1 asks for the archive summary, whose index field is the entry count. The loop
        // then compares each entry's cleaned name.
        if (GetZipItem(zip_, -1, &info) != ZipOk) return -1;
        for (int32_t i = 0, n = info.index; i < n; ++i)
            if (GetZipItem(zip_, i, &info) == ZipOk && name == info.name) return i;
        return -1;
    }
    ZipEntryInfo Entry(const std::wstring& name) {
        ZipEntryInfo info;
        const int32_t index = IndexOf(name);
        EXPECT_GE(index, 0) << Narrow(name);
        // A name that is not found fails the test but still returns a default ZipEntryInfo.
        if (index >= 0) EXPECT_EQ(GetZipItem(zip_, index, &info), ZipOk);
        return info;
    }
    std::wstring Base(const std::wstring& name) const { return base_ + name; }

    TestFolder folder_;
    std::wstring base_;
    std::wstring out_;
    std::wstring savedCwd_;
    ZipHandle* zip_ = nullptr;
};

// --- listing ------------------------------------------------------------------------------------

TEST_F(PackageTest, ListsEntriesWithCleanedNames) {
    Open("basic.zip");
    ZipEntryInfo info;
    // The summary for -1 carries the count 11 and an empty name.
    ASSERT_EQ(GetZipItem(zip_, -1, &info), ZipOk);
    EXPECT_EQ(info.index, 11);
    EXPECT_STREQ(info.name, L"");

    const wchar_t* const expected[] = {L"bin/",     L"bin/app.dat", L"readme.txt", L"ro.txt",
                                       L"dos_hidden.txt", L"drive/d.txt", L"lead.txt",
                                       L"y/up.txt", L"big.bin",     L"stored.txt", L""};
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_EQ(GetZipItem(zip_, i, &info), ZipOk);
        EXPECT_EQ(info.index, i);
        EXPECT_STREQ(info.name, expected[i]);
    }
    // Extracting entry 10 under its empty name answers ZipOk.
    EXPECT_EQ(UnzipItem(zip_, 10, info.name), ZipOk);  // "./", the base folder itself
    // Stepping backwards goes through the first entry again.
    ASSERT_EQ(GetZipItem(zip_, 2, &info), ZipOk);
    EXPECT_STREQ(info.name, L"readme.txt");
    EXPECT_EQ(info.uncompressedSize, 7u);
}

TEST_F(PackageTest, AttributesFollowTheHostSystem) {
    Open("basic.zip");
    // ro.txt keeps read-only, the folder entry gets the directory attribute, and dos_hidden.txt
    // gets hidden, each together with archive.
    EXPECT_EQ(Entry(L"ro.txt").attributes, DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Entry(L"bin/").attributes, DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Entry(L"readme.txt").attributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Entry(L"dos_hidden.txt").attributes,
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(PackageTest, TimesComeFromTheUnixBlockOrTheDosTime) {
    Open("basic.zip");
    const ZipEntryInfo all = Entry(L"readme.txt");
    // readme.txt has all three Unix times. bin/app.dat has only a write time, so its access and
    // creation times fall back to the DOS time in UTC.
    EXPECT_EQ(UnixSeconds(all.writeTime), 1600000000);
    EXPECT_EQ(UnixSeconds(all.accessTime), 1600000100);
    EXPECT_EQ(UnixSeconds(all.creationTime), 1500000000);
    const ZipEntryInfo writeOnly = Entry(L"bin/app.dat");
    EXPECT_EQ(UnixSeconds(writeOnly.writeTime), 1700000000);
    EXPECT_EQ(UnixSeconds(writeOnly.accessTime), DosTimeUtc());
    EXPECT_EQ(UnixSeconds(writeOnly.creationTime), DosTimeUtc());
}

TEST_F(PackageTest, UnixTimesAreReadOnlyWithinTheirBlock) {
    Open("ut_bounds.zip");
    // For claims_more.txt, all three times fall back to the DOS time. For short_block.txt, only
    // the write time comes from the block. after_other.txt still gets its Unix write time.
    const ZipEntryInfo claims = Entry(L"claims_more.txt");
    EXPECT_EQ(UnixSeconds(claims.writeTime), DosTimeUtc());
    EXPECT_EQ(UnixSeconds(claims.accessTime), DosTimeUtc());
    EXPECT_EQ(UnixSeconds(claims.creationTime), DosTimeUtc());
    const ZipEntryInfo shortBlock = Entry(L"short_block.txt");
    EXPECT_EQ(UnixSeconds(shortBlock.writeTime), 1700000000);
    EXPECT_EQ(UnixSeconds(shortBlock.accessTime), DosTimeUtc());
    EXPECT_EQ(UnixSeconds(shortBlock.creationTime), DosTimeUtc());
    EXPECT_EQ(UnixSeconds(Entry(L"after_other.txt").writeTime), 1650000000);
}

TEST_F(PackageTest, BadHandlesAndIndexesAreRefused) {
    Open("basic.zip");
    ZipEntryInfo info;
    // Valid indexes are -1 and 0 through 10. 11 and -2 are refused, and the refusal is kept as
    // LastZipResult.
    EXPECT_EQ(GetZipItem(zip_, 11, &info), ZipErrArgument);
    EXPECT_EQ(GetZipItem(zip_, -2, &info), ZipErrArgument);
    EXPECT_EQ(UnzipItem(zip_, 11, L"x"), ZipErrArgument);
    EXPECT_EQ(LastZipResult(), ZipErrArgument);
    EXPECT_EQ(GetZipItem(nullptr, 0, &info), ZipErrArgument);
    ZipHandle wrongKind;
    // A handle whose kind is not that of an open archive is refused with its own code by both
    // GetZipItem and CloseZip.
    wrongKind.kind = 2;
    EXPECT_EQ(GetZipItem(&wrongKind, 0, &info), ZipErrHandleKind);
    EXPECT_EQ(CloseZip(&wrongKind), ZipErrHandleKind);
}

TEST_F(PackageTest, TheCountIsWhatTheCentralDirectoryHolds) {
    // Its zip64 end record claims 2147483647 entries.
    Open("claims_too_many.zip");
    ZipEntryInfo info;
    // The count is the one entry actually found, not the end record's claim. ApplyUpdatePackage
    // then installs that entry and deletes the package.
    ASSERT_EQ(GetZipItem(zip_, -1, &info), ZipOk);
    EXPECT_EQ(info.index, 1);
    ASSERT_EQ(GetZipItem(zip_, 0, &info), ZipOk);
    EXPECT_EQ(std::wstring(info.name), L"only.txt");
    EXPECT_EQ(GetZipItem(zip_, 1, &info), ZipErrArgument);
    CloseZip(zip_);
    zip_ = nullptr;

    ApplyUpdatePackage();
    EXPECT_EQ(ReadFileBytes(Base(L"only.txt")), "the only entry");
    EXPECT_FALSE(FileExists(Base(L"update.zip")));
}

TEST_F(PackageTest, SomethingElseThanAnArchiveDoesNotOpen) {
    // A missing update.zip and a file that is not an archive both give null with ZipErrOpenFile.
    EXPECT_EQ(OpenZipExtractor(), nullptr);  // no update.zip at all
    EXPECT_EQ(LastZipResult(), ZipErrOpenFile);
    ASSERT_TRUE(WriteFileBytes(Base(L"update.zip"), "this is not a zip archive"));
    EXPECT_EQ(OpenZipExtractor(), nullptr);
    EXPECT_EQ(LastZipResult(), ZipErrOpenFile);
}

// --- extraction -----------------------------------------------------------------------------------

TEST_F(PackageTest, ApplyExtractsFilesFoldersAttributesAndTimes) {
    UsePackage("basic.zip");
    // ApplyUpdatePackage extracts into the current directory, which is base_, and then deletes
    // update.zip.
    ApplyUpdatePackage();
    EXPECT_FALSE(FileExists(Base(L"update.zip")));
    EXPECT_EQ(ReadFileBytes(Base(L"bin\\app.dat")), "new app");
    EXPECT_EQ(ReadFileBytes(Base(L"drive\\d.txt")), "drive");
    EXPECT_EQ(ReadFileBytes(Base(L"lead.txt")), "lead");
    EXPECT_EQ(ReadFileBytes(Base(L"y\\up.txt")), "up");
    EXPECT_EQ(ReadFileBytes(Base(L"stored.txt")), "stored as is");
    const std::string big = ReadFileBytes(Base(L"big.bin"));
    // 100 * 1024 + 4 = 102,404 bytes. The last four bytes being "tail" shows the whole stream was
    // inflated.
    EXPECT_EQ(big.size(), 100u * 1024 + 4);
    EXPECT_EQ(big.substr(big.size() - 4), "tail");

    EXPECT_EQ(GetFileAttributesW(Base(L"ro.txt").c_str()),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(GetFileAttributesW(Base(L"dos_hidden.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(TimesOf(Base(L"readme.txt")).write, 1600000000);
    EXPECT_EQ(TimesOf(Base(L"bin\\app.dat")).write, 1700000000);
    // lead.txt has no Unix time, so its write time is the DOS time in UTC.
    EXPECT_EQ(TimesOf(Base(L"lead.txt")).write, DosTimeUtc());
}

TEST_F(PackageTest, ReadOnlyFilesOfAnEarlierPackageAreReplaced) {
    ASSERT_TRUE(WriteFileBytes(Base(L"ro.txt"), "old"));
    // The existing ro.txt is read-only, so the package must clear that attribute to replace it.
    // The second run then replaces the read-only file written by the first.
    SetFileAttributesW(Base(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    UsePackage("basic.zip");
    ApplyUpdatePackage();
    EXPECT_EQ(ReadFileBytes(Base(L"ro.txt")), "read only");
    // And once more over the read-only file the first run left.
    UsePackage("basic.zip");
    ApplyUpdatePackage();
    EXPECT_EQ(ReadFileBytes(Base(L"ro.txt")), "read only");
    EXPECT_FALSE(FileExists(Base(L"update.zip")));
}

TEST_F(PackageTest, NamesThatLeaveTheBaseFolderAreNeverWritten) {
    UsePackage("traversal.zip");
    // A name in the form of a UNC path lands below server\share inside the base folder, and no
    // stream.txt is made.
    ApplyUpdatePackage();
    EXPECT_EQ(ReadFileBytes(Base(L"good.txt")), "good");
    EXPECT_EQ(ReadFileBytes(Base(L"server\\share\\unc.txt")), "unc");
    EXPECT_FALSE(FileExists(Base(L"stream.txt")));
    std::error_code error;
    // The walk covers all of folder_, so a file whose name contains "evil" anywhere fails the
    // test.
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder_.Path(), error))
        EXPECT_EQ(item.path().filename().wstring().find(L"evil"), std::wstring::npos)
            << Narrow(item.path().wstring());
    EXPECT_FALSE(FileExists(L"C:\\qixtest\\evil1.txt"));
}

TEST_F(PackageTest, UnsafeNamesAreRefusedByTheExtractor) {
    Open("basic.zip");
    const int32_t index = IndexOf(L"lead.txt");
    ASSERT_GE(index, 0);
    // Each spelling climbs out, is rooted at a drive, the root or a UNC share, names a stream, or
    // hides ".." behind a trailing blank that Windows trims.
    for (const wchar_t* name : {L"..\\lead.txt", L"a\\..\\..\\lead.txt", L"C:\\lead.txt",
                                L"\\lead.txt", L"\\\\server\\share\\lead.txt", L"lead.txt:ads",
                                L"sub\\.. \\..\\lead.txt"})
        EXPECT_EQ(UnzipItem(zip_, index, name), ZipErrUnsafeName) << Narrow(name);
    EXPECT_FALSE(FileExists(folder_ / L"lead.txt"));
    // This pads the full path to 300 characters, past MAX_PATH, and the name is still accepted and
    // written.
    const std::wstring tooLong = std::wstring(300 - base_.size(), L'n');  // long, not unsafe
    EXPECT_EQ(UnzipItem(zip_, index, tooLong.c_str()), ZipOk);
    EXPECT_EQ(ReadFileBytes(Base(tooLong)), "lead");
    EXPECT_EQ(UnzipItem(zip_, index, L"sub\\lead.txt"), ZipOk);
    EXPECT_EQ(ReadFileBytes(Base(L"sub\\lead.txt")), "lead");
}

TEST_F(PackageTest, FailingEntriesLeaveTheOldFilesWhole) {
    for (const wchar_t* name : {L"badcrc.txt", L"cut.bin", L"secret.txt", L"badlocal.txt"})
        ASSERT_TRUE(WriteFileBytes(Base(name), "old"));
    Open("failures.zip");
    // Entries 0 to 2 fail while inflating or for want of a password. Entry 3 is reported corrupt,
    // and entry 4 has no record at all. Reading still goes on to entry 5.
    EXPECT_EQ(UnzipItem(zip_, 0, L"badcrc.txt"), ZipErrInflate);
    EXPECT_EQ(UnzipItem(zip_, 1, L"cut.bin"), ZipErrInflate);
    EXPECT_EQ(UnzipItem(zip_, 2, L"secret.txt"), ZipErrPassword);
    ZipEntryInfo info;
    EXPECT_EQ(GetZipItem(zip_, 3, &info), ZipErrCorrupt);
    EXPECT_EQ(GetZipItem(zip_, 4, &info), ZipErrUnsafeName);  // a name of 300 bytes: no record
    ASSERT_EQ(GetZipItem(zip_, 5, &info), ZipOk);
    EXPECT_STREQ(info.name, L"after.txt");
    CloseZip(zip_);
    zip_ = nullptr;

    LogCapture log;
    ApplyUpdatePackage();
    // Each failing entry leaves its old file as it was, and after.txt still installs, so one
    // failure does not stop the rest.
    for (const wchar_t* name : {L"badcrc.txt", L"cut.bin", L"secret.txt", L"badlocal.txt"})
        EXPECT_EQ(ReadFileBytes(Base(name)), "old") << Narrow(name);
    EXPECT_EQ(ReadFileBytes(Base(L"after.txt")), "after");
    // Each entry left out is named, the one whose file name (300 characters) no file system takes
    // too.
    for (const std::string name : {"badcrc.txt", "cut.bin", "secret.txt", "badlocal.txt", "d/n"})
        EXPECT_NE(log.text.str().find("): " + name), std::string::npos) << name;
    // No temporary file of a failed entry is left behind.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(base_, error))
        EXPECT_NE(item.path().extension(), L".tmp") << Narrow(item.path().wstring());
}

TEST_F(PackageTest, TheUpdatersReaderTakesNamesWithoutTheUtf8FlagInTheAnsiCodePage) {
    const std::wstring out = folder_ / L"out";
    wchar_t name[16] = {};
    // The expected name is the same bytes converted with the ANSI code page, so the check holds
    // whatever that page is.
    MultiByteToWideChar(CP_ACP, 0, "\x80uro.txt", -1, name, 16);
    // ExtractZipToDir answers the number of entries it extracted, here 1. The tree table below
    // shows -1 when it fails.
    EXPECT_EQ(ExtractZipToDir(Package("ansi_name.zip").c_str(), out.c_str(), 0), 1);
    EXPECT_EQ(ReadFileBytes(out + L"\\" + name), "euro");
}

TEST_F(PackageTest, ALockedTargetKeepsItsOldContent) {
    ASSERT_TRUE(WriteFileBytes(Base(L"stored.txt"), "old"));
    // Share mode 0 denies every other open, so the extractor cannot open the target and the
    // content stays "old".
    HANDLE locked = CreateFileW(Base(L"stored.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    Open("basic.zip");
    EXPECT_EQ(UnzipItem(zip_, IndexOf(L"stored.txt"), L"stored.txt"), ZipErrOpenFile);
    CloseHandle(locked);
    EXPECT_EQ(ReadFileBytes(Base(L"stored.txt")), "old");
}

TEST_F(PackageTest, ABrokenPackageIsDeletedWithoutExtraction) {
    // 4,096 bytes of 'Z' are no archive. Nothing is extracted, the folder ends up empty, and the
    // package is still deleted.
    ASSERT_TRUE(WriteFileBytes(Base(L"update.zip"), std::string(4096, 'Z')));
    ApplyUpdatePackage();
    EXPECT_FALSE(FileExists(Base(L"update.zip")));
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(base_, error));
}

// --- one tree packed by zip tools, and oddly -----------------------------------------------------

// Every file and folder below `folder` (extended-length, ending with "\\"), by relative path:
// a file's size and a hash of its bytes. No library walk goes beyond MAX_PATH.
void FilesBelow(const std::wstring& folder, const std::wstring& relative,
                std::map<std::wstring, std::string>* files) {
    WIN32_FIND_DATAW found;
    // FindHandle closes the search. If the search fails, the loop never runs and the folder adds
    // nothing.
    const win32::FindHandle search(FindFirstFileW((folder + relative + L"*").c_str(), &found));
    for (bool more = search.Valid(); more; more = FindNextFileW(search.Get(), &found)) {
        const std::wstring path = relative + found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A file is recorded by its size and std::hash of its bytes, which is enough to
            // compare two trees within one run.
            const std::string bytes = ReadFileBytes(folder + path);
            (*files)[path] = std::to_string(bytes.size()) + " bytes #" +
                             std::to_string(std::hash<std::string>()(bytes));
        } else if (found.cFileName != std::wstring(L".") && found.cFileName != std::wstring(L"..")) {
            (*files)[path] = "folder";
            // The recursion keeps the extended-length prefix, so folders past MAX_PATH are walked
            // too.
            FilesBelow(folder, path + L"\\", files);
        }
    }
}
std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    const std::wstring root = win32::ExtendedLengthPath(folder);
    // A separator is added only when missing, so relative paths are joined with exactly one.
    FilesBelow(root.back() == L'\\' ? root : root + L"\\", L"", &files);
    return files;
}

// How a caller may spell the folder it has ExtractZipToDir install in.
enum class Spelling { Plain, Extended, ExtendedNoSeparator, TrailingBlank };
std::wstring Spelled(const std::wstring& folder, Spelling spelling) {
    // folder must end with "\\", since substr drops exactly one character.
    const std::wstring bare = folder.substr(0, folder.size() - 1);  // without its "\\"
    switch (spelling) {
    case Spelling::Extended: return win32::ExtendedLengthPath(folder);
    case Spelling::ExtendedNoSeparator: return win32::ExtendedLengthPath(bare);
    case Spelling::TrailingBlank: return bare + L" ";  // the folder made is the one without it
    default: return folder;
    }
}

// A package of a tree that make_packages.py wrote (null: no entries): all of it installs but
// `refused` (packed with a method we do not decode, or damaged), and ExtractZipToDir answers
// `extracted`.
struct TreePackage {
    const char* package;
    const wchar_t* refused;
    int extracted;
    const char* tree = "tree";
    Spelling folder = Spelling::Plain;  // how ExtractZipToDir is given its folder
};
// Makes gtest print a row by its package name in failure messages.
void PrintTo(const TreePackage& row, std::ostream* out) { *out << row.package; }

class TreePackages : public PackageTest, public ::testing::WithParamInterface<TreePackage> {};

TEST_P(TreePackages, InstallByteForByteThroughTheLauncherAndTheUpdater) {
    const TreePackage& row = GetParam();
    // These are paths relative to folder_. expected holds both padded folders and, below each of
    // them, every file of the tree.
    const std::wstring base = base_.substr(folder_.Path().size()), out = out_.substr(folder_.Path().size());
    std::map<std::wstring, std::string> expected = {{base.substr(0, base.size() - 1), "folder"},
                                                    {out.substr(0, out.size() - 1), "folder"}};
    // A null tree expects only the two empty folders. The refused file is left out below both
    // roots.
    if (row.tree)
        for (const auto& [file, digest] : FilesBelow(Package(row.tree)))
            if (!row.refused || file != row.refused)
                for (const std::wstring& root : {base, out}) expected[root + file] = digest;

    // Every package is installed twice: by ApplyUpdatePackage into base_, and by ExtractZipToDir
    // into out_, spelled as the row says.
    UsePackage(row.package);
    ApplyUpdatePackage();
    const std::wstring folder = Spelled(out_, row.folder);
    EXPECT_EQ(ExtractZipToDir(Package(row.package).c_str(), folder.c_str(), 0), row.extracted);
    // Comparing whole maps catches missing files, wrong bytes, and any extra file or folder
    // anywhere under folder_.
    EXPECT_EQ(FilesBelow(folder_.Path()), expected);  // nothing else, and nothing climbed out
}

// The plain tree extracts 4 entries. For example, tool_7z_bzip2.zip installs everything but
// bin\app.dat and answers -1, and odd_encrypted.zip installs the whole tree yet still answers -1.
const TreePackage kTreePackages[] = {
    {"tool_zip.zip", nullptr, 4}, {"tool_zip_store.zip", nullptr, 4},
    {"tool_zip64.zip", nullptr, 4}, {"tool_zip_streamed.zip", nullptr, 4},
    {"tool_bsdtar.zip", nullptr, 4},  // "./bin/app.dat"
    {"tool_bsdtar_store.zip", nullptr, 4}, {"tool_7z.zip", nullptr, 4},
    {"tool_7z_bzip2.zip", L"bin\\app.dat", -1},
    // Hand-made: "./bin/./app.dat"; with "./../readme.txt", "a/../../readme.txt" and
    // "readme.txt<NUL>.x"; app.dat labelled BZip2; app.dat's data shorter than its size and CRC say.
    {"odd_dot_parts.zip", nullptr, 4}, {"odd_climbing.zip", nullptr, 4},
    {"odd_bzip2.zip", L"bin\\app.dat", -1}, {"odd_short.zip", L"bin\\app.dat", -1},
    {"odd_encrypted.zip", nullptr, -1}, {"odd_broken_directory.zip", L"bin\\noise.bin", -1},
    {"odd_long_name.zip", nullptr, 5, "tree_odd_long_name"},
    // Full paths of 250, 251, 255, 259, 260 and 320 characters; a file below a folder of about 900.
    {"long_zip.zip", nullptr, 10, "tree_long"}, {"deep_zip.zip", nullptr, 5, "tree_deep"},
    // No entries, from Info-ZIP (its only entry deleted) and from Python; 65,535 entries.
    {"empty_zip.zip", nullptr, 0, nullptr}, {"empty_python.zip", nullptr, 0, nullptr},
    {"many_python.zip", nullptr, 4},
    {"empty_zip64.zip", nullptr, 0, nullptr},  // in the zip64 form
    // "./bin/app.dat" below a folder as callers spell it.
    {"tool_bsdtar.zip", nullptr, 4, "tree", Spelling::Extended},
    {"tool_zip.zip", nullptr, 4, "tree", Spelling::ExtendedNoSeparator},
    {"tool_zip.zip", nullptr, 4, "tree", Spelling::TrailingBlank},
};
INSTANTIATE_TEST_SUITE_P(Packages, TreePackages, ::testing::ValuesIn(kTreePackages));

TEST_F(PackageTest, TheUpdatersReaderFailsAFolderItCannotMake) {
    // A file named logs stands where the package has a folder logs. The folder cannot be made, so
    // the answer is -1.
    ASSERT_TRUE(WriteFileBytes(out_ + L"logs", "a file where the package has a folder"));
    EXPECT_EQ(ExtractZipToDir(Package("tool_zip.zip").c_str(), out_.c_str(), 0), -1);
}

// Wine does not refuse a path of more than 32,767 characters: it keeps its length modulo 32,768
// and makes the shorter path that leaves. The base folder's name of 100 characters catches one
// of those made every 100 characters along the name.
TEST(LongestNames, FailWithNothingWrittenOutsideTheFolder) {
    const TestFolder folder(L"longest names");
    // base is a folder of 100 'b' characters. out is a sibling that ExtractZipToDir creates.
    const std::wstring base = folder / (std::wstring(100, L'b') + L"\\"), out = folder / L"out";
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Package("longest_name.zip").c_str(), (base + L"update.zip").c_str(), FALSE));
    const std::wstring saved = win32::CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(base.c_str()));
    LogCapture log;
    ApplyUpdatePackage();
    SetCurrentDirectoryW(saved.c_str());
    // The log names the entry left out, which begins "Nddd", right after "): ".
    EXPECT_NE(log.text.str().find("): Nddd"), std::string::npos);
    // readme.txt still installs into both base and out, even though ExtractZipToDir answers -1.
    EXPECT_EQ(ReadFileBytes(base + L"readme.txt"), "read me\n");
    EXPECT_EQ(ExtractZipToDir(Package("longest_name.zip").c_str(), out.c_str(), 0), -1);
    EXPECT_EQ(ReadFileBytes(out + L"\\readme.txt"), "read me\n");
    std::error_code error;
    // Only out and the 'b' folder may appear in the test folder, so nothing was made from a
    // shortened path.
    for (const auto& item : std::filesystem::directory_iterator(folder.Path(), error))
        EXPECT_TRUE(item.path().filename() == L"out" || item.path().filename() == std::wstring(100, L'b'))
            << Narrow(item.path().wstring());
}

}  // namespace
