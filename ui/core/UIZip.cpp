/*
 * Reads zip archives through minizip from a file path, a duplicate of a caller's disk handle, or a
 * memory block, behind a small handle-based API. CZipInput adapts each source to minizip's
 * callback table, and CZipArchiveReader walks the archive by index, mirroring the position minizip
 * stands on and caching the last item record. It extracts an item to a path (through a temporary
 * file that replaces the target only after it checks out), to the caller's handle, or to memory in
 * chunks over repeated calls. The ZipArchive* functions check the handle, forward to the reader
 * and store every result in one process-wide value. A handle is opened once, used for any number
 * of finds and extractions, and closed once.
 */
#include "core/UIZip.h"

#include <unzip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FileTime.h"
#include "LongPath.h"
#include "TextConvert.h"
#include "Win32Handle.h"
#include "ZipMethod.h"

namespace QxUI {

namespace {

// Stored in every handle made here, so CheckHandle can tell these handles from other kinds.
const DWORD kHandleKind = 1;
// Bytes decoded and written per step when an item goes to a file or handle.
const unsigned kChunkSize = 16384;
// Longer names are never found, as the archive layer's own lookup refuses them.
const size_t kMaxFindName = 256;
// Seek results for an input that cannot seek and for an unknown origin; minizip sees any non-zero
// result as a failed seek.
const int kSeekNotSeekable = 29;
const int kSeekBadOrigin = 19;

// One value for the whole process, shared by all handles and overwritten by each API call.
ZipResult g_lastResult = ZipOk;

// The input minizip reads through: a file handle or a memory block.
struct CZipInput
{
    // Selects the handle or the memory fields; the other set stays zeroed.
    bool isFile;
    // False for a handle that is not a disk file: Tell then answers 0 and Seek refuses.
    bool seekable;
    HANDLE file;
    // Set by a failed ReadFile and never cleared; ZipInputHasError reports it.
    bool readError;
    // Handle position when the input was opened; archive offsets count from there, so an archive
    // can begin partway into the file.
    DWORD startOffset;
    const BYTE* memoryBase;
    DWORD memorySize;
    // Seek keeps this within 0..memorySize, so a read never starts past the block.
    DWORD memoryPosition;
};

// The input owns its file handle: a passed handle is duplicated, so closing the input leaves the
// caller's handle open.
CZipInput* ZipInputOpen(const void* source, DWORD length, DWORD kind, ZipResult* error)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (kind == ZipSourceHandle) {
        if (!::DuplicateHandle(::GetCurrentProcess(), const_cast<HANDLE>(source), ::GetCurrentProcess(),
                               &file, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            *error = ZipErrDuplicate;
            return nullptr;
        }
    } else if (kind == ZipSourcePath) {
        file = ::CreateFileW(static_cast<LPCWSTR>(source), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            *error = ZipErrOpenFile;
            return nullptr;
        }
    } else if (kind != ZipSourceMemory) {
        *error = ZipErrArgument;
        return nullptr;
    }

    // Value-initialized, so every flag starts false and every offset at 0 before the fields for
    // one kind are set.
    CZipInput* input = new CZipInput();
    if (kind == ZipSourceMemory) {
        input->seekable = true;
        input->memoryBase = static_cast<const BYTE*>(source);
        // A null block counts as empty, so every read returns 0 bytes.
        input->memorySize = source != nullptr ? length : 0;
    } else {
        input->isFile = true;
        input->file = file;
        input->seekable = ::GetFileType(file) == FILE_TYPE_DISK;
        if (input->seekable)
            input->startOffset = ::SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    }
    *error = ZipOk;
    return input;
}

void ZipInputClose(CZipInput* input)
{
    if (input->isFile)
        ::CloseHandle(input->file);
    delete input;
}

// Open hands minizip the CZipInput pointer in place of a file name, and this returns it as the
// stream.
voidpf ZCALLBACK ZipInputOpenCallback(voidpf, const char* filename, int)
{
    // The "file name" minizip hands back is the input opened beforehand.
    return const_cast<char*>(filename);
}

uLong ZCALLBACK ZipInputRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    CZipInput* input = static_cast<CZipInput*>(stream);
    if (input->isFile) {
        DWORD read = 0;
        if (!::ReadFile(input->file, buffer, size, &read, nullptr))
            input->readError = true;
        return read;
    }
    // Copies at most what is left: with size 10, position 8 and a request for 4, only 2 bytes come
    // back.
    DWORD remaining = input->memorySize - input->memoryPosition;
    DWORD count = size < remaining ? size : remaining;
    if (count > 0)
        memcpy(buffer, input->memoryBase + input->memoryPosition, count);
    input->memoryPosition += count;
    return count;
}

uLong ZCALLBACK ZipInputWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK ZipInputTell(voidpf, voidpf stream)
{
    CZipInput* input = static_cast<CZipInput*>(stream);
    if (!input->isFile)
        return static_cast<long>(input->memoryPosition);
    if (!input->seekable)
        return 0;
    // Reported relative to startOffset, matching how Seek adds it for SEEK_SET.
    return static_cast<long>(::SetFilePointer(input->file, 0, nullptr, FILE_CURRENT) - input->startOffset);
}

long ZCALLBACK ZipInputSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    CZipInput* input = static_cast<CZipInput*>(stream);
    // Relative seeks carry a signed distance in the unsigned argument.
    const int64_t distance = origin == ZLIB_FILEFUNC_SEEK_SET ? static_cast<int64_t>(offset)
                                                              : static_cast<int64_t>(static_cast<int32_t>(offset));
    if (input->isFile) {
        if (!input->seekable)
            return kSeekNotSeekable;
        LARGE_INTEGER move;
        DWORD method;
        switch (origin) {
        // Only an absolute seek needs startOffset; relative and end seeks already act on real file
        // positions.
        case ZLIB_FILEFUNC_SEEK_SET: move.QuadPart = distance + input->startOffset; method = FILE_BEGIN; break;
        case ZLIB_FILEFUNC_SEEK_CUR: move.QuadPart = distance; method = FILE_CURRENT; break;
        case ZLIB_FILEFUNC_SEEK_END: move.QuadPart = distance; method = FILE_END; break;
        default: return kSeekBadOrigin;
        }
        return ::SetFilePointerEx(input->file, move, nullptr, method) ? 0 : -1;
    }
    int64_t position;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: position = distance; break;
    // With the position at 50, a SEEK_CUR offset of 0xFFFFFFF6 reads as -10 and lands at 40.
    case ZLIB_FILEFUNC_SEEK_CUR: position = input->memoryPosition + distance; break;
    case ZLIB_FILEFUNC_SEEK_END: position = input->memorySize + distance; break;
    default: return kSeekBadOrigin;
    }
    // A position outside the block would let later reads run past it.
    if (position < 0 || position > input->memorySize)
        return -1;
    input->memoryPosition = static_cast<DWORD>(position);
    return 0;
}

int ZCALLBACK ZipInputHasError(voidpf, voidpf stream)
{
    CZipInput* input = static_cast<CZipInput*>(stream);
    // A memory input has no read failures to report.
    return input->isFile && input->readError ? 1 : 0;
}

int ZCALLBACK ZipInputCloseCallback(voidpf, voidpf stream)
{
    ZipInputClose(static_cast<CZipInput*>(stream));
    return 0;
}

using ZipItemA = ZipItemRecord<char>;

// Maps the archive's external attribute bits to Windows attributes; read-only is set when bit 0x1
// is set or bit 0x800000 is clear, so an external value of 0x10 gives a read-only directory.
DWORD AttributesFromExternal(uLong x)
{
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((x & 0x40000000) || (x & 0x10))
        attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL;
    if (x & 0x20)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (x & 0x2)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (x & 0x4)
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if ((x & 0x1) || !(x & 0x800000))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Reads the "UT" block of a local extra field, never past the block or the field.
void ApplyUnixTimes(const std::vector<BYTE>& field, ZipItemA* item)
{
    if (field.size() < 5)
        return;
    size_t offset = 0;
    // Walks blocks of a 2-byte id and a 2-byte little-endian size; a block whose data would run
    // past the field ends the walk.
    while (offset + 4 < field.size()) {
        const size_t dataSize = field[offset + 2] | (field[offset + 3] << 8);
        const size_t dataStart = offset + 4;
        if (dataStart + dataSize > field.size())
            return;
        if (field[offset] == 'U' && field[offset + 1] == 'T') {
            if (dataSize < 1)
                return;
            const BYTE flags = field[dataStart];
            size_t at = 1;
            FILETIME* targets[] = {&item->writeTime, &item->accessTime, &item->creationTime};
            // Flag bits 0, 1 and 2 select write, access and creation time, each a 4-byte
            // little-endian value present only when its bit is set, in that order.
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1 << bit)))
                    continue;
                if (at + 4 > dataSize)
                    return;
                const BYTE* p = &field[dataStart + at];
                // Read as signed 32-bit seconds from 1970 before conversion.
                const uint32_t raw = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
                *targets[bit] = win32::FileTimeFromUnixSeconds(static_cast<int32_t>(raw));
                at += 4;
            }
            return;
        }
        offset = dataStart + dataSize;
    }
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// With ignoreCase only ASCII letters fold: "Dir/File.TXT" equals "dir/file.txt", but bytes of
// other characters must match exactly.
bool NamesEqual(const char* a, const char* b, bool ignoreCase)
{
    if (!ignoreCase)
        return strcmp(a, b) == 0;
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (IsAsciiLetter(ca))
            ca |= 0x20;
        if (IsAsciiLetter(cb))
            cb |= 0x20;
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

bool IsSeparator(WCHAR c)
{
    return c == L'\\' || c == L'/';
}

// A path that stays below the folder it is joined to: relative, no drive or stream
// part, no ".." component.
bool IsContainedPath(const std::wstring& path)
{
    if (path.empty() || IsSeparator(path[0]) || path.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    // Runs once past the last separator too, so the final component is checked; an empty component
    // from a doubled or trailing separator is allowed.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        // Windows drops trailing dots and blanks, so ".. " or "..." climbs up like "..".
        const size_t length = end - start;
        const size_t kept = path.find_first_not_of(L". ", start);
        // Refuses any component of two or more units made only of dots and blanks; "." alone is
        // allowed, and ".b" passes because a unit other than a dot or blank follows.
        if (length >= 2 && kept >= end)
            return false;
        start = end + 1;
    }
    return true;
}

// Made in one loop through the extended-length form: a path of any length may hold thousands of
// folders.
void MakeFolderChain(const std::wstring& base, const std::wstring& path)
{
    // base ends with a separator (Open adds one), so the relative path joins directly.
    if (!path.empty())
        win32::CreateFolders(base + path);
}

// Whether the item the archive layer stands on holds data it can decode.
bool CurrentItemDecodable(unzFile reader)
{
    // Read fresh from the archive layer, so it is used only after GoTo has placed it on the item.
    unz_file_info info;
    return unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
           win32::IsDecodableZipEntry(info.compression_method, info.flag);
}

// The whole stored name of the item the archive layer stands on, wide; the record holds 259
// bytes of it. "" when it cannot be read.
std::wstring CurrentItemName(unzFile reader)
{
    unz_file_info info;
    if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::wstring();
    // A zero-length stored name yields "" without a second read.
    std::string name(info.size_filename, '\0');
    if (name.empty() || unzGetCurrentFileInfo(reader, &info, &name[0], static_cast<uLong>(name.size()), nullptr, 0,
                                              nullptr, 0) != UNZ_OK)
        return std::wstring();
    return win32::ToWide(CP_ACP, name);
}

} // namespace

// Holds one open archive at a time; every operation needs Open first, and Close allows a later
// Open. minizip moves only to the first or next item, so m_currentIndex tracks its position and
// GoTo walks to any index.
class CZipArchiveReader
{
public:
    CZipArchiveReader() = default;
    ~CZipArchiveReader() { Close(); }

    ZipResult Open(const void* source, DWORD length, DWORD kind);
    ZipResult FindItem(LPCWSTR name, bool ignoreCase, int* index, ZipItemA* item);
    ZipResult GetItem(int index, ZipItemA* item);
    // Closes any open item and reads the record of an existing item.
    ZipResult StartItem(int index, ZipItemA& item);
    ZipResult ExtractItem(int index, void* target, DWORD length, DWORD kind);
    ZipResult Close();

private:
    int ItemCount() const;
    bool GoTo(int index);
    void CloseOpenItem();
    ZipResult ExtractToFile(int index, void* target, DWORD kind);
    ZipResult ExtractToNewFile(int index, const ZipItemA& item, const std::wstring& path);
    bool WriteItem(int index, const ZipItemA& item, HANDLE file);
    ZipResult ExtractToMemory(int index, void* target, DWORD length);

    // Null whenever no archive is open.
    unzFile m_reader = nullptr;
    // Index of the item opened for decoding by the archive layer, or -1.
    int m_openIndex = -1;
    ZipItemA m_cachedItem = {};
    // -1 when nothing is cached; Close resets it, so a record never outlives its archive.
    int m_cachedIndex = -1;
    // Where folder items are created: the current directory when the archive was opened.
    std::wstring m_baseFolder;
    // The item the archive layer stands on.
    int m_currentIndex = 0;
    // Memory extraction: bytes handed out so far of the open item and the size it declares.
    DWORD m_delivered = 0;
    DWORD m_declared = 0;
    // True once a memory extraction delivered and verified the whole item but has not yet answered
    // ZipOk.
    bool m_openItemComplete = false;
};

// 0 when no archive is open or the count cannot be read, so every index check then fails.
int CZipArchiveReader::ItemCount() const
{
    unz_global_info info;
    if (m_reader == nullptr || unzGetGlobalInfo(m_reader, &info) != UNZ_OK)
        return 0;
    return static_cast<int>(info.number_entry);
}

ZipResult CZipArchiveReader::Open(const void* source, DWORD length, DWORD kind)
{
    // An archive already open must be closed before another is opened.
    if (m_reader != nullptr || m_openIndex != -1)
        return ZipErrAlreadyOpen;

    // The first call gives the length including the terminator; the second gives it without, so
    // "C:\work" is 8 then 7 and the string is cut to 7; any failure leaves it empty and the base
    // becomes "\".
    DWORD units = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(units, L'\0');
    units = units > 0 ? ::GetCurrentDirectoryW(units, &folder[0]) : 0;
    folder.resize(units < folder.size() ? units : 0);
    m_baseFolder = folder + L"\\";

    // A non-disk handle is refused before it is duplicated, so the handle inputs made here can
    // always seek.
    if (kind == ZipSourceHandle && ::GetFileType(const_cast<HANDLE>(source)) != FILE_TYPE_DISK)
        return ZipErrNotDisk;

    ZipResult error = ZipOk;
    CZipInput* input = ZipInputOpen(source, length, kind, &error);
    if (input == nullptr)
        return error;

    zlib_filefunc_def functions = {};
    functions.zopen_file = ZipInputOpenCallback;
    functions.zread_file = ZipInputRead;
    functions.zwrite_file = ZipInputWrite;
    functions.ztell_file = ZipInputTell;
    functions.zseek_file = ZipInputSeek;
    functions.zclose_file = ZipInputCloseCallback;
    functions.zerror_file = ZipInputHasError;
    // The pointer travels through minizip's name parameter and comes back via
    // ZipInputOpenCallback.
    m_reader = unzOpen2(reinterpret_cast<const char*>(input), &functions);
    // On failure the archive layer has closed the input itself.
    if (m_reader == nullptr)
        return static_cast<ZipResult>(UNZ_BADZIPFILE);
    // A freshly opened archive stands on its first item.
    m_currentIndex = 0;
    return ZipOk;
}

// Only calls the archive layer when an item is open; both markers are cleared either way.
void CZipArchiveReader::CloseOpenItem()
{
    if (m_openIndex != -1)
        unzCloseCurrentFile(m_reader);
    m_openIndex = -1;
    m_openItemComplete = false;
}

// Rewinds to the first item only when moving backwards. m_currentIndex rises only after each
// successful step, so after a failure it still names the item the archive layer stands on.
bool CZipArchiveReader::GoTo(int index)
{
    if (index < m_currentIndex) {
        if (unzGoToFirstFile(m_reader) != UNZ_OK)
            return false;
        m_currentIndex = 0;
    }
    while (m_currentIndex < index) {
        if (unzGoToNextFile(m_reader) != UNZ_OK)
            return false;
        ++m_currentIndex;
    }
    return true;
}

// Returns ZipErrNotFound with the position restored on a miss; on a hit leaves the archive on the
// found item and fills `item` through GetItem.
ZipResult CZipArchiveReader::FindItem(LPCWSTR name, bool ignoreCase, int* index, ZipItemA* item)
{
    *index = -1;
    if (m_reader == nullptr || name == nullptr)
        return ZipErrArgument;

    // Separators are turned before the conversion: a double-byte character may hold a "\" byte.
    std::wstring wide(name);
    if (wide.size() >= kMaxFindName)
        return ZipErrNotFound;
    for (WCHAR& c : wide) {
        if (c == L'\\')
            c = L'/';
    }
    // Zeroed, so an empty name stays "" and a conversion that fills kZipNameSize - 1 bytes is
    // still terminated.
    char wanted[kZipNameSize] = {};
    if (!wide.empty() &&
        ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, wanted, kZipNameSize - 1, nullptr, nullptr) == 0)
        return ZipErrNotFound;
    // Checked again in bytes: a name short in wide units may need more bytes in the ANSI code
    // page.
    if (strlen(wanted) >= kMaxFindName)
        return ZipErrNotFound;

    // The current position is saved so that an unsuccessful search puts the archive back where it
    // stood.
    unz_file_pos saved = {};
    const bool haveSaved = unzGetFilePos(m_reader, &saved) == UNZ_OK;
    const int savedIndex = m_currentIndex;

    int found = -1;
    int position = 0;
    // position rises together with each step, so it is the index of the item just read.
    for (int err = unzGoToFirstFile(m_reader); err == UNZ_OK; err = unzGoToNextFile(m_reader), ++position) {
        // One byte larger than the length handed over and zeroed, so the stored name is always
        // terminated.
        char stored[kZipNameSize + 1] = {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(m_reader, &info, stored, kZipNameSize, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (NamesEqual(stored, wanted, ignoreCase)) {
            found = position;
            break;
        }
    }
    // When the saved position cannot be restored, the archive is rewound so that m_currentIndex,
    // set to 0, matches it.
    if (found < 0) {
        m_currentIndex = 0;
        if (haveSaved && unzGoToFilePos(m_reader, &saved) == UNZ_OK)
            m_currentIndex = savedIndex;
        else
            unzGoToFirstFile(m_reader);
        return ZipErrNotFound;
    }
    m_currentIndex = found;

    CloseOpenItem();
    *index = found;
    return item != nullptr ? GetItem(found, item) : ZipOk;
}

ZipResult CZipArchiveReader::GetItem(int index, ZipItemA* item)
{
    if (m_reader == nullptr)
        return ZipErrArgument;
    const int count = ItemCount();
    // Index -1 asks for the archive summary, whose index field carries the item count.
    if (index < -1 || index >= count)
        return ZipErrArgument;
    CloseOpenItem();

    // A cache hit does not move the archive layer, so callers that decode next must call GoTo
    // themselves.
    if (index != -1 && index == m_cachedIndex) {
        *item = m_cachedItem;
        return ZipOk;
    }
    if (index == -1) {
        *item = ZipItemA();
        item->index = count;
        return ZipOk;
    }

    if (!GoTo(index))
        return ZipErrArgument;
    unz_file_info info;
    ZipItemA result = {};
    result.index = index;
    // The archive layer leaves a name that fills its buffer unterminated: it gets one unit
    // less than the zeroed buffer, so a stored name of 260 bytes or more is cut and ended.
    char name[kZipNameSize] = {};
    if (unzGetCurrentFileInfo(m_reader, &info, name, kZipNameSize - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipErrCorrupt;
    // The whole zeroed buffer is copied, so the record's name always ends in a terminator.
    memcpy(result.name, name, sizeof(name));

    // Opening the item raw checks its local header against the directory.
    int method = 0, level = 0;
    // Raw mode reads the local header without decoding data; the local extra field is only
    // available while the item is open.
    if (unzOpenCurrentFile2(m_reader, &method, &level, 1) != UNZ_OK)
        return ZipErrCorrupt;
    std::vector<BYTE> extra;
    int extraSize = unzGetLocalExtrafield(m_reader, nullptr, 0);
    if (extraSize > 0) {
        extra.resize(static_cast<size_t>(extraSize));
        if (unzGetLocalExtrafield(m_reader, extra.data(), static_cast<unsigned>(extraSize)) != extraSize) {
            unzCloseCurrentFile(m_reader);
            return ZipErrRead;
        }
    } else if (extraSize < 0) {
        unzCloseCurrentFile(m_reader);
        return ZipErrRead;
    }
    unzCloseCurrentFile(m_reader);

    result.attributes = AttributesFromExternal(info.external_fa);
    FILETIME dosTime = {};
    ::DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &dosTime);
    result.accessTime = result.creationTime = result.writeTime = dosTime;
    // Times found in a "UT" block replace the DOS time one by one; the others keep it.
    ApplyUnixTimes(extra, &result);
    result.compressedSize = static_cast<LONG>(info.compressed_size);
    result.uncompressedSize = static_cast<LONG>(info.uncompressed_size);

    // Only a fully read record is cached; every failure above returns before this.
    m_cachedItem = result;
    m_cachedIndex = index;
    *item = result;
    return ZipOk;
}

ZipResult CZipArchiveReader::ExtractItem(int index, void* target, DWORD length, DWORD kind)
{
    if (m_reader == nullptr)
        return ZipErrArgument;
    // Handle and path targets write whole items; memory returns data over repeated calls.
    if (kind == ZipSourceHandle || kind == ZipSourcePath)
        return ExtractToFile(index, target, kind);
    if (kind == ZipSourceMemory)
        return ExtractToMemory(index, target, length);
    return ZipErrArgument;
}

ZipResult CZipArchiveReader::StartItem(int index, ZipItemA& item)
{
    CloseOpenItem();
    // Rejects -1 as well, which GetItem would accept as the summary.
    if (index < 0 || index >= ItemCount())
        return ZipErrArgument;
    return GetItem(index, &item);
}

ZipResult CZipArchiveReader::ExtractToFile(int index, void* target, DWORD kind)
{
    ZipItemA item;
    const ZipResult result = StartItem(index, item);
    if (result != ZipOk)
        return result;
    // GetItem may have answered from its cache without moving the archive layer.
    if (!GoTo(index))
        return ZipErrArgument;

    if (item.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A folder item for a handle target writes nothing; for a path target its stored path is
        // made below the base folder.
        if (kind == ZipSourcePath) {
            // Whole: cut to the record, it would name another folder.
            std::wstring folder = CurrentItemName(m_reader);
            while (!folder.empty() && IsSeparator(folder.back()))
                folder.pop_back();
            if (!IsContainedPath(folder))
                return ZipErrOpenFile;
            MakeFolderChain(m_baseFolder, folder);
        }
        return ZipOk;
    }
    // Refused before a target file is made, so nothing is written.
    if (!CurrentItemDecodable(m_reader))
        return ZipErrWrite;

    // Written at the handle's current position; no temporary file is used.
    if (kind == ZipSourceHandle)
        return WriteItem(index, item, static_cast<HANDLE>(target)) ? ZipOk : ZipErrWrite;

    // A null target becomes an empty path, which ExtractToNewFile refuses for having no separator.
    const std::wstring path = target != nullptr ? static_cast<LPCWSTR>(target) : L"";
    const size_t last = path.find_last_of(L"\\/");
    // last >= 1 skips a path whose only separator leads it; the target itself is still written
    // where it names.
    if (last != std::wstring::npos && last >= 1) {
        const std::wstring folder = path.substr(0, last);
        if (IsContainedPath(folder))
            MakeFolderChain(m_baseFolder, folder);
    }
    return ExtractToNewFile(index, item, path);
}

// The item goes to a new file beside the target and replaces it only once it checked out, so a
// damaged item leaves neither unchecked bytes nor a cut target.
ZipResult CZipArchiveReader::ExtractToNewFile(int index, const ZipItemA& item, const std::wstring& path)
{
    const std::wstring full = win32::ExtendedLengthPath(path);
    const size_t name = full.find_last_of(L'\\');
    // An empty extended-length form or a path ending in a separator leaves no file name to write.
    if (name == std::wstring::npos || name + 1 == full.size())
        return ZipErrOpenFile;
    std::wstring temp;
    // The temporary file sits in the target's folder, so the move below is a rename within one
    // volume.
    win32::UniqueHandle file = win32::CreateUniqueFile(full.substr(0, name), L"qx", &temp);
    if (!file)
        return ZipErrOpenFile;
    ZipResult result = WriteItem(index, item, file.Get()) ? ZipOk : ZipErrWrite;
    file.Reset();  // closed before it is moved or deleted
    // Attributes are set after the move, so a read-only attribute never blocks writing the new
    // file.
    if (result == ZipOk && ::MoveFileExW(temp.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::SetFileAttributesW(full.c_str(), item.attributes);
        return ZipOk;
    }
    ::DeleteFileW(temp.c_str());
    // A failed move after a good write reports ZipErrOpenFile; a failed write keeps its own
    // result.
    return result == ZipOk ? ZipErrOpenFile : result;
}

// Decodes the item the archive layer stands on into `file` at its position; true once the whole
// item checked out.
bool CZipArchiveReader::WriteItem(int index, const ZipItemA& item, HANDLE file)
{
    bool failed = unzOpenCurrentFile(m_reader) != UNZ_OK;
    DWORD written = 0;
    if (!failed) {
        // Marks the item open only while it is decoded here; it is cleared before returning.
        m_openIndex = index;
        BYTE buffer[kChunkSize];
        for (;;) {
            // 0 ends the data and a negative count is a decode error.
            int count = unzReadCurrentFile(m_reader, buffer, kChunkSize);
            if (count == 0)
                break;
            DWORD done = 0;
            if (count < 0 || !::WriteFile(file, buffer, static_cast<DWORD>(count), &done, nullptr) ||
                done != static_cast<DWORD>(count)) {
                failed = true;
                break;
            }
            written += done;
        }
        // A short item or a wrong checksum is as much a failure as a failed write.
        if (!failed && written != static_cast<DWORD>(item.uncompressedSize))
            failed = true;
        // Closing is where the archive layer reports a checksum mismatch, so it is checked even
        // after good writes.
        if (unzCloseCurrentFile(m_reader) != UNZ_OK)
            failed = true;
        m_openIndex = -1;
    }

    // Times are set only on disk files; a handle to a pipe or device gets none.
    if (!failed && ::GetFileType(file) == FILE_TYPE_DISK)
        ::SetFileTime(file, &item.creationTime, &item.accessTime, &item.writeTime);
    return !failed;
}

// The caller calls again with the same index until the result is not ZipPartial. With 10 declared
// bytes and length 4, calls return 4, 4 and 2 bytes each with ZipPartial, and the fourth call
// returns ZipOk with no data.
ZipResult CZipArchiveReader::ExtractToMemory(int index, void* target, DWORD length)
{
    // A different index, or no open item, starts the item over; GetItem and StartItem close any
    // earlier one.
    if (index != m_openIndex || m_openIndex == -1) {
        ZipItemA item;
        const ZipResult result = StartItem(index, item);
        if (result != ZipOk)
            return result;
        if (!GoTo(index) || !CurrentItemDecodable(m_reader) || unzOpenCurrentFile(m_reader) != UNZ_OK)
            return ZipErrInflate;
        m_openIndex = index;
        m_delivered = 0;
        // Truncated to DWORD, the same way WriteItem compares its size.
        m_declared = static_cast<DWORD>(item.uncompressedSize);
        m_openItemComplete = false;
    }

    // The item was handed out whole and checked by the previous call.
    if (m_openItemComplete) {
        CloseOpenItem();
        return ZipOk;
    }

    // A call with no buffer or zero length reads nothing and counts as the data having ended.
    const int count = length > 0 && target != nullptr
                          ? unzReadCurrentFile(m_reader, target, length)
                          : 0;
    if (count < 0) {
        CloseOpenItem();
        return ZipErrInflate;
    }
    m_delivered += static_cast<DWORD>(count);

    // Partial data counts only while the item can still go on; once the declared size has
    // arrived, or the data ended, the whole item must match its size and checksum.
    const DWORD wanted = m_declared - (m_delivered - static_cast<DWORD>(count));
    // In the trace above the third call asks for min(4, 10 - 8) = 2 and gets 2, so delivered
    // reaches 10 and the item ends.
    const bool ended = count == 0 || static_cast<DWORD>(count) < (length < wanted ? length : wanted) ||
                       m_delivered >= m_declared;
    if (!ended)
        return ZipPartial;

    char probe;
    // A one-byte read that returns 0 shows no data beyond the declared size; the close then checks
    // the checksum.
    const bool complete = m_delivered == m_declared &&
                          unzReadCurrentFile(m_reader, &probe, 1) == 0 &&
                          unzCloseCurrentFile(m_reader) == UNZ_OK;
    if (!complete) {
        CloseOpenItem();
        return ZipErrInflate;
    }
    // An item of 0 declared bytes ends on its first call here, with ZipOk directly.
    if (count == 0) {
        m_openIndex = -1;
        m_openItemComplete = false;
        return ZipOk;
    }
    // The item stays "open" so that the next call for it answers that no more data follows.
    m_openItemComplete = true;
    return ZipPartial;
}

// Also clears the cache and item markers, so the reader can Open another archive afterwards.
ZipResult CZipArchiveReader::Close()
{
    if (m_reader != nullptr) {
        CloseOpenItem();
        unzClose(m_reader);
    }
    m_reader = nullptr;
    m_openIndex = -1;
    m_openItemComplete = false;
    m_cachedIndex = -1;
    return ZipOk;
}

namespace {

// Only a handle made by ZipArchiveOpen carries kHandleKind.
ZipResult CheckHandle(HZIPARCHIVE zip)
{
    if (zip == nullptr)
        return ZipErrArgument;
    if (zip->kind != kHandleKind)
        return ZipErrHandleKind;
    return ZipOk;
}

// Every API result passes through here so ZipArchiveGetLastResult can report it.
ZipResult Remember(ZipResult result)
{
    g_lastResult = result;
    return result;
}

} // namespace

// Returns null on failure; the reason is then available from ZipArchiveGetLastResult.
HZIPARCHIVE ZipArchiveOpen(const void* source, DWORD length, DWORD kind)
{
    CZipArchiveReader* reader = new CZipArchiveReader();
    if (Remember(reader->Open(source, length, kind)) != ZipOk) {
        delete reader;
        return nullptr;
    }
    return new ZipArchiveHandle{kHandleKind, reader};
}

ZipResult ZipArchiveFindItem(HZIPARCHIVE zip, LPCWSTR name, bool ignoreCase, int* index, ZipArchiveItem* item)
{
    ZipResult result = CheckHandle(zip);
    if (result != ZipOk)
        return Remember(result);
    int found = -1;
    ZipItemA narrow;
    result = zip->reader->FindItem(name, ignoreCase, &found, &narrow);
    // Written even on failure, as -1.
    if (index != nullptr)
        *index = found;
    if (result == ZipOk && item != nullptr) {
        item->index = narrow.index;
        ::MultiByteToWideChar(CP_ACP, 0, narrow.name, -1, item->name, kZipNameSize);
        item->name[kZipNameSize - 1] = L'\0';
        item->attributes = narrow.attributes;
        item->accessTime = narrow.accessTime;
        item->creationTime = narrow.creationTime;
        item->writeTime = narrow.writeTime;
        item->compressedSize = narrow.compressedSize;
        item->uncompressedSize = narrow.uncompressedSize;
    }
    return Remember(result);
}

ZipResult ZipArchiveExtract(HZIPARCHIVE zip, int index, void* target, DWORD length, DWORD kind)
{
    ZipResult result = CheckHandle(zip);
    if (result != ZipOk)
        return Remember(result);
    return Remember(zip->reader->ExtractItem(index, target, length, kind));
}

ZipResult ZipArchiveClose(HZIPARCHIVE zip)
{
    ZipResult result = CheckHandle(zip);
    if (result != ZipOk)
        return Remember(result);
    // The reader and the handle are freed here; the handle must not be passed again.
    result = zip->reader->Close();
    delete zip->reader;
    delete zip;
    return Remember(result);
}

// Reports the result of the most recent call on any handle.
ZipResult ZipArchiveGetLastResult()
{
    return g_lastResult;
}

} // namespace QxUI
