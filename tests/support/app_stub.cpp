// The application object's accessor for programs that link the application's
// code without wxIMPLEMENT_APP (the unit tests, the fuzz targets, the dialog
// check): whatever application object runs, if any.
#include "app/app.h"

CTessaLoomApp& wxGetApp() { return *static_cast<CTessaLoomApp*>(wxApp::GetInstance()); }
