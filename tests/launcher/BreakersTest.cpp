// The package readers handed what their makers did not plan for: target folders as callers
// spell them, archives of no entries in the zip64 form, and names longer than any path.
#include "LongPath.h"
#include "TestSupport.h"
#include "Velmoor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

using namespace qixtest;

// zlib.dll's export, with which the updater installs.
extern "C" __declspec(dllimport) int __cdecl ExtractZipToDir(const wchar_t* zipPath,
                                                             const wchar_t* folder, int flags);

namespace {

std::wstring Package(const char* name) {
    return FromBuildPath(QIX_LAUNCHER_PACKAGES) + L"\\" + std::wstring(name, name + strlen(name));
}

// What ExtractZipToDir answers for a folder, and the folder the tree is then installed in.
struct TargetCase {
    const char* package;
    std::wstring folder;
    int answer;
    std::wstring installed;  // "" when nothing is to be compared
};

TEST(TargetFolders, ZlibAnswersWhatItInstalled) {
    const TestFolder folder(L"breakers target");
    ASSERT_TRUE(WriteFileBytes(folder / L"blocked\\logs", "a file where the package has a folder"));
    const TargetCase cases[] = {
        {"tool_zip.zip", L"\\\\?\\" + folder / L"extended", 4, folder / L"extended"},
        {"tool_zip.zip", L"\\\\?\\" + folder / L"extended slash\\", 4, folder / L"extended slash"},
        {"tool_zip.zip", folder / L"blank ", 4, folder / L"blank"},  // the folder made is "blank"
        {"tool_zip.zip", folder / L"blocked", -1, L""},
        {"empty_zip64.zip", folder / L"empty", 0, L""},
    };
    const std::wstring tree = Package("tree") + L"\\";
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(Narrow(c.folder));
        EXPECT_EQ(ExtractZipToDir(Package(c.package).c_str(), c.folder.c_str(), 0), c.answer);
        if (!c.installed.empty())
            for (const wchar_t* file : {L"readme.txt", L"bin\\app.dat", L"bin\\noise.bin"})
                EXPECT_EQ(ReadFileBytes(c.installed + L"\\" + file), ReadFileBytes(tree + file)) << Narrow(file);
    }
}

struct LogCapture {
    std::ostringstream text;
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~LogCapture() { std::cerr.rdbuf(saved); }
};

// Wine does not refuse a path of more than 32,767 characters: it keeps its length modulo 32,768
// and makes the shorter path that leaves. The base folder's name of 100 characters catches one
// of those made every 100 characters along the name.
TEST(LongestNames, FailWithNothingWrittenOutsideTheFolder) {
    const TestFolder folder(L"breakers longest");
    const std::wstring base = folder / (std::wstring(100, L'b') + L"\\"), out = folder / L"out";
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Package("longest_name.zip").c_str(), (base + L"update.zip").c_str(), FALSE));
    const std::wstring saved = win32::CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(base.c_str()));
    LogCapture log;
    ApplyUpdatePackage();
    SetCurrentDirectoryW(saved.c_str());
    EXPECT_NE(log.text.str().find("): Nddd"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(base + L"readme.txt"), "read me\n");
    EXPECT_EQ(ExtractZipToDir(Package("longest_name.zip").c_str(), out.c_str(), 0), -1);
    EXPECT_EQ(ReadFileBytes(out + L"\\readme.txt"), "read me\n");
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder.Path(), error))
        EXPECT_TRUE(item.path().filename() == L"out" || item.path().filename() == std::wstring(100, L'b'))
            << Narrow(item.path().wstring());

    const std::wstring tooLong = L"C:\\" + std::wstring(32760, L'x');  // 32,767 with "\\?\"
    EXPECT_EQ(win32::ExtendedLengthPath(tooLong), L"");
    EXPECT_EQ(win32::ExtendedLengthPath(L"\\\\?\\" + tooLong), L"");
}

}  // namespace
