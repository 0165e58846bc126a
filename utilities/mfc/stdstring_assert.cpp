#include "utilities/mfc/stdstring.h"

#include <wx/debug.h>

bool StringAssertionsEnabled() { return wxTheAssertHandler != nullptr; }

void ReportStringAssertion(const char* file, int line, const char* function, const char* condition) {
    wxOnAssert(file, line, function, condition, static_cast<const char*>(nullptr));
}
