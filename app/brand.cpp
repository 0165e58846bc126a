#include "app/app.h"

// Records the reseller's brand (being built).
void CTessaLoomApp::RegisterBrand() {}
