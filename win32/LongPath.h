#pragma once
// Paths of any length. Windows takes a path of MAX_PATH characters or more only in its
// extended-length form ("\\?\" before a full path), which no call normalises any more: every
// path we open, create or move goes through ExtendedLengthPath, and no name is ever built into
// a buffer of fixed size.
#include <windows.h>

#include <string>

#include "Win32Handle.h"

namespace win32 {

// The full path of `path` (relative ones against the current directory), "." and ".." parts
// resolved and "/" turned into "\"; "" when there is none.
std::wstring FullPath(const std::wstring& path);

// `path` as "\\?\" + its full path, or "\\?\UNC\server\share\..." for a network path. A path
// already in that form keeps it, with "/" turned into "\" and its "." and ".." parts resolved;
// a device path ("\\.\...") stays as it is; "" when there is no full path, or when it is longer
// than the 32,766 characters Windows takes.
std::wstring ExtendedLengthPath(const std::wstring& path);

// `path` without its extended-length prefix: "\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as
// "\\server\..."; any other path as it is.
std::wstring OrdinaryPath(const std::wstring& path);

// The file of `module` (null: the program's own); "" when it cannot be read.
std::wstring ModuleFileName(HMODULE module);

// The current directory; "" when it cannot be read.
std::wstring CurrentDirectory();

// Creates the folder `path` and every missing folder above it; true when it is a folder now.
bool CreateFolders(const std::wstring& path);

// A new empty file "<prefix><hex>.tmp" of a name no other file in `folder` has, opened for
// writing only by us. `path` receives its extended-length path. None when it cannot be made.
UniqueHandle CreateUniqueFile(const std::wstring& folder, const wchar_t* prefix, std::wstring* path);

} // namespace win32
