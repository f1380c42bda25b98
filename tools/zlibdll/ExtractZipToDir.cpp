#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unzip.h>
#include <ioapi.h>

#include "LongPath.h"
#include "TextConvert.h"
#include "Win32Handle.h"
#include "ZipMethod.h"

namespace {

// minizip opens the archive through these, so a path outside the ANSI code page works.
voidpf ZCALLBACK OpenWide(voidpf, const void* name, int)
{
    return _wfopen(static_cast<const wchar_t*>(name), L"rb");
}
uLong ZCALLBACK ReadFile_(voidpf, voidpf stream, void* buf, uLong size)
{
    return static_cast<uLong>(fread(buf, 1, size, static_cast<FILE*>(stream)));
}
uLong ZCALLBACK WriteFile_(voidpf, voidpf, const void*, uLong)
{
    return 0;
}
ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(_ftelli64(static_cast<FILE*>(stream)));
}
long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return _fseeki64(static_cast<FILE*>(stream), static_cast<long long>(offset), whence);
}
int ZCALLBACK Close(voidpf, voidpf stream)
{
    return fclose(static_cast<FILE*>(stream));
}
int ZCALLBACK Error(voidpf, voidpf stream)
{
    return ferror(static_cast<FILE*>(stream));
}

// Whether the entry `name` stays below `folder` (the target folder, ending with a separator):
// false for a name that would leave it, or that a NUL would end early as another. `target`
// receives its extended-length path, "" when that is longer than the system takes.
bool TargetFor(const std::wstring& folder, const std::wstring& name, std::wstring* target)
{
    std::filesystem::path relative(name);
    if (relative.has_root_name() || relative.has_root_directory() || name.find(L':') != std::wstring::npos ||
        name.find(L'\0') != std::wstring::npos)
        return false;
    for (const auto& part : relative)
        if (part == L"..")
            return false;
    // What the system resolved the name to must still lie below the folder.
    const std::wstring full = win32::FullPath(folder + name);
    if (full.size() <= folder.size() || _wcsnicmp(full.c_str(), folder.c_str(), folder.size()) != 0)
        return false;
    *target = win32::ExtendedLengthPath(full);
    return true;
}

// The entry goes to a new file beside its target and replaces the target only once it gave all
// its bytes and they checked out, so a failing entry leaves no file, or the old one whole.
bool ExtractCurrent(unzFile archive, const std::wstring& target)
{
    std::wstring partial;
    win32::UniqueHandle out =
        win32::CreateUniqueFile(target.substr(0, target.find_last_of(L'\\')), L"qx", &partial);
    if (!out)
        return false;
    bool ok = unzOpenCurrentFile(archive) == UNZ_OK;
    if (ok) {
        std::vector<char> buffer(64 * 1024);
        int read = 0;
        while (ok && (read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            // A full disk shows here, as a write of fewer bytes or none.
            DWORD written = 0;
            ok = WriteFile(out.Get(), buffer.data(), static_cast<DWORD>(read), &written, nullptr) &&
                 written == static_cast<DWORD>(read);
        }
        // All the bytes the entry declares, or its CRC goes unchecked at close.
        ok = ok && read == 0 && unzeof(archive) == 1;
        // A CRC mismatch shows at close.
        ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    }
    out.Reset();  // closed before it is moved or deleted
    if (ok) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        ok = MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok)
        DeleteFileW(partial.c_str());
    return ok;
}

// The name of the entry the archive stands on, read whole.
bool CurrentName(unzFile archive, unz_file_info64* info, std::string* name)
{
    if (unzGetCurrentFileInfo64(archive, info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name->assign(info->size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, info, &(*name)[0], static_cast<uLong>(name->size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return false;
    name->resize(info->size_filename);
    return true;
}

// Whether the file is nothing but the records of an archive of no entries: an end record (and its
// comment), after a zip64 end record and its locator when it defers to them. The library takes a
// record at the very start of the file for none at all.
bool IsEmptyArchive(const std::wstring& path)
{
    const size_t kEndRecordBytes = 22, kZip64EndBytes = 56, kLocatorBytes = 20;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> bytes(kZip64EndBytes + kLocatorBytes + kEndRecordBytes + 0xFFFF + 1);
    const size_t size = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    const auto field = [&bytes](size_t at, size_t length) {  // little-endian
        uint64_t value = 0;
        while (length-- > 0)
            value = value << 8 | bytes[at + length];
        return value;
    };
    size_t end = 0;  // where the end record begins
    if (size >= kZip64EndBytes + kLocatorBytes && memcmp(bytes.data(), "PK\x06\x06", 4) == 0) {
        // Its own size; disk numbers, entry counts, directory size and offset all 0; then the
        // locator of it at offset 0 of the one disk.
        const bool none = std::all_of(&bytes[16], &bytes[kZip64EndBytes], [](unsigned char b) { return b == 0; });
        if (field(4, 8) != kZip64EndBytes - 12 || !none || memcmp(&bytes[kZip64EndBytes], "PK\x06\x07", 4) != 0 ||
            field(kZip64EndBytes + 4, 4) != 0 || field(kZip64EndBytes + 8, 8) != 0 || field(kZip64EndBytes + 16, 4) != 1)
            return false;
        end = kZip64EndBytes + kLocatorBytes;
    }
    if (size < end + kEndRecordBytes || memcmp(&bytes[end], "PK\x05\x06", 4) != 0)
        return false;
    // Disk numbers, entry counts, directory size and offset: all 0, or after a zip64 end record
    // also all bits set, which says "see there".
    for (size_t at = 4; at < 20;) {
        const size_t length = at < 12 ? 2 : 4;
        const uint64_t value = field(end + at, length);
        if (value != 0 && (end == 0 || value != (uint64_t(1) << 8 * length) - 1))
            return false;
        at += length;
    }
    return size == end + kEndRecordBytes + field(end + 20, 2);
}

} // namespace

// Extracts every entry of the zip archive `zipPath` into `folder` (created as needed), keeping
// the archive's sub-folders. `flags` must be 0. Returns the number of files written (0 for an
// archive without entries), or -1 when the archive cannot be read or an entry fails (an
// encrypted entry, or one of a method we do not decode, fails with nothing written). Entries
// that would land outside `folder` are skipped.
extern "C" __declspec(dllexport) int __cdecl ExtractZipToDir(const wchar_t* zipPath, const wchar_t* folder, int)
{
    if (zipPath == nullptr || folder == nullptr)
        return -1;
    // The folder taken in its ordinary form, so that the system resolves it as it resolves the
    // names joined to it: "/" and "." parts, a trailing blank or dot.
    std::wstring base = win32::ExtendedLengthPath(win32::OrdinaryPath(folder));
    const std::wstring archivePath = win32::ExtendedLengthPath(zipPath);
    if (base.empty() || archivePath.empty())
        return -1;
    while (base.back() == L'\\')
        base.pop_back();
    const std::wstring below = win32::OrdinaryPath(base) + L'\\';
    zlib_filefunc64_def functions = {OpenWide, ReadFile_, WriteFile_, Tell, Seek, Close, Error, nullptr};
    unzFile archive = unzOpen2_64(archivePath.c_str(), &functions);
    if (archive == nullptr)
        return IsEmptyArchive(archivePath) && win32::CreateFolders(base) ? 0 : -1;

    win32::CreateFolders(base);
    int written = 0;
    // Exactly the entries the archive declares: the library does not say "end of list" after
    // 65,535 of them, and a directory that breaks off before its count fails.
    unz_global_info64 global = {};
    bool failed = unzGetGlobalInfo64(archive, &global) != UNZ_OK;
    for (ZPOS64_T index = 0; index < global.number_entry; ++index) {
        if ((index == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) != UNZ_OK) {
            failed = true;
            break;
        }
        unz_file_info64 info;
        std::string name;
        if (!CurrentName(archive, &info, &name)) {
            failed = true;
            continue;
        }
        bool utf8 = (info.flag & (1u << 11)) != 0;
        std::wstring wideName = win32::ToWide(utf8 ? CP_UTF8 : CP_ACP, name);
        std::wstring target;
        if (!TargetFor(below, wideName, &target))
            continue;
        if (!wideName.empty() && (wideName.back() == L'/' || wideName.back() == L'\\')) {
            failed = !win32::CreateFolders(target) || failed;
            continue;
        }
        if (!win32::IsDecodableZipEntry(info.compression_method, info.flag)) {
            failed = true;
            continue;
        }
        win32::CreateFolders(target.substr(0, target.find_last_of(L'\\')));
        if (ExtractCurrent(archive, target))
            ++written;
        else
            failed = true;
    }
    unzClose(archive);
    return failed ? -1 : written;
}
