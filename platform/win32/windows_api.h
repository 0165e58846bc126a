// The Windows headers, for the Win32 backend only. The platform headers declare
// functions whose names the Windows headers turn into macros (DeleteFile becomes
// DeleteFileW, and so on); those macros are removed here so that each backend
// file defines the names the rest of the program calls.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#undef DeleteFile
#undef GetDriveType
#undef RegOpenKeyEx
#undef RegCreateKeyEx
#undef GetFileVersionInfoSize
#undef GetFileVersionInfo
#undef VerQueryValue
