/*
 * Helpers for the launcher tests. One helper makes a copy of this test program that only idles
 * when started with IdleArgument. Others set or remove the per-user language registry value, find
 * the all-users desktop folder and build unique shortcut names. CreateLink and ReadLink create and
 * read .lnk files through the shell's link object. Each of those two initialises COM for its own
 * call and uninitialises it only after its Com holders have released their interfaces, so no setup
 * or call order is needed around them.
 */
#include "LauncherTestSupport.h"

#include <objbase.h>
#include <shlobj.h>

#include <cwchar>

namespace launchertest {

namespace {

// Before main: a copy started with the idle argument waits and exits without running tests.
struct IdleMode {
    // This runs during static initialisation, before gtest parses the arguments. A copy made by
    // CopyIdleProgram and started with IdleArgument anywhere in its command line sleeps a minute
    // and then exits with code 0.
    IdleMode() {
        if (std::wcsstr(GetCommandLineW(), IdleArgument())) {
            Sleep(60000);
            ExitProcess(0);
        }
    }
} g_idleMode;

// Owns one COM interface pointer, which the creating call fills through &p, and releases it when
// the scope ends. A pointer left null is skipped.
template <class T>
struct Com {
    ~Com() {
        if (p) p->Release();
    }
    T* p = nullptr;
};

}  // namespace

const wchar_t* IdleArgument() { return L"--qixtest-idle-client"; }

// GetModuleFileNameW with a null module names this test executable, so the copy at path is this
// same program. Any existing file at path is overwritten.
bool CopyIdleProgram(const std::wstring& path) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return CopyFileW(self, path.c_str(), FALSE) != FALSE;
}

// A null value deletes the key, leaving the language unset. Any other value is written as the
// key's default REG_SZ value.
void SetLanguage(const wchar_t* value) {
    if (!value) {
        RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\qelo\\Language");
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\qelo\\Language", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size counts the terminating NUL and is in bytes: L"en-US" gives (5 + 1) * 2 = 12.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring CommonDesktop() {
    wchar_t path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder if it is missing. If the call fails, the zeroed buffer
    // yields an empty string, which the Shortcut fixture asserts against.
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, path);
    return path;
}

// The process id keeps names apart across processes and the counter keeps them apart within one.
// In process 1234, UniqueName(L"old") gives "qixtest old 1234-1", and the next call gives "-2".
std::wstring UniqueName(const wchar_t* tag) {
    static int counter = 0;
    return std::wstring(L"qixtest ") + tag + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
}

bool CreateLink(const std::wstring& linkPath, const std::wstring& target, const std::wstring& icon,
                int iconIndex) {
    // The inner block closes before CoUninitialize, so both holders release their interfaces while
    // COM is still initialised.
    CoInitialize(nullptr);
    bool ok = false;
    {
        Com<IShellLinkW> link;
        Com<IPersistFile> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link.p))) &&
            SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
            link.p->SetPath(target.c_str());
            if (!icon.empty()) link.p->SetIconLocation(icon.c_str(), iconIndex);
            // TRUE makes the saved file the link's current file. An empty icon leaves the link's
            // icon location unset.
            ok = SUCCEEDED(file.p->Save(linkPath.c_str(), TRUE));
        }
    }
    CoUninitialize();
    return ok;
}

LinkInfo ReadLink(const std::wstring& linkPath) {
    LinkInfo info;
    CoInitialize(nullptr);
    {
        Com<IShellLinkW> link;
        Com<IPersistFile> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link.p))) &&
            SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
            SUCCEEDED(file.p->Load(linkPath.c_str(), STGM_READ))) {
            wchar_t text[MAX_PATH] = {};
            // loaded becomes true as soon as Load succeeds, even if later queries fail. Each field
            // stays empty when its own query fails.
            info.loaded = true;
            if (SUCCEEDED(link.p->GetPath(text, MAX_PATH, nullptr, 0))) info.target = text;
            text[0] = 0;
            if (SUCCEEDED(link.p->GetWorkingDirectory(text, MAX_PATH))) info.workingFolder = text;
            text[0] = 0;
            if (SUCCEEDED(link.p->GetDescription(text, MAX_PATH))) info.description = text;
            text[0] = 0;
            // At 32768 wide characters the buffer holds icon locations far past MAX_PATH. c_str()
            // then cuts the copy at the first NUL, so info.icon gets only the path.
            std::wstring icon(32768, L'\0');  // a location of any length, whole
            if (SUCCEEDED(link.p->GetIconLocation(&icon[0], static_cast<int>(icon.size()), &info.iconIndex)))
                info.icon = icon.c_str();
        }
    }
    CoUninitialize();
    return info;
}

}  // namespace launchertest
