// Stand-ins for the toolkit's file tests, for the Windows test build. Both ask the
// system for the attributes of the path, as the toolkit's Windows port does.
#pragma once

#include <wx/string.h>

// An existing file that is not a directory.
bool wxFileExists(const wxString& path);
// An existing directory; separators at the end of the path are ignored.
bool wxDirExists(const wxString& path);
