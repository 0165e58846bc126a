// The application library refers to the application object; no fuzz target
// runs one, and none of the code they reach asks for it.
#include "app/app.h"

CTessaLoomApp& wxGetApp() { return *static_cast<CTessaLoomApp*>(wxApp::GetInstance()); }
