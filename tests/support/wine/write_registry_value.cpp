// Writes one string value under the current user's key through CRegistry and
// exits: the process whose write the registry file must show once the server
// has stopped.
//   write_registry_value <sub-key> <name> <value>
#include <cstdio>

#include "utilities/registry.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_registry_value <sub-key> <name> <value>\n");
        return 2;
    }
    CRegistry registry(nullptr);
    if (!OpenOrCreateKey(registry, platform::kHKeyCurrentUser, argv[1])) return 1;
    return registry.SetStringValue(argv[2], argv[3]) ? 0 : 1;
}
