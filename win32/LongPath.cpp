#include "LongPath.h"

#include <algorithm>
#include <vector>

namespace win32 {

namespace {

const wchar_t kExtendedPrefix[] = L"\\\\?\\";
const wchar_t kDevicePrefix[] = L"\\\\.\\";
const wchar_t kExtendedUncPrefix[] = L"\\\\?\\UNC\\";
// The longest path Windows knows, in characters.
const size_t kLongestPath = 32767;
// The longest one its calls take: a UNICODE_STRING of 65,535 bytes holds it and its terminator.
// Wine does not refuse a longer one but keeps its length modulo 65,536 bytes, and so opens a
// shorter path, outside the folder meant.
const size_t kLongestOpenablePath = kLongestPath - 1;

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, wcslen(start), start) == 0;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Where the folders of an extended-length path begin: the "\" after "\\?\C:" or after
// "\\?\UNC\server\share", or the end of a path that is no more than that.
size_t RootEnd(const std::wstring& path)
{
    size_t at = wcslen(kExtendedPrefix);
    for (int parts = StartsWith(path, kExtendedUncPrefix) ? 3 : 1; parts > 0; --parts) {
        at = path.find(L'\\', at);
        if (at == std::wstring::npos)
            return path.size();
        if (parts > 1)
            ++at;
    }
    return at;
}

// `path`, in the extended-length form already, with "/" turned into "\" and its empty, "." and
// ".." parts resolved below its root: the file system takes every one of them for a name, so a
// name joined to such a folder ("./bin/app.dat") would name no file at all.
std::wstring ResolvedParts(const std::wstring& path)
{
    std::wstring text(path);
    std::replace(text.begin() + wcslen(kExtendedPrefix), text.end(), L'/', L'\\');
    const size_t root = RootEnd(text);
    std::wstring resolved = text.substr(0, root);
    for (size_t start = root + 1; start < text.size();) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring part = text.substr(start, end - start);
        if (part == L"..") {
            const size_t last = resolved.rfind(L'\\');
            if (last != std::wstring::npos && last >= root)
                resolved.erase(last);
        } else if (!part.empty() && part != L".") {
            resolved += L'\\' + part;
        }
        start = end + 1;
    }
    if (text.size() > root && text.back() == L'\\')
        resolved += L'\\';
    return resolved;
}

std::wstring Hex(unsigned number)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[number & 0xF]);
        number >>= 4;
    } while (number != 0);
    return text;
}

} // namespace

std::wstring FullPath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
        if (length == 0)
            return std::wstring();
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size it asks for, terminator included
    }
}

std::wstring ExtendedLengthPath(const std::wstring& path)
{
    std::wstring extended;
    if (StartsWith(path, kExtendedPrefix)) {
        extended = ResolvedParts(path);
    } else if (StartsWith(path, kDevicePrefix)) {
        extended = path;
    } else {
        const std::wstring full = FullPath(path);
        if (full.empty() || StartsWith(full, kExtendedPrefix) || StartsWith(full, kDevicePrefix))
            extended = full;
        else if (StartsWith(full, L"\\\\"))
            extended = kExtendedUncPrefix + full.substr(2);
        else
            extended = kExtendedPrefix + full;
    }
    return extended.size() <= kLongestOpenablePath ? extended : std::wstring();
}

std::wstring OrdinaryPath(const std::wstring& path)
{
    if (StartsWith(path, kExtendedUncPrefix))
        return L"\\\\" + path.substr(wcslen(kExtendedUncPrefix));
    if (StartsWith(path, kExtendedPrefix))
        return path.substr(wcslen(kExtendedPrefix));
    return path;
}

std::wstring ModuleFileName(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit comes back cut, its length the buffer's.
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() > kLongestPath)
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

std::wstring CurrentDirectory()
{
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    while (size > 0) {
        std::wstring folder(size, L'\0');
        const DWORD length = GetCurrentDirectoryW(size, &folder[0]);
        if (length < size) {
            folder.resize(length);
            return folder;
        }
        size = length;  // changed meanwhile to a longer one
    }
    return std::wstring();
}

bool CreateFolders(const std::wstring& path)
{
    std::wstring folder = ExtendedLengthPath(path);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    if (folder.size() <= wcslen(kExtendedPrefix))
        return false;
    const size_t root = RootEnd(folder);
    if (folder.size() <= root)
        return IsFolder(folder + L"\\");

    // Where each missing folder ends, from the deepest up to the first one that exists.
    std::vector<size_t> missing;
    for (size_t end = folder.size(); end > root; end = folder.rfind(L'\\', end - 1)) {
        const DWORD attributes = GetFileAttributesW(folder.substr(0, end).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
            break;
        }
        missing.push_back(end);
    }
    for (auto end = missing.rbegin(); end != missing.rend(); ++end) {
        if (!CreateDirectoryW(folder.substr(0, *end).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return IsFolder(folder);
}

UniqueHandle CreateUniqueFile(const std::wstring& folder, const wchar_t* prefix, std::wstring* path)
{
    std::wstring stem = ExtendedLengthPath(folder);
    if (stem.empty())
        return UniqueHandle();
    if (stem.back() != L'\\')
        stem += L'\\';
    stem += prefix;
    // As GetTempFileNameW numbers them: from the clock on, the first number whose name is free.
    const unsigned start = GetTickCount();
    for (unsigned step = 0; step <= 0xFFFF; ++step) {
        const std::wstring candidate = stem + Hex((start + step) & 0xFFFF) + L".tmp";
        UniqueHandle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            if (path)
                *path = candidate;
            return file;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_SHARING_VIOLATION)
            break;
    }
    return UniqueHandle();
}

} // namespace win32
