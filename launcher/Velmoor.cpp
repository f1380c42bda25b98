/*
 * Starts the client program after preparing its folder: it parses the command line, makes sure
 * only one client runs, registers the launcher for the URL scheme, promotes and extracts a staged
 * update package, repairs the desktop shortcut named in an XML config, and finally launches the
 * client through the shell. RunLauncher fixes the order: the running client is ended before any
 * update writes over its files, and the current directory is set to the launcher's folder before
 * the package steps, because both the package path and the zip extractor open "update.zip"
 * relative to it. When the user declines a restart, the URL tail goes to the running client over a
 * named pipe instead. The UI language read from the registry picks both the prompt texts and the
 * shortcut names.
 */
#include "Velmoor.h"

#include "ZipExtractor.h"
#include "rvklog.h"

#include "LongPath.h"
#include "TextConvert.h"
#include "Win32Handle.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ios>
#include <vector>

// Compared case-sensitively with each process's executable name, and launched through the shell by
// this bare name.
const wchar_t kClientProcessName[] = L"qelo.exe";
const wchar_t kClientPipeName[] = L"\\\\.\\Pipe\\RUZEDE_qelo";
// Searched anywhere in the command line, not only at its start; what follows it is the URL tail.
const wchar_t kUrlPrefix[] = L"quorvane://";
// Recognised only at the very start of the command line, and cut off before the URL is searched.
const wchar_t kForceRunPrefix[] = L"forcerun:";

namespace {

constexpr size_t kPathChars = 260;
constexpr size_t kLongestPathChars = 32768;  // the longest path Windows knows, and its terminator
// Applied to each ended process in turn, so with several clients the total wait can be several
// times this.
constexpr DWORD kClientExitWaitMs = 5000;
const wchar_t kSchemeCommandKey[] = L"quorvane\\shell\\open\\command";
const char kLanguageKey[] = "SOFTWARE\\qelo\\Language";
const wchar_t kProductWord[] = L"qelo";
const wchar_t kPromptTextCn[] = L"检测到程序正在运行，是否重新打开!";
const wchar_t kPromptCaptionCn[] = L"提示";
const wchar_t kPromptTextEn[] = L"Another program is already in progress, start new one?";
const wchar_t kPromptCaptionEn[] = L"Prompt";
// Removed before the staged package is promoted; a file that does not exist makes the delete fail,
// which is ignored.
const wchar_t* const kStagedLeftovers[] = {L"temp\\Updater.exe", L"temp\\update.td0", L"temp\\update.td1",
                                           L"temp\\update.td2",  L"temp\\update.td3", L"temp\\update.td"};

// Files are named by their extended-length path: a launcher folder of 238 characters and more
// holds files whose paths reach 260.
bool Exists(const std::wstring& path) {
    return GetFileAttributesW(win32::ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Splits on backslashes only: "C:\Game\qelo.exe" gives "qelo.exe", and a path without a backslash
// comes back whole.
std::wstring FileNamePart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The module's full path; false when it cannot be read.
bool ModulePath(HINSTANCE instance, std::wstring* out) {
    *out = win32::ModuleFileName(instance);
    return !out->empty();
}

}  // namespace

// --- single instance and ending the client ----------------------------------------------------

int ShowRestartPrompt(const wchar_t* text, const wchar_t* caption) {
    // CheckSingleInstance goes on only when this returns IDOK, that is when OK was pressed.
    return MessageBoxW(nullptr, text, caption, MB_OKCANCEL);
}

// Every failure is ignored; the token handle is closed by its owner when the function returns.
void EnableDebugPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return;
    win32::UniqueHandle owner(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
}

// Handles are gathered first and the snapshot is closed before anything is ended, so termination
// and waiting work on open handles that stay valid even after the processes exit.
void KillProcessesByName(const wchar_t* name) {
    std::vector<win32::UniqueHandle> processes;
    {
        win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.Valid()) return;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
             more = Process32NextW(snapshot.Get(), &entry)) {
            // An exact, case-sensitive match: "QELO.EXE" would not be ended.
            if (std::wcscmp(entry.szExeFile, name) != 0) continue;
            HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
            if (!process) {
                // Only one retry, after asking for the debug privilege; a process that still
                // cannot be opened is left running.
                EnableDebugPrivilege();
                process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
            }
            if (process) processes.emplace_back(process);
        }
    }
    for (const win32::UniqueHandle& process : processes) TerminateProcess(process.Get(), 0);
    // The staged update writes over the client's files next: wait until each has really ended.
    for (const win32::UniqueHandle& process : processes)
        WaitForSingleObject(process.Get(), kClientExitWaitMs);
}

// Returns true when the launch should go on, having ended every client it could open, and false
// when the user declined the restart.
bool CheckSingleInstance(bool forcerun, ConfirmRestartFn confirm) {
    {
        win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        // Without a process list it cannot tell whether a client runs, so it goes on and ends
        // whatever it can.
        if (!snapshot.Valid()) {
            KillProcessesByName(kClientProcessName);
            return true;
        }
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        bool running = false;
        // The loop stops at the first match; one running client is enough to ask.
        for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more && !running;
             more = Process32NextW(snapshot.Get(), &entry)) {
            running = std::wcscmp(entry.szExeFile, kClientProcessName) == 0;
        }
        if (!running) return true;
        // With the forcerun prefix the prompt is skipped and the client is ended without asking.
        if (!forcerun) {
            const bool chinese = IsChineseLanguage();
            const int answer = confirm(chinese ? kPromptTextCn : kPromptTextEn,
                                       chinese ? kPromptCaptionCn : kPromptCaptionEn);
            if (answer != IDOK) return false;
        }
    }
    // Reached after the inner scope closed the first snapshot; the kill takes a fresh one.
    KillProcessesByName(kClientProcessName);
    return true;
}

// --- URL scheme, staged update, language ------------------------------------------------------

void WriteRegFun() {
    // Registration is tried on every launch; failures are only printed or logged, never returned.
    std::wstring path;
    if (!ModulePath(nullptr, &path)) {
        std::printf("GetModuleFileName failed w/err 0x%08lx\n", GetLastError());
        return;
    }
    win32::RegKey key;
    // Needs write access to HKEY_CLASSES_ROOT; without it the scheme stays as it was.
    const LONG created = RegCreateKeyExW(HKEY_CLASSES_ROOT, kSchemeCommandKey, 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                         key.Receive(), nullptr);
    if (created != ERROR_SUCCESS) {
        RVK_LOG() << "open reg key failure: " << created;
        return;
    }
    // The value is written as a zeroed buffer of 260 characters; a longer command, which a
    // registry string holds as well, is written whole with its terminator.
    const std::wstring text = L"\"" + path + L"\" \"%1\"";
    // For a 40-character path the command is 1 + 40 + 6 = 47 characters, plus the terminator 48,
    // so 260 characters or 520 bytes are written.
    std::vector<wchar_t> value(std::max(text.size() + 1, kPathChars), L'\0');
    text.copy(value.data(), text.size());
    const LONG written =
        RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                       static_cast<DWORD>(value.size() * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS) RVK_LOG() << "set reg failure: ";
}

// Keeps the trailing backslash: "C:\Game\launcher.exe" gives "C:\Game\", so callers append
// "temp\..." directly.
bool GetModuleDirW(std::wstring* out) {
    const std::wstring path = win32::ModuleFileName(nullptr);
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    out->assign(path, 0, slash + 1);
    return true;
}

// Moves a package waiting in the temp folder to the launcher folder, where ApplyUpdatePackage then
// finds it.
void StageUpdatePackage() {
    // Wide paths: in a folder whose name the ANSI code page cannot hold, narrow paths name no
    // file at all and the staged package would never be promoted.
    std::wstring folder;
    if (!GetModuleDirW(&folder)) return;
    folder = win32::ExtendedLengthPath(folder);
    if (folder.empty()) return;  // no name relative to the current directory instead
    for (const wchar_t* leftover : kStagedLeftovers) DeleteFileW((folder + leftover).c_str());
    const std::wstring staged = folder + L"temp\\update.zip";
    if (!Exists(staged)) return;
    // The staged package is kept for the next start when it could not be copied.
    if (CopyFileW(staged.c_str(), (folder + L"update.zip").c_str(), FALSE))
        DeleteFileW(staged.c_str());
}

void ApplyUpdatePackage() {
    // Relative name, resolved against the current directory that RunLauncher set to the launcher
    // folder.
    const std::wstring package = win32::ExtendedLengthPath(L"update.zip");
    if (!Exists(package)) return;
    if (ZipHandle* zip = OpenZipExtractor()) {
        ZipEntryInfo info;
        // Index -1 asks for the count, which comes back in info.index; when that query fails, no
        // entry is visited.
        const int32_t count = GetZipItem(zip, -1, &info) == ZipOk ? info.index : 0;
        for (int32_t i = 0; i < count; ++i) {
            // The name whole, however long: the entry record holds 259 characters.
            std::wstring name;
            ZipResult result = GetZipItemName(zip, i, &name);
            // The entry is written under the cleaned name that GetZipItemName returned, not the
            // raw stored one.
            if (result == ZipOk) result = UnzipItem(zip, i, name.c_str());
            if (result == ZipErrUnsafeName) {
                rvklog::LogStreamInsertWide(RVK_LOG() << "skip unsafe entry: ", name.c_str());
            } else if (result != ZipOk) {
                rvklog::LogStreamInsertWide(RVK_LOG() << "skip entry (0x" << std::hex << result << "): ",
                                            name.c_str());
            }
        }
        CloseZip(zip);
    }
    // Deleted whether or not the entries extracted, and also when the package could not be opened
    // at all.
    DeleteFileW(package.c_str());
}

// Chinese is the default: a missing key, a failed read or any value other than exactly "en-US"
// gives true.
bool IsChineseLanguage() {
    win32::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kLanguageKey, 0, KEY_QUERY_VALUE, key.Receive()) !=
        ERROR_SUCCESS)
        return true;
    // One character more than the size passed, so a stored string without its terminator still
    // ends in a zero.
    char value[kPathChars + 1] = {};
    DWORD size = kPathChars;
    if (RegQueryValueExA(key.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS)
        return true;
    return std::strcmp(value, "en-US") != 0;
}

// --- desktop shortcuts ------------------------------------------------------------------------

bool ReadShortcutConfig(ShortcutNames* names, const wchar_t* path) {
    // Returns true for any readable XML with a root, even when no element matched; fields not
    // found keep their previous values.
    if (!names || !path || !Exists(path)) return false;
    // Opened through its wide path, so a folder outside any narrow code page still works.
    FILE* stream = _wfopen(win32::ExtendedLengthPath(path).c_str(), L"rb");
    if (!stream) return false;
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLError loaded = document.LoadFile(stream);
    fclose(stream);
    if (loaded != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        // Only the first child of each element counts, and only when it is text; later duplicates
        // of a name overwrite earlier ones.
        const tinyxml2::XMLNode* first = e->FirstChild();
        if (!first || !first->ToText()) continue;
        const std::wstring text = win32::ToWide(CP_UTF8, first->Value(), std::strlen(first->Value()));
        // The value buffers hold 259 characters: a longer name is not taken at all.
        if (text.empty() || text.size() >= kPathChars) continue;
        const char* name = e->Name();
        if (_stricmp(name, "shortcut_cn") == 0) names->cn = text;
        else if (_stricmp(name, "shortcut_en") == 0) names->en = text;
        else if (_stricmp(name, "shortcut_new_cn") == 0) names->newCn = text;
        else if (_stricmp(name, "shortcut_new_en") == 0) names->newEn = text;
    }
    return true;
}

namespace {
// The all-users desktop, so links placed there for every user are found.
bool CommonDesktopFolder(std::wstring* out) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHGetFolderLocation(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr, 0, &pidl)))
        return false;
    wchar_t path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(pidl, path);
    CoTaskMemFree(pidl);
    if (!ok || !path[0]) return false;
    out->assign(path);
    return true;
}

// "<desktop>\<name>.lnk", or empty when it does not fit the 260-character path.
std::wstring LinkPath(const std::wstring& desktop, const wchar_t* name) {
    std::wstring path = desktop + L"\\" + name + L".lnk";
    // With "C:\Users\Public\Desktop" (23 characters) the name may have at most 259 - 23 - 1 - 4 =
    // 231 characters.
    return path.size() < kPathChars ? path : std::wstring();
}

bool HasText(const wchar_t* text) { return text && *text; }

// A link's target in its long form: a short 8.3 path never matches the launcher's name.
std::wstring LongTarget(IShellLinkW* link, HRESULT* hr) {
    wchar_t target[kPathChars] = {};
    *hr = link->GetPath(target, kPathChars, nullptr, 0);
    if (FAILED(*hr)) return std::wstring();
    wchar_t longPath[kPathChars] = {};
    const DWORD length = GetLongPathNameW(target, longPath, kPathChars);
    // When the long form cannot be had, for example because the target no longer exists, the path
    // is kept as the link stores it.
    return length > 0 && length < kPathChars ? std::wstring(longPath) : std::wstring(target);
}
}  // namespace

// Returns -1 without an old name, -2 without a desktop folder, -3 when neither link exists, 1 when
// the link was saved and 0 otherwise.
int RepairDesktopShortcut(const wchar_t* oldName, const wchar_t* newName, const wchar_t* target,
                          const wchar_t* description, const wchar_t* iconPath,
                          const wchar_t* workingFolder) {
    if (!HasText(oldName)) return -1;
    std::wstring desktop;
    if (!CommonDesktopFolder(&desktop)) return -2;
    const std::wstring oldPath = LinkPath(desktop, oldName);
    const std::wstring newPath = HasText(newName) ? LinkPath(desktop, newName) : std::wstring();
    const bool oldExists = !oldPath.empty() && Exists(oldPath.c_str());
    const bool newExists = !newPath.empty() && Exists(newPath.c_str());
    if (!oldExists && !newExists) return -3;

    // COM is released at the end only when this call succeeded, which keeps initialisations and
    // releases balanced.
    const HRESULT init = CoInitialize(nullptr);
    int result = 0;
    {
        win32::ComPtr<IShellLinkW> link;
        win32::ComPtr<IPersistFile> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkW, link.Receive())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Receive()))) {
            std::wstring oldTarget;
            HRESULT hr;
            if (oldExists) {
                // Here the result of reading the target, not of the load, decides whether the link
                // is changed.
                file->Load(oldPath.c_str(), STGM_READWRITE);
                oldTarget = LongTarget(link.Get(), &hr);
            } else {
                hr = file->Load(newPath.c_str(), STGM_READWRITE);
            }
            if (SUCCEEDED(hr)) {
                // Never a dialog and never a search of the disk for a moved target.
                const DWORD resolveFlags =
                    SLR_NO_UI | SLR_UPDATE | SLR_NOSEARCH | SLR_NOTRACK | (1000u << 16);
                link->Resolve(nullptr, resolveFlags);
                if (HasText(target)) link->SetPath(target);
                if (HasText(iconPath) && Exists(iconPath)) {
                    link->SetIconLocation(iconPath, 0);
                } else {
                    // Read whole: cut to 260 characters, it would be set again naming another file.
                    std::vector<wchar_t> icon(kLongestPathChars, L'\0');
                    int index = 0;
                    // When reading fails, the icon is left untouched.
                    if (SUCCEEDED(link->GetIconLocation(icon.data(), static_cast<int>(icon.size()), &index)))
                        link->SetIconLocation(icon.data(), index);
                }
                if (HasText(workingFolder)) link->SetWorkingDirectory(workingFolder);
                if (HasText(description)) link->SetDescription(description);

                // A new name wins, so an existing old link is saved under the new name and the old
                // file remains until deleted below.
                const std::wstring& savePath = !newPath.empty() ? newPath : oldPath;
                const bool saved = !savePath.empty() && SUCCEEDED(file->Save(savePath.c_str(), TRUE));
                // A link that could not be saved was not repaired.
                result = saved ? 1 : 0;
                // The old link is deleted only when it was saved under a different name and its
                // old target has the same file name as the launcher, so a link that pointed to
                // another program is kept.
                if (saved && oldExists && !newPath.empty() && _wcsicmp(oldName, newName) != 0 &&
                    !oldTarget.empty() && HasText(target) &&
                    _wcsicmp(FileNamePart(oldTarget).c_str(), FileNamePart(target).c_str()) == 0) {
                    DeleteFileW(oldPath.c_str());
                    // Posting F5 to the desktop window and sending the change notice refresh the
                    // desktop so the deleted icon disappears.
                    PostMessageW(GetDesktopWindow(), WM_KEYDOWN, VK_F5, 0);
                    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
                }
            }
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return result;
}

// --- main flow --------------------------------------------------------------------------------

LaunchCommand ParseLaunchCommand(const wchar_t* commandLine) {
    LaunchCommand command;
    command.cmd = commandLine ? commandLine : L"";
    const size_t prefixLength = std::wcslen(kForceRunPrefix);
    if (command.cmd.compare(0, prefixLength, kForceRunPrefix) == 0) {
        command.cmd.erase(0, prefixLength);
        command.forcerun = true;
    }
    command.urlPos = command.cmd.find(kUrlPrefix);
    return command;
}

namespace {
// The client runs elevated: a double quote or a control character inside a URL tail could
// end the argument and add others, so they go on percent-encoded. The closing quote that the
// shell put around "%1" stays as it is.
std::wstring EncodeUrlTail(const std::wstring& tail, bool quotedByShell) {
    // Only a quote in the last position counts, and only when the shell quoted the argument.
    const size_t closingQuote = quotedByShell && !tail.empty() && tail.back() == L'"'
                                    ? tail.size() - 1
                                    : std::wstring::npos;
    std::wstring encoded;
    for (size_t i = 0; i < tail.size(); ++i) {
        const wchar_t c = tail[i];
        // With a closing quote, a"b" becomes a%22b" and a tab becomes %09; each escaped character
        // is below 0x80, so two hex digits and the terminator fit in four characters.
        if ((c == L'"' && i != closingQuote) || c < 0x20 || c == 0x7F) {
            wchar_t escape[4];
            swprintf(escape, 4, L"%%%02X", static_cast<unsigned>(c));
            encoded += escape;
        } else {
            encoded += c;
        }
    }
    return encoded;
}
}  // namespace

// Without a URL the whole command line goes to the client unchanged; with one, only the encoded
// tail after the scheme prefix does.
std::wstring ClientParameters(const LaunchCommand& command, bool ctrlAltHeld) {
    std::wstring par = command.cmd;
    if (command.urlPos != std::wstring::npos) {
        // A quote just before the prefix means the shell wrapped "%1" in quotes, as the registered
        // command does.
        const bool quotedByShell = command.urlPos > 0 && command.cmd[command.urlPos - 1] == L'"';
        par = EncodeUrlTail(command.cmd.substr(command.urlPos + std::wcslen(kUrlPrefix)), quotedByShell);
    }
    if (ctrlAltHeld) par += L" IsAdmin";
    return par;
}

bool CtrlAltHeld() {
    // The high bit reports that the key is down at the moment of the call.
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) && (GetAsyncKeyState(VK_MENU) & 0x8000);
}

// Returns 0 when the whole message was written and 1 on any failure.
int SendUrlToClient(const std::wstring& tail, const wchar_t* pipeName) {
    // Converted to the ANSI code page; a non-empty tail that converts to nothing is refused.
    std::string message = win32::ToNarrow(CP_ACP, tail);
    if (!tail.empty() && message.empty()) return 1;
    message.push_back('\0');
    // The message, NUL included, must fit the 10240 bytes the client reads; a longer one is
    // refused rather than cut.
    if (message.size() > kPipeMessageBytes) return 1;

    win32::UniqueHandle pipe(CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!pipe.Valid()) return 1;
    size_t sent = 0;
    // Partial writes are continued; a write of zero bytes counts as failure so the loop cannot
    // spin forever.
    while (sent < message.size()) {
        DWORD written = 0;
        if (!WriteFile(pipe.Get(), message.data() + sent, static_cast<DWORD>(message.size() - sent),
                       &written, nullptr) ||
            written == 0)
            return 1;
        sent += written;
    }
    return 0;
}

// Returns 0 after a launch or a plain decline, and the pipe result when a declined launch carried
// a URL.
int RunLauncher(HINSTANCE instance, const wchar_t* commandLine, ConfirmRestartFn confirm) {
    const LaunchCommand command = ParseLaunchCommand(commandLine);
    const bool go = CheckSingleInstance(command.forcerun, confirm);
    if (!go) {
        if (command.urlPos == std::wstring::npos) return 0;
        // The tail goes raw, without the encoding that guards the command line.
        return SendUrlToClient(command.cmd.substr(command.urlPos + std::wcslen(kUrlPrefix)));
    }

    WriteRegFun();
    std::wstring modulePath, folder;
    // Without its own folder the launcher touches no package and no shortcut: the current
    // directory could be anywhere.
    const bool haveFolder = ModulePath(instance, &modulePath) &&
                            modulePath.find(L'\\') != std::wstring::npos;
    if (haveFolder) {
        // The folder has no trailing backslash: "C:\launcher.exe" gives "C:", handled just below.
        folder = modulePath.substr(0, modulePath.find_last_of(L'\\'));
        // "C:" alone would mean the drive's current folder, not its root.
        SetCurrentDirectoryW(folder.back() == L':' ? (folder + L"\\").c_str() : folder.c_str());
    }
    std::wstring par = ClientParameters(command, false);
    rvklog::LogStreamInsertWide(RVK_LOG() << "class path: ", kClientProcessName);
    rvklog::LogStreamInsertWide(RVK_LOG() << "par: ", par.c_str());

    if (haveFolder) {
        StageUpdatePackage();
        ApplyUpdatePackage();

        const std::wstring configPath = folder + L"//ProductConfig.xml";
        ShortcutNames names;
        if (ReadShortcutConfig(&names, configPath.c_str())) {
            const std::wstring iconPath = folder + L"//" + kProductWord + L".ico";
            const bool chinese = IsChineseLanguage();
            const std::wstring& oldName = chinese ? names.cn : names.en;
            const std::wstring& newName = chinese ? names.newCn : names.newEn;
            // An icon path of 260 characters or more is passed as empty, which keeps the icon the
            // link already has.
            const int repaired = RepairDesktopShortcut(oldName.c_str(), newName.c_str(), modulePath.c_str(),
                                                       kProductWord,
                                                       iconPath.size() < kPathChars ? iconPath.c_str() : L"",
                                                       folder.c_str());
            // -1 and -3: no shortcut named, or none on the desktop: nothing was left to repair.
            if (repaired == 0 || repaired == -2)
                rvklog::LogStreamInsertWide(RVK_LOG() << "repair shortcut failure: " << repaired << " ",
                                            oldName.c_str());
        } else {
            rvklog::LogStreamInsertWide(RVK_LOG() << "read shortcut config failure: ", configPath.c_str());
        }
    }

    // Ctrl and Alt are read just before the launch, so holding them at any time until then adds "
    // IsAdmin".
    if (CtrlAltHeld()) par = ClientParameters(command, true);
    // Named without a folder; the shell's lookup of a bare file name takes the place of a full
    // path, and the result of the call is not checked.
    ShellExecuteW(nullptr, L"open", kClientProcessName, par.c_str(), nullptr, SW_SHOW);
    return 0;
}
