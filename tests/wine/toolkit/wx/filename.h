// Stand-in for the toolkit's temporary-folder query, for the Windows test build.
#pragma once

#include <wx/string.h>

class wxFileName {
public:
    // The folder the system reports (GetTempPathW), as the toolkit's Windows port gives it.
    static wxString GetTempDir();
};
