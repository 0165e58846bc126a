// The string class's checks in the Windows test build, which has no toolkit.
// The program removes the toolkit's assertion handler at start-up, so its checks
// report nothing and execution goes on; this build behaves the same way.
#include "utilities/mfc/stdstring.h"

bool StringAssertionsEnabled() { return false; }

void ReportStringAssertion(const char*, int, const char*, const char*) {}
