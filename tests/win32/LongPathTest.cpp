// Paths of any length: their extended-length form, and folders and new files made far beyond
// MAX_PATH.
#include <gtest/gtest.h>

#include <windows.h>

#include "LongPath.h"
#include "TestSupport.h"

TEST(LongPath, EachKindOfPathTakesItsExtendedLengthForm)
{
    const std::wstring current = win32::CurrentDirectory();
    const std::wstring deep = L"C:\\" + std::wstring(200, L'a') + L"\\" + std::wstring(200, L'b');
    const std::wstring tooLong = L"C:\\" + std::wstring(32760, L'x');  // 32,767 with "\\?\"
    const std::wstring cases[][2] = {
        {L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {L"C:/a/./x/../b.txt", L"\\\\?\\C:\\a\\b.txt"},  // resolved first: nothing resolves it after
        {deep, L"\\\\?\\" + deep},
        {L"\\\\server\\share\\a.txt", L"\\\\?\\UNC\\server\\share\\a.txt"},
        {L"rel\\a.txt", L"\\\\?\\" + current + (current.back() == L'\\' ? L"" : L"\\") + L"rel\\a.txt"},
        // In that form already: what the file system would take for names is resolved first.
        {L"\\\\?\\C:\\a/./x\\..\\b\\", L"\\\\?\\C:\\a\\b\\"},
        {L"\\\\?\\UNC\\server\\share\\..\\a.txt", L"\\\\?\\UNC\\server\\share\\a.txt"},
        {L"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},      // a device
        {L"", L""},
        {tooLong, L""},  // beyond what Windows takes
        {L"\\\\?\\" + tooLong, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::ExtendedLengthPath(c[0]), c[1]) << qixtest::Narrow(c[0]);
}

TEST(LongPath, FoldersAndNewFilesAtAnyDepth)
{
    qixtest::TestFolder folder(L"long path");
    std::wstring deep = folder.Path();
    while (deep.size() < 900)
        deep += std::wstring(100, L'd') + L"\\";
    EXPECT_TRUE(win32::CreateFolders(deep));
    // Two made in the same tick: each has a name of its own.
    std::wstring first, second;
    const win32::UniqueHandle one = win32::CreateUniqueFile(deep, L"qx", &first);
    const win32::UniqueHandle two = win32::CreateUniqueFile(deep, L"qx", &second);
    ASSERT_TRUE(one && two);
    EXPECT_NE(first, second);
    EXPECT_FALSE(win32::CreateFolders(first + L"\\sub"));  // below a file
}
