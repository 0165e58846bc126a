// The maker's web-service host, named when the program is built
// (TESSALOOM_SERVICE_HOST) and checked then to be a host name alone. CZQWS
// talks to it unless told another host.
#pragma once

#include <string>

const std::string& ServiceHost();
