// The launcher's parts in process: ending the client, language, command line, the client's
// pipe, the shortcut configuration and the desktop shortcut repair.
#include "LauncherTestSupport.h"
#include "QeloRecord.h"
#include "TestSupport.h"
#include "Velmoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qixtest;
using namespace launchertest;

namespace {

// Records what the launcher passed to the prompt callback and what the callback answers.
// SingleInstance::SetUp resets it, so call counts start at zero in each test.
struct Prompt {
    int calls = 0;
    std::wstring text, caption;
    int answer = IDCANCEL;
};
Prompt g_prompt;

// Stands in for the message box: it counts calls, keeps the text and caption, and returns the
// preset answer (IDCANCEL unless a test changes it).
int FakePrompt(const wchar_t* text, const wchar_t* caption) {
    ++g_prompt.calls;
    g_prompt.text = text;
    g_prompt.caption = caption;
    return g_prompt.answer;
}

// A zero timeout makes this a poll that is true only if the process has already exited.
bool Ended(const ChildProcess& child) { return WaitForSingleObject(child.Handle(), 0) == WAIT_OBJECT_0; }

// If the query fails, or the process is still running, the answer stays STILL_ACTIVE.
DWORD ExitCodeOf(const ChildProcess& child) {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(child.Handle(), &code);
    return code;
}

class SingleInstance : public ::testing::Test {
protected:
    // Clients left over from other tests are killed first, so "no client running" really holds.
    // TearDown kills them again and removes the language key so later tests see the default
    // language.
    void SetUp() override {
        g_prompt = Prompt{};
        KillProcessesByName(kClientProcessName);
    }
    void TearDown() override {
        KillProcessesByName(kClientProcessName);
        SetLanguage(nullptr);
    }
    TestFolder folder_{L"launcher-single"};
};

// --- single instance and ending the client ---------------------------------------------------

TEST_F(SingleInstance, NoClientRunningGoesOnWithoutAsking) {
    // With no client process running, CheckSingleInstance answers true without ever calling the
    // prompt.
    EXPECT_TRUE(CheckSingleInstance(false, FakePrompt));
    EXPECT_EQ(g_prompt.calls, 0);
}

TEST_F(SingleInstance, OkEndsEveryClientBeforeAnswering) {
    TestFolder second(L"launcher-single2");
    ChildProcess first = StartStandIn(folder_.Path());
    ChildProcess other = StartStandIn(second.Path());
    ASSERT_TRUE(first.Running() && other.Running());
    g_prompt.answer = IDOK;
    EXPECT_TRUE(CheckSingleInstance(false, FakePrompt));
    EXPECT_EQ(g_prompt.calls, 1);
    // With no language key, the prompt uses the Chinese text and caption.
    // CancelLeavesTheClientRunning checks the English pair.
    EXPECT_EQ(g_prompt.text, L"检测到程序正在运行，是否重新打开!");
    EXPECT_EQ(g_prompt.caption, L"提示");
    // Both have really ended by the time the answer comes, with exit code 0.
    ASSERT_TRUE(Ended(first));
    ASSERT_TRUE(Ended(other));
    EXPECT_EQ(ExitCodeOf(first), 0u);
    EXPECT_EQ(ExitCodeOf(other), 0u);
}

TEST_F(SingleInstance, CancelLeavesTheClientRunning) {
    SetLanguage(L"en-US");
    ChildProcess client = StartStandIn(folder_.Path());
    g_prompt.answer = IDCANCEL;
    EXPECT_FALSE(CheckSingleInstance(false, FakePrompt));
    EXPECT_EQ(g_prompt.text, L"Another program is already in progress, start new one?");
    EXPECT_EQ(g_prompt.caption, L"Prompt");
    EXPECT_TRUE(client.Running());
    // An answer of 0 is neither IDOK nor IDCANCEL, yet it is still treated as a refusal and the
    // client keeps running.
    g_prompt.answer = 0;  // the box closed some other way
    EXPECT_FALSE(CheckSingleInstance(false, FakePrompt));
    EXPECT_TRUE(client.Running());
}

// --- language ------------------------------------------------------------------------------------

TEST(Language, OnlyTheExactEnglishValueSelectsEnglish) {
    SetLanguage(nullptr);
    EXPECT_TRUE(IsChineseLanguage());
    SetLanguage(L"en-US");
    EXPECT_FALSE(IsChineseLanguage());
    // The match is exact and case-sensitive, so "EN-us" and "en-US " (with a trailing blank) both
    // fall back to Chinese.
    SetLanguage(L"EN-us");
    EXPECT_TRUE(IsChineseLanguage());
    SetLanguage(L"en-US ");
    EXPECT_TRUE(IsChineseLanguage());
    SetLanguage(L"zh-CN");
    EXPECT_TRUE(IsChineseLanguage());
    // Removed again so the value does not leak into later tests.
    SetLanguage(nullptr);
}

// --- command line and the client's pipe -----------------------------------------------------------

TEST(CommandLine, ParametersAreTheUrlTailOrTheWholeLine) {
    LaunchCommand quoted = ParseLaunchCommand(L"\"quorvane://room/12?a=1\"");
    EXPECT_FALSE(quoted.forcerun);
    EXPECT_EQ(ClientParameters(quoted, false), L"room/12?a=1\"");

    // "forcerun:" at the very start sets forcerun and is not part of the tail.
    LaunchCommand forced = ParseLaunchCommand(L"forcerun:quorvane://room/3");
    EXPECT_TRUE(forced.forcerun);
    EXPECT_EQ(ClientParameters(forced, false), L"room/3");

    LaunchCommand before = ParseLaunchCommand(L"open this quorvane://a b");
    EXPECT_EQ(ClientParameters(before, false), L"a b");

    // "forcerun:" counts only at the start of the line. Here there is no URL, so the whole line is
    // passed on.
    LaunchCommand middle = ParseLaunchCommand(L"x forcerun:y");
    EXPECT_FALSE(middle.forcerun);
    EXPECT_EQ(ClientParameters(middle, false), L"x forcerun:y");

    // Both markers are case-sensitive: urlPos stays npos and the line goes through unchanged.
    LaunchCommand caseDiffers = ParseLaunchCommand(L"ForceRun:QUORVANE://r");
    EXPECT_FALSE(caseDiffers.forcerun);
    EXPECT_EQ(caseDiffers.urlPos, std::wstring::npos);
    EXPECT_EQ(ClientParameters(caseDiffers, false), L"ForceRun:QUORVANE://r");
}

TEST(CommandLine, QuotesAndControlCharactersInsideTheTailAreEncoded) {
    // An elevated client must not get extra arguments from a crafted URL.
    LaunchCommand quoted = ParseLaunchCommand(L"\"quorvane://room\" --evil \"x\"");
    // When the line opens with a quote, its last character (the closing quote) is kept and every
    // quote inside becomes %22. In the unquoted line below, every quote becomes %22, the last one
    // included.
    EXPECT_EQ(ClientParameters(quoted, false), L"room%22 --evil %22x\"");

    LaunchCommand bare = ParseLaunchCommand(L"quorvane://a\"b\"");
    EXPECT_EQ(ClientParameters(bare, false), L"a%22b%22");

    LaunchCommand control = ParseLaunchCommand(L"quorvane://a\tb\nc\x7f");
    // Control characters become % followed by two upper-case hex digits: tab gives %09, newline
    // %0A and DEL %7F.
    EXPECT_EQ(ClientParameters(control, false), L"a%09b%0Ac%7F");

    // Without a URL the line goes on as it stands.
    EXPECT_EQ(ClientParameters(ParseLaunchCommand(L"say \"hi\""), false), L"say \"hi\"");
}

TEST(CommandLine, CtrlAltAddsIsAdmin) {
    // true appends " IsAdmin" after exactly one blank, even when the parameters are empty.
    EXPECT_EQ(ClientParameters(ParseLaunchCommand(L"quorvane://r/1"), true), L"r/1 IsAdmin");
    EXPECT_EQ(ClientParameters(ParseLaunchCommand(L""), true), L" IsAdmin");
}

// A pipe server of the test's own that reads one message.
class PipeReader {
public:
    explicit PipeReader(const std::wstring& name) : name_(name) {
        // This allows a single instance, in byte mode, with a 65536-byte inbound buffer. If the
        // name is already taken, creation fails and pipe_ is INVALID_HANDLE_VALUE, which makes
        // ReadAll return nothing.
        pipe_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                                 65536, 0, nullptr);
    }
    ~PipeReader() {
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    }
    std::string ReadAll() {
        std::string bytes;
        // A writer that already wrote and closed leaves its bytes readable (ERROR_NO_DATA).
        if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED &&
            GetLastError() != ERROR_NO_DATA)
            return bytes;
        char buffer[4096];
        DWORD read = 0;
        // Reading continues until the writer closes its end, which makes ReadFile fail, or until a
        // read returns no bytes.
        while (ReadFile(pipe_, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            bytes.append(buffer, read);
        return bytes;
    }

private:
    std::wstring name_;
    HANDLE pipe_;
};

// Thread entry point. It takes ownership of the heap pair and deletes it. The reader and the
// string it points to must outlive the thread.
DWORD WINAPI ReadPipe(void* p)
{
    auto* args = static_cast<std::pair<PipeReader*, std::string*>*>(p);
    *args->second = args->first->ReadAll();
    delete args;
    return 0;
}

TEST(ClientPipe, MessageIsTheAnsiTailWithOneNul) {
    // The process id in the name keeps concurrent test processes from sharing a pipe, since the
    // pipe allows only one instance.
    const std::wstring name = L"\\\\.\\Pipe\\qixtest_launcher_" + std::to_wstring(GetCurrentProcessId());
    PipeReader reader(name);
    std::string received;
    HANDLE thread = CreateThread(nullptr, 0, ReadPipe, new std::pair<PipeReader*, std::string*>(&reader, &received),
                                 0, nullptr);
    // The pipe exists from the PipeReader constructor on, so the sender can connect even before
    // the thread reaches ConnectNamedPipe. An answer of 0 means the send succeeded.
    EXPECT_EQ(SendUrlToClient(L"room/5?n=caf\u00e9", name.c_str()), 0);
    WaitForSingleObject(thread, kWaitLimitMs);
    CloseHandle(thread);
    // The wide tail arrives converted to the ANSI code page, followed by exactly one NUL. The
    // expected byte 0xE9 for é assumes a code page that maps it that way.
    EXPECT_EQ(received, std::string("room/5?n=caf\xe9") + std::string(1, '\0'));
}

TEST(ClientPipe, NoListenerOrAnOversizedTailAnswersOne) {
    // Connecting to a pipe that nobody created fails, and SendUrlToClient reports that as 1.
    EXPECT_EQ(SendUrlToClient(L"room/1", L"\\\\.\\Pipe\\qixtest_nobody_listens"), 1);
    const std::wstring name = L"\\\\.\\Pipe\\qixtest_big_" + std::to_wstring(GetCurrentProcessId());
    PipeReader reader(name);
    // A tail of kPipeMessageBytes characters, plus its NUL, is too long for one message and is
    // refused with 1 even though a server is listening.
    EXPECT_EQ(SendUrlToClient(std::wstring(kPipeMessageBytes, L'x'), name.c_str()), 1);
}

// --- shortcut configuration --------------------------------------------------------------------

TEST(ShortcutConfig, ReadsTheFourNamesCaseInsensitively) {
    TestFolder folder(L"launcher-config");
    const std::wstring path = folder / L"ProductConfig.xml";
    // The element names come in mixed case. Where a name appears twice, the later value wins
    // (newCn is "New CN", not "first"). An element holding a comment yields empty text, and the
    // shortcut_en nested inside group is not read.
    WriteFileBytes(path,
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n"
                   "  <Shortcut_CN>\xe6\x97\xa7\xe5\x90\x8d</Shortcut_CN>\n"
                   "  <shortcut_en></shortcut_en>\n"
                   "  <SHORTCUT_NEW_CN>first</SHORTCUT_NEW_CN>\n"
                   "  <shortcut_new_cn>New CN</shortcut_new_cn>\n"
                   "  <shortcut_new_en><!-- not text -->x</shortcut_new_en>\n"
                   "  <group><shortcut_en>nested</shortcut_en></group>\n"
                   "</Config>\n");
    ShortcutNames names;
    ASSERT_TRUE(ReadShortcutConfig(&names, path.c_str()));
    EXPECT_EQ(names.cn, L"\u65e7\u540d");
    EXPECT_EQ(names.en, L"");
    EXPECT_EQ(names.newCn, L"New CN");
    EXPECT_EQ(names.newEn, L"");
}

TEST(ShortcutConfig, ReadsAFileInAFolderOutsideTheAnsiCodePage) {
    TestFolder folder(L"launcher-config");
    // The folder name holds wide characters, so the read succeeds only if the path is never
    // narrowed to the ANSI code page.
    const std::wstring inner = folder / L"\u65e5\u672c\u0416\\";
    CreateDirectoryW(inner.c_str(), nullptr);
    WriteFileBytes(inner + L"ProductConfig.xml", "<Config><shortcut_cn>old</shortcut_cn></Config>");
    ShortcutNames names;
    ASSERT_TRUE(ReadShortcutConfig(&names, (inner + L"ProductConfig.xml").c_str()));
    EXPECT_EQ(names.cn, L"old");
}

TEST(ShortcutConfig, MissingOrBrokenFileAnswersFalse) {
    TestFolder folder(L"launcher-config");
    ShortcutNames names;
    // A missing file, a null path and malformed XML (an element left unclosed) all give false. A
    // well-formed file that lacks the names gives true with every name empty.
    EXPECT_FALSE(ReadShortcutConfig(&names, (folder / L"ProductConfig.xml").c_str()));
    EXPECT_FALSE(ReadShortcutConfig(&names, nullptr));
    WriteFileBytes(folder / L"ProductConfig.xml", "<Config><shortcut_cn>a</Config>");
    EXPECT_FALSE(ReadShortcutConfig(&names, (folder / L"ProductConfig.xml").c_str()));
    WriteFileBytes(folder / L"ProductConfig.xml", "<Config/>");
    EXPECT_TRUE(ReadShortcutConfig(&names, (folder / L"ProductConfig.xml").c_str()));
    EXPECT_TRUE(names.cn.empty());
}

// --- desktop shortcut repair ---------------------------------------------------------------------

class Shortcut : public ::testing::Test {
protected:
    void SetUp() override {
        // The links go on the all-users desktop. UniqueName keeps them apart from real shortcuts
        // and from other runs, and TearDown deletes both.
        desktop_ = CommonDesktop();
        ASSERT_FALSE(desktop_.empty());
        launcher_ = install_ / L"qeloLaunch.exe";
        icon_ = install_ / L"qelo.ico";
        // The files only need to exist so that links can point at them, so a few bytes are enough.
        WriteFileBytes(launcher_, "MZ");
        WriteFileBytes(icon_, "icon");
        oldName_ = UniqueName(L"old");
        newName_ = UniqueName(L"new");
    }
    void TearDown() override {
        DeleteFileW(Link(oldName_).c_str());
        DeleteFileW(Link(newName_).c_str());
    }
    std::wstring Link(const std::wstring& name) const { return desktop_ + L"\\" + name + L".lnk"; }
    // The arguments are the new target (the launcher), the description "qelo", the icon, and the
    // install folder as the working folder; OldLinkToTheLauncherIsRenamedAndRepointed reads each
    // of these back.
    int Repair(const std::wstring& oldName, const std::wstring& newName, const std::wstring& icon) {
        return RepairDesktopShortcut(oldName.c_str(), newName.c_str(), launcher_.c_str(), L"qelo",
                                     icon.c_str(), install_.Path().c_str());
    }

    TestFolder install_{L"launcher install"};
    TestFolder elsewhere_{L"launcher old place"};
    std::wstring desktop_, launcher_, icon_, oldName_, newName_;
};

TEST_F(Shortcut, OldLinkToTheLauncherIsRenamedAndRepointed) {
    // The old target has the launcher's file name in a different case and a different folder. It
    // still counts as a link to the launcher, so the link is moved rather than copied.
    const std::wstring oldTarget = elsewhere_ / L"QeloLaunch.exe";
    WriteFileBytes(oldTarget, "MZ");
    ASSERT_TRUE(CreateLink(Link(oldName_), oldTarget));
    EXPECT_EQ(Repair(oldName_, newName_, icon_), 1);
    EXPECT_FALSE(FileExists(Link(oldName_)));
    const LinkInfo link = ReadLink(Link(newName_));
    ASSERT_TRUE(link.loaded);
    // Compared without regard to case, since the shell may give the target back in a different
    // case.
    EXPECT_EQ(_wcsicmp(link.target.c_str(), launcher_.c_str()), 0) << Narrow(link.target);
    EXPECT_EQ(link.description, L"qelo");
    EXPECT_EQ(link.icon, icon_);
    EXPECT_EQ(link.workingFolder, install_.Path());
}

TEST_F(Shortcut, OldLinkToAShortPathOfTheLauncherIsRecognised) {
    TestFolder longFolder(L"launcher a long folder name");
    const std::wstring oldTarget = longFolder / L"qeloLaunch.exe";
    WriteFileBytes(oldTarget, "MZ");
    wchar_t shortPath[MAX_PATH] = {};
    GetShortPathNameW(oldTarget.c_str(), shortPath, MAX_PATH);
    // When the file system makes no 8.3 names, GetShortPathNameW returns the long path unchanged
    // and the test is skipped.
    if (oldTarget == shortPath) GTEST_SKIP() << "no short names on this file system";
    ASSERT_TRUE(CreateLink(Link(oldName_), shortPath));
    EXPECT_EQ(Repair(oldName_, newName_, icon_), 1);
    EXPECT_FALSE(FileExists(Link(oldName_)));
    EXPECT_TRUE(FileExists(Link(newName_)));
}

TEST_F(Shortcut, OldLinkToAnotherProgramIsCopiedButKept) {
    const std::wstring other = elsewhere_ / L"other.exe";
    WriteFileBytes(other, "MZ");
    ASSERT_TRUE(CreateLink(Link(oldName_), other));
    EXPECT_EQ(Repair(oldName_, newName_, icon_), 1);
    // The link to another program stays where it is, and a new link to the launcher is made beside
    // it.
    EXPECT_TRUE(FileExists(Link(oldName_)));
    EXPECT_EQ(_wcsicmp(ReadLink(Link(newName_)).target.c_str(), launcher_.c_str()), 0);
}

TEST_F(Shortcut, NamesDifferingInCaseOnlyKeepTheLink) {
    ASSERT_TRUE(CreateLink(Link(oldName_), elsewhere_ / L"qeloLaunch.exe"));
    std::wstring upper = oldName_;
    for (wchar_t& c : upper) c = towupper(c);
    // Names that differ only in case are the same file, so the link stays under its old name and
    // is repointed in place.
    EXPECT_EQ(Repair(oldName_, upper, icon_), 1);
    EXPECT_TRUE(FileExists(Link(oldName_)));
    EXPECT_EQ(_wcsicmp(ReadLink(Link(oldName_)).target.c_str(), launcher_.c_str()), 0);
}

TEST_F(Shortcut, MissingIconKeepsThePreviousOne) {
    // The previous icon's location whole, also at about 300 characters.
    for (const std::wstring& previousIcon :
         {elsewhere_ / L"previous.ico", elsewhere_ / (std::wstring(140, L'i') + L"\\" + std::wstring(140, L'i') + L".ico")}) {
        SCOPED_TRACE(previousIcon.size());
        ASSERT_TRUE(CreateLink(Link(oldName_), elsewhere_ / L"other.exe", previousIcon, 3));
        // With an empty new name and a missing icon file, the old link is repaired in place and
        // keeps its icon location and index 3.
        EXPECT_EQ(Repair(oldName_, L"", install_ / L"missing.ico"), 1);
        const LinkInfo link = ReadLink(Link(oldName_));
        EXPECT_EQ(link.icon, previousIcon);
        EXPECT_EQ(link.iconIndex, 3);
    }
}

TEST_F(Shortcut, ALinkThatCannotBeSavedIsNoRepair) {
    ASSERT_TRUE(CreateLink(Link(oldName_), elsewhere_ / L"qeloLaunch.exe"));
    // A folder where the new link should go: saving it fails.
    ASSERT_TRUE(CreateDirectoryW(Link(newName_).c_str(), nullptr));
    EXPECT_EQ(Repair(oldName_, newName_, icon_), 0);
    EXPECT_TRUE(FileExists(Link(oldName_)));
    RemoveDirectoryW(Link(newName_).c_str());
}

TEST_F(Shortcut, NothingToRepairGivesItsResult) {
    // An empty old name answers -1. An old link that does not exist answers -3, with or without a
    // new name, and nothing is created.
    EXPECT_EQ(Repair(L"", newName_, icon_), -1);
    EXPECT_EQ(Repair(oldName_, newName_, icon_), -3);
    EXPECT_EQ(Repair(oldName_, L"", icon_), -3);
    EXPECT_FALSE(FileExists(Link(newName_)));
}

}  // namespace
