#include "utilities/mfc/stdstring.h"

#include <wx/debug.h>

#if wxDEBUG_LEVEL
bool StringAssertionsEnabled() { return wxTheAssertHandler != nullptr; }

void ReportStringAssertion(const char* file, int line, const char* function, const char* condition) {
    wxOnAssert(file, line, function, condition, static_cast<const char*>(nullptr));
}
#else
// A toolkit built without its debug support has no assertion mechanism: the
// checks report nothing, as they do where the handler is removed.
bool StringAssertionsEnabled() { return false; }

void ReportStringAssertion(const char*, int, const char*, const char*) {}
#endif
