// Built on its own (CMakeLists.txt), so that naming another host compiles this
// file alone.
#include "utilities/net/servicehost.h"

#ifndef TESSALOOM_SERVICE_HOST
#error "TESSALOOM_SERVICE_HOST must name the maker's web-service host"
#endif

const std::string& ServiceHost() {
    static const std::string host = TESSALOOM_SERVICE_HOST;
    return host;
}
