// The shipped launcher started with exact command lines from a test install on C:, next to
// the stand-in client; its message box is answered like a user would, through the window.
#include "LauncherTestSupport.h"
#include "QeloRecord.h"
#include "TestSupport.h"
#include "Velmoor.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace qixtest;
using namespace launchertest;

namespace {

// The pipe the running client listens on. The launcher writes a URL tail into it, and
// WaitForEarlierMessages writes its marker into it.
const wchar_t kClientPipe[] = L"\\\\.\\Pipe\\RUZEDE_qelo";
// The kind of record entry that holds each message the client got through that pipe.
// ClientMessages and the Cancel tests pick entries by it.
const char kClientPipeKind[] = "pipe:RUZEDE_qelo";
// Sent without its terminating NUL (sizeof minus one), so the recorded marker compares equal to
// this string and ClientMessages(false) can drop it.
const char kMarker[] = "test marker";

// Running programs started from `folder` (other test programs run stand-ins of their own).
size_t CountProcessesIn(const std::wstring& folder) {
    size_t count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // If no snapshot can be taken the count is 0, which any check for exactly one process then
    // reports as a failure.
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    // Processes that cannot be opened for a limited query are skipped. So are those whose image
    // path does not fit MAX_PATH, because the query then fails.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        // The image path is matched by prefix, ignoring letter case, so programs in subfolders
        // count too. Example: the folder "C:\t\a\" counts "C:\T\A\qelo.exe".
        if (QueryFullProcessImageNameW(process, 0, image, &size) && _wcsnicmp(image, folder.c_str(), folder.size()) == 0)
            ++count;
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return count;
}

// Each char of `name` is widened on its own, so only ASCII package names come through unchanged.
std::wstring Package(const char* name) {
    return FromBuildPath(QIX_LAUNCHER_PACKAGES) + L"\\" + std::wstring(name, name + strlen(name));
}

struct BoxSearch {
    DWORD pid;
    HWND box;
};

// EnumWindows calls this for each top-level window. Returning FALSE stops the walk at the first
// visible "#32770" window of the launcher's process.
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // A class name of 31 characters or more is cut at 31, which still leaves "#32770" whole.
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (pid == search->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// The parameters of a recorded command line: what follows the program's own (quoted) path.
std::string ParametersOf(const std::string& commandLine) {
    // For a quoted path the parameters start after the closing quote, otherwise after the first
    // space, and one separating space is then skipped. Example: in `"C:\i\qelo.exe" room/1` the
    // closing quote is at index 14, so end becomes 15, the space moves it to 16, and "room/1" is
    // returned.
    size_t end;
    if (!commandLine.empty() && commandLine[0] == '"') {
        end = commandLine.find('"', 1);
        // Without a closing quote the whole line is taken as the path and "" is returned.
        end = end == std::string::npos ? commandLine.size() : end + 1;
    } else {
        end = commandLine.find(' ');
        if (end == std::string::npos) end = commandLine.size();
    }
    if (end < commandLine.size() && commandLine[end] == ' ') ++end;
    return commandLine.substr(end);
}

struct Outcome {
    DWORD exitCode = STILL_ACTIVE;
    std::wstring boxCaption;  // empty when no box was shown
};

class LauncherRun : public ::testing::Test {
protected:
    // Clients left from an earlier test are ended first, because a running qelo.exe makes the
    // launcher ask through a message box.
    void SetUp() override {
        KillProcessesByName(kClientProcessName);
        // Restores the default language, under which the box caption is "提示". Tests that pass
        // L"en-US" see "Prompt" instead.
        SetLanguage(nullptr);
        launcher_ = install_ / L"qeloLaunch.exe";
        // The launcher runs from a copy in the test folder, so that folder is its install folder.
        // Folder() is derived from launcher_.
        ASSERT_TRUE(CopyFileW(FromBuildPath(QIX_LAUNCHER_EXE).c_str(), launcher_.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(QeloExe().c_str(), (install_ / L"qelo.exe").c_str(), FALSE));
        // Records appends the record file name straight to this path, so it must end with a
        // separator. The deep-folder test points it elsewhere.
        clientFolder_ = install_.Path();
    }
    void TearDown() override {
        KillProcessesByName(kClientProcessName);
        // Ends the differently cased "QELO.exe" copy that ClientNamedInOtherLetterCaseIsLeftAlone
        // starts, since the launcher leaves that one running.
        KillProcessesByName(L"QELO.exe");
        SetLanguage(nullptr);
    }

    // Starts the launcher from another current folder; `answer` (IDOK or IDCANCEL) is given
    // to its message box, and 0 means that no box is expected.
    Outcome Run(const std::wstring& arguments, int answer = 0) {
        Outcome outcome;
        ChildProcess launcher;
        // The command line starts with the launcher's own quoted path, the same form ParametersOf
        // expects of the client's line.
        std::wstring line = L"\"" + launcher_ + L"\"";
        if (!arguments.empty()) line += L" " + arguments;
        EXPECT_TRUE(launcher.Start(launcher_, line, L"C:\\")) << GetLastError();
        if (answer != 0) {
            BoxSearch search{launcher.Pid(), nullptr};
            // The box is polled for because it appears only after the launcher has looked for a
            // running client.
            WaitUntil([&] {
                EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
                return search.box != nullptr;
            });
            EXPECT_NE(search.box, nullptr) << "no message box";
            if (search.box) {
                // A caption longer than 63 characters would be cut here.
                wchar_t caption[64] = {};
                GetWindowTextW(search.box, caption, 64);
                outcome.boxCaption = caption;
                // WM_COMMAND with IDOK or IDCANCEL in wParam acts as a click on that button. It is
                // posted rather than sent, so this thread does not wait on the box's message loop.
                PostMessageW(search.box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
            }
        }
        // Wait returns the launcher's exit code. When a box is expected, it must be answered
        // first, or the launcher does not exit.
        outcome.exitCode = launcher.Wait();
        return outcome;
    }

    std::vector<qelo::RecordEntry> Records(const std::wstring& folder) const {
        // The record file name is appended directly, so `folder` must end with a backslash.
        return qelo::ReadRecord(Narrow(folder + L"qelo-record.txt"));
    }
    std::vector<qelo::RecordEntry> Records() const { return Records(clientFolder_); }

    // The parameters of the client that the launcher started, once it has recorded them.
    std::string StartedClientParameters(size_t clientsBefore = 0) {
        // The placeholder stays when no client records a command line in time, so the comparison
        // then fails with readable text.
        std::string parameters = "<no client started>";
        WaitUntil([&] {
            size_t seen = 0;
            for (const qelo::RecordEntry& entry : Records()) {
                // The first `clientsBefore` "cmdline" entries belong to clients started before the
                // launcher, and the next one is the launcher's client. Example: with one client
                // already running, clientsBefore 1 skips its entry and reads the second.
                if (entry.kind == "cmdline" && ++seen > clientsBefore) {
                    parameters = ParametersOf(entry.bytes);
                    return true;
                }
            }
            return false;
        });
        return parameters;
    }

    // Sends a marker through the client's pipe and waits until the client has recorded it:
    // by then it has also taken in what the launcher, which has exited, wrote to the pipe.
    void WaitForEarlierMessages() {
        ASSERT_TRUE(WaitForPipe(kClientPipe));
        HANDLE pipe = CreateFileW(kClientPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(pipe, kMarker, sizeof kMarker - 1, &written, nullptr));
        CloseHandle(pipe);
        // The counts with and without the marker differ only once the marker has been recorded.
        ASSERT_TRUE(WaitUntil([&] { return ClientMessages().size() > ClientMessages(false).size(); }));
    }
    // What the client received through its pipe, the marker left out.
    std::vector<std::string> ClientMessages(bool withMarker = true) const {
        std::vector<std::string> messages;
        for (const qelo::RecordEntry& entry : Records())
            if (entry.kind == kClientPipeKind && (withMarker || entry.bytes != kMarker))
                messages.push_back(entry.bytes);
        return messages;
    }

    size_t CountRecords(const std::string& kind) const {
        // Each matching entry adds the bool's 1 to the count.
        size_t count = 0;
        for (const qelo::RecordEntry& entry : Records())
            count += entry.kind == kind;
        return count;
    }

    std::wstring Folder() const {  // the launcher's folder, without a trailing backslash
        // Cuts at the last backslash: "C:\x\qeloLaunch.exe" gives "C:\x".
        return launcher_.substr(0, launcher_.rfind(L'\\'));
    }

    TestFolder install_{L"launcher e2e"};
    std::wstring launcher_;
    std::wstring clientFolder_;  // where the started client writes its record
};

// --- the URL forms ----------------------------------------------------------------------------

TEST_F(LauncherRun, QuotedUrlKeepsItsClosingQuote) {
    // The scheme prefix and the opening quote are dropped, but the closing quote reaches the
    // client.
    EXPECT_EQ(Run(L"\"quorvane://room/12?a=1\"").exitCode, 0u);
    EXPECT_EQ(StartedClientParameters(), "room/12?a=1\"");
    // The client runs in the launcher's folder, whatever folder the launcher was started in.
    for (const qelo::RecordEntry& entry : Records())
        if (entry.kind == "cwd") EXPECT_EQ(entry.bytes, Narrow(Folder()));
}

TEST_F(LauncherRun, ForceRunEndsTheRunningClientWithoutAsking) {
    // The running client is ended without a box, since Run gets no answer to give. The index 1
    // skips that client's own "cmdline" entry.
    ChildProcess running = StartStandIn(install_.Path());
    ASSERT_TRUE(running.Running());
    EXPECT_EQ(Run(L"forcerun:quorvane://room/9").exitCode, 0u);
    EXPECT_FALSE(running.Running());
    EXPECT_EQ(StartedClientParameters(1), "room/9");
}

TEST_F(LauncherRun, NoArgumentsStartTheClientWithoutParameters) {
    // With no arguments the command line is only the quoted launcher path.
    EXPECT_EQ(Run(L"").exitCode, 0u);
    EXPECT_EQ(StartedClientParameters(), "");
}

// --- a client already running -----------------------------------------------------------------

TEST_F(LauncherRun, OkRestartsTheClient) {
    ChildProcess running = StartStandIn(install_.Path());
    const Outcome outcome = Run(L"quorvane://room/1", IDOK);
    EXPECT_EQ(outcome.boxCaption, L"提示");
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_FALSE(running.Running());
    EXPECT_EQ(StartedClientParameters(1), "room/1");
}

TEST_F(LauncherRun, CancelForwardsTheUrlTailToTheClient) {
    SetLanguage(L"en-US");
    ChildProcess running = StartStandIn(install_.Path());
    // The é checks how a character outside ASCII reaches the client's pipe.
    const Outcome outcome = Run(L"quorvane://room/2?n=caf\u00e9", IDCANCEL);
    EXPECT_EQ(outcome.boxCaption, L"Prompt");
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_TRUE(running.Running());
    std::string message = "<none>";
    WaitUntil([&] {
        for (const qelo::RecordEntry& entry : Records())
            if (entry.kind == kClientPipeKind) message = entry.bytes;
        return message != "<none>";
    });
    // The expected bytes hold é as the single byte 0xE9 and end with a NUL.
    EXPECT_EQ(message, std::string("room/2?n=caf\xe9") + std::string(1, '\0'));
    // Only the running client's "cmdline" entry exists, so Cancel started no second client.
    EXPECT_EQ(CountRecords("cmdline"), 1u);  // no second client
}

TEST_F(LauncherRun, CancelWithoutAListeningPipeExitsWithOne) {
    TestFolder other(L"launcher idle client");
    ASSERT_TRUE(CopyIdleProgram(other / L"qelo.exe"));
    ChildProcess idle;
    ASSERT_TRUE(idle.Start(other / L"qelo.exe", L"qelo.exe " + std::wstring(IdleArgument())));
    // Confirms that no client pipe exists before the launcher runs. WaitNamedPipeW gives up after
    // 200 ms.
    ASSERT_FALSE(WaitNamedPipeW(kClientPipe, 200));
    // The launcher still asks, so a qelo.exe running from another folder counts as a running
    // client. With no pipe to take the URL, Cancel ends with exit code 1.
    const Outcome outcome = Run(L"quorvane://room/3", IDCANCEL);
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_TRUE(idle.Running());
}

TEST_F(LauncherRun, CancelWithoutUrlDoesNothing) {
    ChildProcess running = StartStandIn(install_.Path());
    // "-page home" is not a quorvane URL, so nothing is forwarded.
    EXPECT_EQ(Run(L"-page home", IDCANCEL).exitCode, 0u);
    // A client the launcher started exists by the time it exited, or has recorded its start.
    EXPECT_EQ(CountProcessesIn(install_.Path()), 1u);
    // Waits until anything the launcher wrote to the pipe is recorded, so an empty list below
    // really means nothing was sent.
    WaitForEarlierMessages();
    EXPECT_TRUE(running.Running());
    EXPECT_TRUE(ClientMessages(false).empty());
    EXPECT_EQ(CountRecords("cmdline"), 1u);
}

TEST_F(LauncherRun, UrlTooLongForTheMessageIsRefused) {
    ChildProcess running = StartStandIn(install_.Path());
    // kPipeMessageBytes - 1 gives 10239 'f's. Narrowed and with its NUL the message is 10240 bytes
    // and is sent. With the extra "g" it would need 10241 bytes, so the launcher exits with 1 and
    // sends nothing.
    const std::wstring fits(kPipeMessageBytes - 1, L'f');  // with its NUL exactly 10240 bytes
    EXPECT_EQ(Run(L"quorvane://" + fits, IDCANCEL).exitCode, 0u);
    EXPECT_EQ(Run(L"quorvane://" + fits + L"g", IDCANCEL).exitCode, 1u);
    WaitForEarlierMessages();
    const std::vector<std::string> messages = ClientMessages(false);
    // Only the fitting URL arrived; the refused one put nothing into the pipe.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Narrow(fits) + std::string(1, '\0'));
}

TEST_F(LauncherRun, ClientNamedInOtherLetterCaseIsLeftAlone) {
    TestFolder other(L"launcher upper client");
    const std::wstring upper = other / L"QELO.exe";
    ASSERT_TRUE(CopyFileW(QeloExe().c_str(), upper.c_str(), FALSE));
    ChildProcess running;
    ASSERT_TRUE(running.Start(upper, L"\"" + upper + L"\"", other.Path()));
    ASSERT_TRUE(WaitForPipe(kClientPipe));
    // The launcher's search for a running client does not match "QELO.exe", so it starts a client
    // of its own and leaves this one running.
    EXPECT_EQ(Run(L"quorvane://room/4").exitCode, 0u);  // no box: nothing to ask about
    EXPECT_EQ(StartedClientParameters(), "room/4");
    EXPECT_TRUE(running.Running());
}

// Holds Ctrl and Alt down through the desktop's input for its lifetime.
class CtrlAltDown {
public:
    // Pressing on construction and releasing in the destructor keeps the keys from staying held
    // when a test ends early.
    CtrlAltDown() { Send(0); }
    ~CtrlAltDown() { Send(KEYEVENTF_KEYUP); }

private:
    static void Send(DWORD flags) {
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = VK_CONTROL;
        keys[1].ki.wVk = VK_MENU;
        keys[0].ki.dwFlags = keys[1].ki.dwFlags = flags;
        // SendInput puts both presses into the desktop's input, so the launcher sees Ctrl and Alt
        // held while it runs.
        SendInput(2, keys, sizeof(INPUT));
    }
};

TEST_F(LauncherRun, CtrlAltHeldAddsIsAdmin) {
    {
        CtrlAltDown held;
        EXPECT_EQ(Run(L"quorvane://room/10").exitCode, 0u);
    }
    EXPECT_EQ(StartedClientParameters(), "room/10 IsAdmin");
    // With the client ended, the second run finds none running and shows no box. Index 1 then
    // skips the first run's entry.
    KillProcessesByName(kClientProcessName);
    EXPECT_EQ(Run(L"quorvane://room/11").exitCode, 0u);
    EXPECT_EQ(StartedClientParameters(1), "room/11");
}

// --- URL-scheme registration ------------------------------------------------------------------

// The registered command of the URL scheme ("" when there is none), and its size in bytes.
std::wstring SchemeCommand(DWORD* size = nullptr) {
    // 600 characters give 1200 bytes, room for the 520 bytes expected.
    wchar_t value[600] = {};
    DWORD bytes = sizeof(value);
    // RRF_RT_REG_SZ accepts only a string value. Any failure, including a missing key, gives "".
    if (RegGetValueW(HKEY_CLASSES_ROOT, L"quorvane\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr,
                     value, &bytes) != ERROR_SUCCESS)
        return L"";
    // `bytes` now holds the size of the stored value.
    if (size) *size = bytes;
    return value;
}

TEST_F(LauncherRun, SchemeCommandPointsAtTheLauncher) {
    // The key is removed first, so only a launcher that writes it can pass. A missing key is
    // simply left missing.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"quorvane\\shell\\open\\command");
    EXPECT_EQ(Run(L"").exitCode, 0u);
    DWORD size = 0;
    EXPECT_EQ(SchemeCommand(&size), L"\"" + launcher_ + L"\" \"%1\"");
    // 520 bytes are 260 wide characters, a size that does not follow the command's own length.
    EXPECT_EQ(size, 520u);  // the whole value buffer is written
}

// --- the staged update ------------------------------------------------------------------------

TEST_F(LauncherRun, StagedPackageIsPromotedAppliedAndConsumed) {
    // Files an earlier update left in temp; all must be gone after the run.
    const wchar_t* const leftovers[] = {L"temp\\Updater.exe", L"temp\\update.td0", L"temp\\update.td1",
                                        L"temp\\update.td2", L"temp\\update.td3", L"temp\\update.td"};
    for (const wchar_t* name : leftovers) ASSERT_TRUE(WriteFileBytes(install_ / name, "leftover"));
    ASSERT_TRUE(CopyFileW(Package("update_client.zip").c_str(), (install_ / L"temp\\update.zip").c_str(), FALSE));
    // The older update.zip in the install folder is replaced by the staged package before it is
    // applied.
    ASSERT_TRUE(WriteFileBytes(install_ / L"update.zip", "an older package"));
    ASSERT_TRUE(WriteFileBytes(install_ / L"version.txt", "1.0.0"));

    EXPECT_EQ(Run(L"quorvane://room/5").exitCode, 0u);
    for (const wchar_t* name : leftovers) EXPECT_FALSE(FileExists(install_ / name)) << Narrow(name);
    EXPECT_FALSE(FileExists(install_ / L"temp\\update.zip"));
    EXPECT_FALSE(FileExists(install_ / L"update.zip"));
    EXPECT_EQ(ReadFileBytes(install_ / L"version.txt"), "2.0.0");
    EXPECT_EQ(ReadFileBytes(install_ / L"res\\skin\\look.xml"), "<look version=\"2\"/>");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((install_ / L"res\\skin\\look.xml").c_str(), GetFileExInfoStandard, &data));
    // The extracted file's write time, in Unix seconds, must equal this value.
    EXPECT_EQ(UnixSeconds(data.ftLastWriteTime), 1700000000LL);
    // No file may appear at this path outside the install folder once the package is applied.
    EXPECT_FALSE(FileExists(L"C:\\qixtest\\outside.txt"));
    EXPECT_EQ(StartedClientParameters(), "room/5");
}

TEST_F(LauncherRun, BrokenPackageIsDeletedAndTheClientStillStarts) {
    // A file starting with "PK" that is not an archive is removed from both places, and the client
    // starts anyway.
    ASSERT_TRUE(WriteFileBytes(install_ / L"temp\\update.zip", "PK but not really an archive"));
    EXPECT_EQ(Run(L"quorvane://room/6").exitCode, 0u);
    EXPECT_FALSE(FileExists(install_ / L"temp\\update.zip"));
    EXPECT_FALSE(FileExists(install_ / L"update.zip"));
    EXPECT_EQ(StartedClientParameters(), "room/6");
}

TEST_F(LauncherRun, StagedPackageThatCannotBeCopiedIsKept) {
    ASSERT_TRUE(CreateDirectoryW((install_ / L"temp").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Package("update_client.zip").c_str(), (install_ / L"temp\\update.zip").c_str(), FALSE));
    // A folder named update.zip makes the copy out of temp fail. The staged package is kept,
    // nothing is applied and the client still starts.
    ASSERT_TRUE(CreateDirectoryW((install_ / L"update.zip").c_str(), nullptr));  // blocks the copy
    EXPECT_EQ(Run(L"").exitCode, 0u);
    EXPECT_TRUE(FileExists(install_ / L"temp\\update.zip"));
    EXPECT_FALSE(FileExists(install_ / L"version.txt"));
    EXPECT_EQ(StartedClientParameters(), "");
}

TEST(LauncherStaging, StagedPackageIsAppliedInAFolderOutsideTheAnsiCodePage) {
    // This test builds its own install outside the fixture, so it ends running clients itself
    // before and after.
    KillProcessesByName(kClientProcessName);
    // No single ANSI code page holds all of these Greek, CJK and Cyrillic letters.
    TestFolder install(L"launcher \u03A9\u6587\u0416");
    const std::wstring launcher = install / L"qeloLaunch.exe";
    ASSERT_TRUE(CopyFileW(FromBuildPath(QIX_LAUNCHER_EXE).c_str(), launcher.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(QeloExe().c_str(), (install / L"qelo.exe").c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(install / L"temp\\update.td0", "leftover"));
    ASSERT_TRUE(CopyFileW(Package("update_client.zip").c_str(), (install / L"temp\\update.zip").c_str(), FALSE));

    ChildProcess run;
    ASSERT_TRUE(run.Start(launcher, L"\"" + launcher + L"\"", L"C:\\"));
    EXPECT_EQ(run.Wait(), 0u);
    EXPECT_FALSE(FileExists(install / L"temp\\update.td0"));
    EXPECT_FALSE(FileExists(install / L"temp\\update.zip"));
    EXPECT_FALSE(FileExists(install / L"update.zip"));
    EXPECT_EQ(ReadFileBytes(install / L"version.txt"), "2.0.0");
    // The client it started has recorded its start before it is ended.
    EXPECT_TRUE(WaitUntil([&] { return !ReadFileBytes(install / L"qelo-record.txt").empty(); }));
    KillProcessesByName(kClientProcessName);
}

// --- desktop shortcuts ------------------------------------------------------------------------

class LauncherShortcuts : public LauncherRun {
protected:
    void SetUp() override {
        LauncherRun::SetUp();
        desktop_ = CommonDesktop();
        // Each of the four link names comes from UniqueName with its own tag. The nested
        // conditional maps each pointer back to its tag's position.
        for (std::wstring* name : {&cn_, &en_, &newCn_, &newEn_}) {
            static const wchar_t* const tags[] = {L"cn", L"en", L"new cn", L"new en"};
            *name = UniqueName(tags[name == &cn_ ? 0 : name == &en_ ? 1 : name == &newCn_ ? 2 : 3]);
        }
        // The configuration names the four desktop links the launcher looks for: the old and new
        // names in Chinese and in English.
        WriteFileBytes(install_ / L"ProductConfig.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ProductConfig>\n"
                       "  <ProgName>qelo.exe</ProgName>\n"
                       "  <shortcut_cn>" + Narrow(cn_) + "</shortcut_cn>\n"
                       "  <shortcut_en>" + Narrow(en_) + "</shortcut_en>\n"
                       "  <shortcut_new_cn>" + Narrow(newCn_) + "</shortcut_new_cn>\n"
                       "  <shortcut_new_en>" + Narrow(newEn_) + "</shortcut_new_en>\n"
                       "</ProductConfig>\n");
        WriteFileBytes(install_ / L"qelo.ico", "icon");
        // Links are first made pointing at this "MZ" file in another folder, so a link pointing at
        // launcher_ afterwards shows it was repointed.
        oldTarget_ = elsewhere_ / L"qeloLaunch.exe";
        WriteFileBytes(oldTarget_, "MZ");
    }
    void TearDown() override {
        // All four links are deleted whichever ones were made; deleting a missing one just fails.
        for (const std::wstring* name : {&cn_, &en_, &newCn_, &newEn_}) DeleteFileW(Link(*name).c_str());
        LauncherRun::TearDown();
    }
    std::wstring Link(const std::wstring& name) const { return desktop_ + L"\\" + name + L".lnk"; }

    void ExpectRepointed(const std::wstring& linkName) {
        const LinkInfo link = ReadLink(Link(linkName));
        ASSERT_TRUE(link.loaded) << Narrow(linkName);
        // The target is compared ignoring case, while the other fields must match exactly.
        EXPECT_EQ(_wcsicmp(link.target.c_str(), launcher_.c_str()), 0) << Narrow(link.target);
        EXPECT_EQ(link.workingFolder, Folder());
        EXPECT_EQ(link.description, L"qelo");
        // The icon path is expected with "//" between the folder and the file name.
        EXPECT_EQ(link.icon, Folder() + L"//qelo.ico");
    }

    TestFolder elsewhere_{L"launcher e2e old"};
    std::wstring desktop_, cn_, en_, newCn_, newEn_, oldTarget_;
};

TEST_F(LauncherShortcuts, ChineseShortcutIsRenamedAndRepointed) {
    // Under the default language only the Chinese link is renamed and repointed. The English link
    // stays as it was and gets no new name.
    ASSERT_TRUE(CreateLink(Link(cn_), oldTarget_));
    ASSERT_TRUE(CreateLink(Link(en_), oldTarget_));
    EXPECT_EQ(Run(L"").exitCode, 0u);
    EXPECT_FALSE(FileExists(Link(cn_)));
    ExpectRepointed(newCn_);
    EXPECT_TRUE(FileExists(Link(en_)));
    EXPECT_FALSE(FileExists(Link(newEn_)));
    EXPECT_EQ(StartedClientParameters(), "");
}

TEST_F(LauncherShortcuts, EnglishShortcutIsRenamedAndRepointed) {
    // With en-US the roles swap: the English link is handled and the Chinese one is left alone.
    SetLanguage(L"en-US");
    ASSERT_TRUE(CreateLink(Link(cn_), oldTarget_));
    ASSERT_TRUE(CreateLink(Link(en_), oldTarget_));
    EXPECT_EQ(Run(L"").exitCode, 0u);
    EXPECT_FALSE(FileExists(Link(en_)));
    ExpectRepointed(newEn_);
    EXPECT_TRUE(FileExists(Link(cn_)));
    EXPECT_FALSE(FileExists(Link(newCn_)));
}

TEST_F(LauncherShortcuts, OnlyTheNewLinkIsRepointed) {
    // When only the new name exists, it is repointed in place and no old-named link is made.
    ASSERT_TRUE(CreateLink(Link(newCn_), oldTarget_));
    EXPECT_EQ(Run(L"").exitCode, 0u);
    ExpectRepointed(newCn_);
    EXPECT_FALSE(FileExists(Link(cn_)));
}

TEST_F(LauncherShortcuts, NeitherLinkMeansNoShortcutIsMade) {
    EXPECT_EQ(Run(L"").exitCode, 0u);
    for (const std::wstring* name : {&cn_, &en_, &newCn_, &newEn_}) EXPECT_FALSE(FileExists(Link(*name)));
    EXPECT_EQ(StartedClientParameters(), "");
}

// Its path and the scheme's command reach 260 characters there, "<folder>//ProductConfig.xml"
// more.
TEST_F(LauncherShortcuts, SchemeAndShortcutFromAFolderOf238To244Characters) {
    for (const size_t length : {238u, 241u, 244u}) {
        SCOPED_TRACE(length);
        // The folder gets `length` characters plus its backslash. Example: for 238 the launcher
        // path is 239 + 14 = 253 characters, and the scheme command `"` + path + `" "%1"` is 1 +
        // 253 + 6 = 260. For 244 the path is 259, or 260 with its NUL.
        const std::wstring deep = install_.Path() + std::wstring(length - install_.Path().size(), L'd') + L"\\";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
        for (const wchar_t* name : {L"qeloLaunch.exe", L"qelo.exe", L"ProductConfig.xml", L"qelo.ico"})
            ASSERT_TRUE(CopyFileW((install_ / name).c_str(), (deep + name).c_str(), FALSE));
        launcher_ = deep + L"qeloLaunch.exe";
        clientFolder_ = deep;
        // The previous round renamed the link, so it is made again each round.
        ASSERT_TRUE(CreateLink(Link(cn_), oldTarget_));
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L"quorvane\\shell\\open\\command");

        EXPECT_EQ(Run(L"quorvane://room/12").exitCode, 0u);
        EXPECT_EQ(SchemeCommand(), L"\"" + launcher_ + L"\" \"%1\"");
        EXPECT_FALSE(FileExists(Link(cn_)));
        ExpectRepointed(newCn_);
        EXPECT_EQ(StartedClientParameters(), "room/12");
        // The client is ended and the repointed link deleted, so the next length starts with no
        // client running and only the old link present.
        KillProcessesByName(kClientProcessName);
        DeleteFileW(Link(newCn_).c_str());
    }
}

TEST_F(LauncherShortcuts, BrokenConfigurationLeavesTheLinksAndStartsTheClient) {
    // The tag is never closed, so the configuration cannot be parsed, and the links are then left
    // alone.
    WriteFileBytes(install_ / L"ProductConfig.xml", "<ProductConfig><shortcut_cn>x</ProductConfig");
    ASSERT_TRUE(CreateLink(Link(cn_), oldTarget_));
    EXPECT_EQ(Run(L"quorvane://room/8").exitCode, 0u);
    EXPECT_TRUE(FileExists(Link(cn_)));
    EXPECT_EQ(StartedClientParameters(), "room/8");
}

}  // namespace
