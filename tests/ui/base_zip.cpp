/*
 * Tests the zip reader API: opening archives from memory, a path or a file handle, finding items
 * by name, reading item attributes and times, and extracting items to a memory buffer, a path or a
 * handle. Most tests open an archive embedded as a byte array, run finds or extracts on the
 * returned handle, then close it. ZipArchiveGetLastResult reports the outcome of the latest call.
 * Memory extraction works in steps: a call returns ZipPartial while it delivers data, and ZipOk
 * once a call finds nothing left. The disk fixture changes the current directory because folder
 * items and relative targets resolve against it.
 */
#include "core/UIZip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "LongPath.h"
#include "TestSupport.h"
#include "base_zips.inc"

using namespace QxUI;
using qixtest::FileExists;
using qixtest::ReadFileBytes;

namespace {

// The array reference lets N be deduced, so the whole embedded archive is passed with its exact
// size; a decayed pointer would lose the length.
template <size_t N>
HZIPARCHIVE OpenMemory(const unsigned char (&bytes)[N])
{
    return ZipArchiveOpen(bytes, static_cast<DWORD>(N), ZipSourceMemory);
}

// Joins the two 32-bit halves into one 100 ns tick count, so times compare exactly instead of
// through SYSTEMTIME fields.
ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ULONGLONG TicksOfUnixTime(LONGLONG seconds)
{
    // Adds the 11644473600 seconds between 1601 and 1970, then scales by 10^7 ticks per second.
    // For example, 1000000000 gives 12644473600 * 10^7 = 126444736000000000. Negative seconds
    // (before 1970) work the same way.
    return static_cast<ULONGLONG>((seconds + 11644473600LL) * 10000000LL);
}

// A fresh folder's subfolder "root", made the current directory while a test runs,
// since folder items are created below the current directory of opening time.
class ZipOnDisk : public ::testing::Test
{
protected:
    // Creating "root" must succeed, so the parent folder has to be new. The old current directory
    // is saved first so TearDown can restore it even when a test fails.
    void SetUp() override
    {
        m_root = m_parent / L"root";
        ASSERT_TRUE(::CreateDirectoryW(m_root.c_str(), nullptr));
        ::GetCurrentDirectoryW(MAX_PATH, m_saved);
        ASSERT_TRUE(::SetCurrentDirectoryW(m_root.c_str()));
    }

    void TearDown() override
    {
        ::SetCurrentDirectoryW(m_saved);
    }

    // m_parent is declared before m_root, so it is built before SetUp uses it.
    qixtest::TestFolder m_parent{L"zip"};
    std::wstring m_root;
    // The current directory is restored from this buffer, so a saved directory longer than
    // MAX_PATH would not fit.
    WCHAR m_saved[MAX_PATH] = {};
};

} // namespace

TEST(ZipFind, NamesWithBackslashesAndCase)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ZipArchiveItem item = {};
    // A query with a backslash still matches the stored forward-slash name, and item.name keeps
    // the stored form.
    EXPECT_EQ(ZipOk, ZipArchiveFindItem(zip, L"skin\\Window.xml", false, &index, &item));
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, item.index);
    EXPECT_STREQ(L"skin/Window.xml", item.name);

    // With the flag false, case matters, so this lookup fails and resets index to -1.
    EXPECT_EQ(ZipErrNotFound, ZipArchiveFindItem(zip, L"SKIN/window.XML", false, &index, &item));
    EXPECT_EQ(-1, index);
    EXPECT_STREQ(L"skin/Window.xml", item.name) << "a failed lookup leaves the item alone";
    // With the flag true, case is ignored and backslashes are still accepted.
    EXPECT_EQ(ZipOk, ZipArchiveFindItem(zip, L"SKIN\\window.XML", true, &index, &item));
    EXPECT_EQ(1, index);
    // A null item pointer is allowed when only the index is wanted.
    EXPECT_EQ(ZipOk, ZipArchiveFindItem(zip, L"images/big.bin", true, &index, nullptr));
    EXPECT_EQ(2, index);
    EXPECT_EQ(ZipErrNotFound, ZipArchiveFindItem(zip, L"missing.xml", true, &index, &item));
    EXPECT_EQ(-1, index);
    // The last result still holds the failure from the previous lookup, not a later success.
    EXPECT_EQ(ZipErrNotFound, ZipArchiveGetLastResult());
    EXPECT_EQ(ZipOk, ZipArchiveClose(zip));
}

TEST(ZipFind, LongNamesAreCutAndNeverMatch)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    // 2 + 300 + 4 = 306 characters, longer than the reader keeps for a name.
    const std::wstring stored = L"n/" + std::wstring(300, L'x') + L".txt";
    int index = 0;
    ZipArchiveItem item = {};
    EXPECT_EQ(ZipErrNotFound, ZipArchiveFindItem(zip, stored.c_str(), false, &index, &item));
    EXPECT_EQ(ZipErrNotFound, ZipArchiveFindItem(zip, stored.substr(0, 255).c_str(), false, &index, &item));
    // Items after the long name are still found, so its cut name did not run into them.
    EXPECT_EQ(ZipOk, ZipArchiveFindItem(zip, L"empty.txt", false, &index, &item));
    // The long-named item is index 8, just before empty.txt.
    EXPECT_EQ(9, index);
    // The long-named item itself is read by index with its cut name.
    char data[4];
    // Four bytes exactly fill the buffer, so this returns ZipPartial. The following call sees no
    // data left and returns ZipOk.
    EXPECT_EQ(ZipPartial, ZipArchiveExtract(zip, 8, data, sizeof(data), ZipSourceMemory));
    EXPECT_EQ(0, memcmp(data, "long", 4));
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, 8, data, sizeof(data), ZipSourceMemory));
    ZipArchiveClose(zip);
}

TEST(ZipFind, ArgumentAndHandleChecks)
{
    int index = 0;
    ZipArchiveItem item = {};
    EXPECT_EQ(ZipErrArgument, ZipArchiveFindItem(nullptr, L"a", false, &index, &item));
    // A handle record of the wrong kind is rejected by find, extract and close alike, before its
    // null pointer is used.
    ZipArchiveHandle bogus = {2, nullptr};
    EXPECT_EQ(ZipErrHandleKind, ZipArchiveFindItem(&bogus, L"a", false, &index, &item));
    EXPECT_EQ(ZipErrHandleKind, ZipArchiveExtract(&bogus, 0, nullptr, 0, ZipSourceMemory));
    EXPECT_EQ(ZipErrHandleKind, ZipArchiveClose(&bogus));
    EXPECT_EQ(ZipErrArgument, ZipArchiveClose(nullptr));

    HZIPARCHIVE zip = OpenMemory(kZipSingle);
    ASSERT_NE(nullptr, zip);
    char buffer[16];
    // kZipSingle holds one item, so 1 and -1 are both out of range.
    EXPECT_EQ(ZipErrArgument, ZipArchiveExtract(zip, 1, buffer, sizeof(buffer), ZipSourceMemory));
    EXPECT_EQ(ZipErrArgument, ZipArchiveExtract(zip, -1, buffer, sizeof(buffer), ZipSourceMemory));
    // 4 is not a valid target kind for extraction.
    EXPECT_EQ(ZipErrArgument, ZipArchiveExtract(zip, 0, buffer, sizeof(buffer), 4));
    ZipArchiveClose(zip);
}

TEST(ZipItemInfo, AttributesFollowTheExternalBits)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = 0;
    ZipArchiveItem item = {};
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"attrs/archive.txt", false, &index, &item));
    // The archive and read-only bits come from the item's external attributes.
    // FILE_ATTRIBUTE_NORMAL is present in every case checked here.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY),
              item.attributes);
    // The folder entry is found by its trailing-slash name and gets the directory bit.
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"skin/", false, &index, &item));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL), item.attributes);
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"skin/Window.xml", false, &index, &item));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), item.attributes);
    ZipArchiveClose(zip);
}

TEST(ZipItemInfo, TimesFromDosStampAndUnixBlock)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = 0;
    ZipArchiveItem item = {};

    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"skin/Window.xml", false, &index, &item));
    SYSTEMTIME stamp = {};
    // A DOS stamp keeps seconds in 2-second steps, so 30 is representable exactly.
    ASSERT_TRUE(::FileTimeToSystemTime(&item.writeTime, &stamp));
    EXPECT_EQ(2020, stamp.wYear);
    EXPECT_EQ(5, stamp.wMonth);
    EXPECT_EQ(17, stamp.wDay);
    EXPECT_EQ(10, stamp.wHour);
    EXPECT_EQ(20, stamp.wMinute);
    EXPECT_EQ(30, stamp.wSecond);
    // Without an extended time block, all three times equal the DOS stamp.
    const ULONGLONG dosTicks = Ticks(item.writeTime);
    EXPECT_EQ(dosTicks, Ticks(item.accessTime));
    EXPECT_EQ(dosTicks, Ticks(item.creationTime));

    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/ut.txt", false, &index, &item));
    // The Unix time block supplies three distinct times, one per field.
    EXPECT_EQ(TicksOfUnixTime(1000000000), Ticks(item.writeTime));
    EXPECT_EQ(TicksOfUnixTime(1100000000), Ticks(item.accessTime));
    EXPECT_EQ(TicksOfUnixTime(1200000000), Ticks(item.creationTime));

    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/negative.txt", false, &index, &item));
    ASSERT_TRUE(::FileTimeToSystemTime(&item.writeTime, &stamp));
    // Negative Unix seconds give a date before 1970.
    EXPECT_EQ(1960, stamp.wYear);
    EXPECT_EQ(1, stamp.wMonth);
    EXPECT_EQ(1, stamp.wDay);

    // A block that claims more than the field holds is not read.
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/overlong.txt", false, &index, &item));
    EXPECT_EQ(dosTicks, Ticks(item.writeTime));
    // Flags that announce three times in a block with room for one give only that one.
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/cut.txt", false, &index, &item));
    EXPECT_EQ(TicksOfUnixTime(1000000000), Ticks(item.writeTime));
    EXPECT_EQ(dosTicks, Ticks(item.accessTime));
    EXPECT_EQ(dosTicks, Ticks(item.creationTime));
    ZipArchiveClose(zip);
}

TEST(ZipMemory, ExactBufferThenNoMoreData)
{
    HZIPARCHIVE zip = OpenMemory(kZipSingle);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ZipArchiveItem item = {};
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"data.bin", false, &index, &item));
    ASSERT_EQ(static_cast<LONG>(sizeof(kSingleItem)), item.uncompressedSize);
    std::vector<unsigned char> buffer(sizeof(kSingleItem));
    // The buffer is exactly the item size. It is filled, but the end is not yet seen, so
    // ZipPartial comes back. The next call returns ZipOk with nothing written.
    EXPECT_EQ(ZipPartial, ZipArchiveExtract(zip, index, buffer.data(), static_cast<DWORD>(buffer.size()), ZipSourceMemory));
    EXPECT_EQ(0, memcmp(buffer.data(), kSingleItem, buffer.size()));
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, buffer.data(), static_cast<DWORD>(buffer.size()), ZipSourceMemory));
    // A new call starts the item again.
    buffer.assign(buffer.size(), 0);
    EXPECT_EQ(ZipPartial, ZipArchiveExtract(zip, index, buffer.data(), static_cast<DWORD>(buffer.size()), ZipSourceMemory));
    EXPECT_EQ(0, memcmp(buffer.data(), kSingleItem, buffer.size()));
    ZipArchiveClose(zip);
}

TEST(ZipMemory, StreamsInChunksAcrossCalls)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ZipArchiveItem item = {};
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"images/Big.bin", false, &index, &item));
    ASSERT_EQ(70000, item.uncompressedSize);
    std::string all;
    char chunk[3000];
    ZipResult result;
    int calls = 0;
    while ((result = ZipArchiveExtract(zip, index, chunk, sizeof(chunk), ZipSourceMemory)) == ZipPartial) {
        ++calls;
        // 70000 / 3000 gives 23 full chunks and a last one of 1000 bytes. min trims that last
        // append to the bytes that belong to the item.
        size_t got = std::min(sizeof(chunk), static_cast<size_t>(70000) - all.size());
        all.append(chunk, got);
        // Bounds the loop so that an extract that never finishes fails the test instead of
        // hanging.
        ASSERT_LT(calls, 100);
    }
    EXPECT_EQ(ZipOk, result);
    ASSERT_EQ(70000u, all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // 64-bit: past 65535 the square does not fit a 32-bit size_t.
        const uint64_t n = i;
        // Each byte was generated by this formula. For i = 13: 91 + 1 + 169 = 261, and 261 & 0xFF
        // = 5.
        unsigned char expected = static_cast<unsigned char>((n * 7 + n / 13 + (n * n) % 251) & 0xFF);
        ASSERT_EQ(expected, static_cast<unsigned char>(all[i])) << i;
    }
    ZipArchiveClose(zip);
}

TEST(ZipMemory, DamagedItemsNeverCountAsSuccess)
{
    std::vector<unsigned char> buffer(sizeof(kSingleItem) + 100);
    // Each of these archives holds one damaged item at index 0. Extraction reports ZipErrInflate,
    // never ZipPartial or ZipOk.
    for (HZIPARCHIVE zip : {OpenMemory(kZipBadCrc), OpenMemory(kZipBzip2Labelled), OpenMemory(kZipEncryptedLabelled)}) {
        ASSERT_NE(nullptr, zip);
        EXPECT_EQ(ZipErrInflate, ZipArchiveExtract(zip, 0, buffer.data(), sizeof(kSingleItem), ZipSourceMemory));
        ZipArchiveClose(zip);
    }
    {
        HZIPARCHIVE zip = OpenMemory(kZipShortItem);
        ASSERT_NE(nullptr, zip);
        int index = -1;
        ZipArchiveItem item = {};
        ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"data.bin", false, &index, &item));
        // The header claims 100 more bytes than the data delivers, so even a buffer sized to the
        // claim ends in ZipErrInflate.
        ASSERT_EQ(static_cast<LONG>(sizeof(kSingleItem) + 100), item.uncompressedSize);
        EXPECT_EQ(ZipErrInflate, ZipArchiveExtract(zip, index, buffer.data(), static_cast<DWORD>(item.uncompressedSize), ZipSourceMemory));
        ZipArchiveClose(zip);
    }
    {
        HZIPARCHIVE zip = OpenMemory(kZipSingle);
        ASSERT_NE(nullptr, zip);
        // A zero-length buffer for a non-empty item is an error rather than an endless stream of
        // ZipPartial.
        EXPECT_EQ(ZipErrInflate, ZipArchiveExtract(zip, 0, buffer.data(), 0, ZipSourceMemory));
        ZipArchiveClose(zip);
    }
}

TEST(ZipMemory, EmptyItemIsCompleteAtOnce)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ZipArchiveItem item = {};
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"empty.txt", false, &index, &item));
    EXPECT_EQ(0, item.uncompressedSize);
    char buffer[8];
    // Nothing is left to deliver, so the very first call returns ZipOk without any ZipPartial.
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, buffer, sizeof(buffer), ZipSourceMemory));
    ZipArchiveClose(zip);
}

TEST(ZipOpen, BrokenArchivesFailCleanly)
{
    EXPECT_EQ(nullptr, OpenMemory(kZipTruncated));
    EXPECT_NE(ZipOk, ZipArchiveGetLastResult());
    // The directory offset points far outside the block: the seek is refused.
    EXPECT_EQ(nullptr, OpenMemory(kZipFarDirectory));
    EXPECT_NE(ZipOk, ZipArchiveGetLastResult());
    static const unsigned char notZip[] = "this is no archive at all, just some text to read";
    EXPECT_EQ(nullptr, OpenMemory(notZip));
    // A null block with zero size is refused at open.
    EXPECT_EQ(nullptr, ZipArchiveOpen(nullptr, 0, ZipSourceMemory));
    // 7 is not a source kind, so the failure is ZipErrArgument.
    EXPECT_EQ(nullptr, ZipArchiveOpen(kZipSingle, sizeof(kZipSingle), 7));
    EXPECT_EQ(ZipErrArgument, ZipArchiveGetLastResult());
    // A missing file fails at the open step and reports ZipErrOpenFile.
    EXPECT_EQ(nullptr, ZipArchiveOpen(L"C:\\no\\such\\archive.zip", 0, ZipSourcePath));
    EXPECT_EQ(ZipErrOpenFile, ZipArchiveGetLastResult());
}

TEST(ZipOpen, BadHeadersAreReportedPerItem)
{
    int index = -1;
    ZipArchiveItem item = {};
    HZIPARCHIVE zip = OpenMemory(kZipLocalMismatch);
    ASSERT_NE(nullptr, zip);
    // The archive opens, because the fault sits in the item's local header. It is found and
    // reported per item as ZipErrCorrupt.
    EXPECT_EQ(ZipErrCorrupt, ZipArchiveFindItem(zip, L"data.bin", false, &index, &item));
    ZipArchiveClose(zip);

    // The local header lies far outside the block: no read may follow it there.
    zip = OpenMemory(kZipFarLocalHeader);
    ASSERT_NE(nullptr, zip);
    EXPECT_NE(ZipOk, ZipArchiveFindItem(zip, L"data.bin", false, &index, &item));
    char buffer[64];
    EXPECT_NE(ZipOk, ZipArchiveExtract(zip, 0, buffer, sizeof(buffer), ZipSourceMemory));
    // The failing extract must not leave ZipPartial as the last result, which could be mistaken
    // for data delivered.
    EXPECT_NE(ZipPartial, ZipArchiveGetLastResult());
    ZipArchiveClose(zip);
}

TEST(ZipOpen, PipeHandleIsNoDiskFile)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    // Handles must refer to disk files; a pipe is refused with ZipErrNotDisk.
    EXPECT_EQ(nullptr, ZipArchiveOpen(readEnd, 0, ZipSourceHandle));
    EXPECT_EQ(ZipErrNotDisk, ZipArchiveGetLastResult());
    ::CloseHandle(readEnd);
    ::CloseHandle(writeEnd);
}

TEST_F(ZipOnDisk, OpenFromPathAndFromHandleAfterOtherData)
{
    const std::wstring path = m_root + L"\\skin.zip";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD done = 0;
    const char prefix[100] = "bytes before the archive";
    ASSERT_TRUE(::WriteFile(file, prefix, sizeof(prefix), &done, nullptr));
    ASSERT_TRUE(::WriteFile(file, kZipSingle, sizeof(kZipSingle), &done, nullptr));
    ::SetFilePointer(file, sizeof(prefix), nullptr, FILE_BEGIN);

    HZIPARCHIVE zip = ZipArchiveOpen(file, 0, ZipSourceHandle);
    ASSERT_NE(nullptr, zip);
    std::vector<unsigned char> buffer(sizeof(kSingleItem));
    // The last argument names the target kind, so an archive opened from a handle can still
    // extract into memory.
    EXPECT_EQ(ZipPartial, ZipArchiveExtract(zip, 0, buffer.data(), static_cast<DWORD>(buffer.size()), ZipSourceMemory));
    EXPECT_EQ(0, memcmp(buffer.data(), kSingleItem, buffer.size()));
    ZipArchiveClose(zip);
    // The caller's handle stays open.
    EXPECT_NE(0u, ::SetFilePointer(file, 0, nullptr, FILE_END));
    ::CloseHandle(file);

    const std::wstring plain = m_root + L"\\plain.zip";
    file = ::CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_TRUE(::WriteFile(file, kZipNormal, sizeof(kZipNormal), &done, nullptr));
    ::CloseHandle(file);
    zip = ZipArchiveOpen(plain.c_str(), 0, ZipSourcePath);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    // Case-insensitive lookup with backslash-free input works the same on an archive opened from a
    // path.
    EXPECT_EQ(ZipOk, ZipArchiveFindItem(zip, L"skin/window.xml", true, &index, nullptr));
    EXPECT_EQ(1, index);
    ZipArchiveClose(zip);
}

TEST_F(ZipOnDisk, ExtractToPathAndHandle)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ZipArchiveItem item = {};
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/ut.txt", false, &index, &item));
    // The relative target with mixed separators is resolved under m_root, and its missing folders
    // are created. The file takes the item's Unix write time.
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, const_cast<LPWSTR>(L"out\\nested/ut.txt"), 0, ZipSourcePath));
    const std::wstring target = m_root + L"\\out\\nested\\ut.txt";
    EXPECT_EQ("t", ReadFileBytes(target));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(TicksOfUnixTime(1000000000), Ticks(data.ftLastWriteTime));
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"attrs/archive.txt", false, &index, &item));
    // Extracting over the same target applies this item's attributes. NORMAL is absent afterwards
    // because Windows keeps it only when no other attribute is set.
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, const_cast<LPWSTR>(L"out\\nested/ut.txt"), 0, ZipSourcePath));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY), ::GetFileAttributesW(target.c_str()));

    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"images/Big.bin", false, &index, &item));
    const std::wstring big = m_root + L"\\big.bin";
    HANDLE file = ::CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // A handle target receives the whole item in one call, with no ZipPartial steps.
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, file, 0, ZipSourceHandle));
    ::CloseHandle(file);
    std::string bytes = ReadFileBytes(big);
    ASSERT_EQ(70000u, bytes.size());
    // Checks the last byte with the generator formula at i = 69999. LL keeps the square from
    // overflowing int.
    EXPECT_EQ(static_cast<char>((69999 * 7 + 69999 / 13 + (69999LL * 69999) % 251) & 0xFF), bytes.back());
    ZipArchiveClose(zip);
}

TEST_F(ZipOnDisk, ExtractToAPathOfAnyLength)
{
    HZIPARCHIVE zip = OpenMemory(kZipNormal);
    ASSERT_NE(nullptr, zip);
    int index = -1;
    ASSERT_EQ(ZipOk, ZipArchiveFindItem(zip, L"times/ut.txt", false, &index, nullptr));
    std::wstring folder = m_root;
    // Each step adds 100 characters, so the folder grows just past 880.
    while (folder.size() < 880)
        folder += L"\\" + std::wstring(99, L'f');
    ASSERT_TRUE(win32::CreateFolders(folder));
    // Paths of about 330 and 900 characters; a relative one of 310, whose folders are made.
    const std::wstring relative = L"rel\\" + std::wstring(99, L'g') + L"\\" + std::wstring(99, L'g') + L"/" +
                                  std::wstring(99, L'g') + L"\\t";
    for (const std::wstring& target :
         {folder.substr(0, folder.find(L'\\', 300)) + L"\\t", folder + L"\\t", relative}) {
        EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, index, const_cast<LPWSTR>(target.c_str()), 0, ZipSourcePath));
        // The extended-length form is needed to read back files whose paths pass MAX_PATH.
        EXPECT_EQ("t", ReadFileBytes(win32::ExtendedLengthPath(target))) << target.size();
    }
    ZipArchiveClose(zip);
}

TEST_F(ZipOnDisk, DamagedItemsFailToDisk)
{
    // The target keeps what it held, and no other file is left.
    ASSERT_TRUE(qixtest::WriteFileBytes(m_root + L"\\damaged.bin", "old"));
    for (HZIPARCHIVE zip : {OpenMemory(kZipBadCrc), OpenMemory(kZipShortItem), OpenMemory(kZipBzip2Labelled),
                            OpenMemory(kZipEncryptedLabelled)}) {
        ASSERT_NE(nullptr, zip);
        // Writing to a path reports ZipErrWrite for every damaged item.
        EXPECT_EQ(ZipErrWrite, ZipArchiveExtract(zip, 0, const_cast<LPWSTR>(L"damaged.bin"), 0, ZipSourcePath));
        EXPECT_EQ("old", ReadFileBytes(m_root + L"\\damaged.bin"));
        ZipArchiveClose(zip);
    }
    // Only damaged.bin remains, so failed extractions leave no partial or temporary file behind.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_root), std::filesystem::directory_iterator()));
}

TEST_F(ZipOnDisk, FolderItemsStayBelowTheBaseFolder)
{
    HZIPARCHIVE zip = OpenMemory(kZipFolders);
    ASSERT_NE(nullptr, zip);
    // Every unsafe name is refused; the safe one is created.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ZipErrOpenFile, ZipArchiveExtract(zip, i, const_cast<LPWSTR>(L"unused"), 0, ZipSourcePath)) << i;
    // Items 5 and 6 are folder items with acceptable names, so they are created under sub.
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, 5, const_cast<LPWSTR>(L"unused"), 0, ZipSourcePath));
    EXPECT_EQ(ZipOk, ZipArchiveExtract(zip, 6, const_cast<LPWSTR>(L"unused"), 0, ZipSourcePath));
    ZipArchiveClose(zip);

    EXPECT_TRUE(FileExists(m_root + L"\\sub\\ok_dir"));
    // A name longer than the item's record, whole.
    EXPECT_TRUE(FileExists(win32::ExtendedLengthPath(m_root + L"\\sub\\" + std::wstring(150, L'v') + L"\\" +
                                                     std::wstring(150, L'w'))));
    // These checks look outside m_root: in the parent folder, at the drive root and at an absolute
    // drive path.
    EXPECT_FALSE(FileExists(m_parent / L"escape_dir"));
    EXPECT_FALSE(FileExists(m_parent / L"bs_escape_dir"));
    EXPECT_FALSE(FileExists(L"\\rooted_dir"));
    EXPECT_FALSE(FileExists(L"C:\\drive_dir"));
    EXPECT_FALSE(FileExists(m_root + L"\\sub\\dots_dir"));
    EXPECT_FALSE(FileExists(m_parent / L"dots_dir"));
}

TEST_F(ZipOnDisk, LongCurrentDirectoryDoesNotOverflow)
{
    // A current directory close to the path limit still opens, and folder items simply fail
    // to appear rather than writing past a buffer.
    std::wstring deep = m_root;
    // Adds 25-character segments until the path is within 10 characters of MAX_PATH. Failures of
    // CreateDirectoryW are not checked.
    while (deep.size() < MAX_PATH - 10) {
        deep += L"\\dddddddddddddddddddddddd";
        ::CreateDirectoryW(deep.c_str(), nullptr);
    }
    // Some systems refuse a current directory this close to the limit, and the test then has
    // nothing to check.
    if (!::SetCurrentDirectoryW(deep.c_str()))
        GTEST_SKIP() << "this system refuses a current directory that long";
    HZIPARCHIVE zip = OpenMemory(kZipFolders);
    ASSERT_NE(nullptr, zip);
    // The result is left unchecked. The test only requires that the call returns and that close
    // still succeeds.
    ZipArchiveExtract(zip, 5, const_cast<LPWSTR>(L"unused"), 0, ZipSourcePath);
    EXPECT_EQ(ZipOk, ZipArchiveClose(zip));
}
