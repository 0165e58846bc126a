// What the fuzz targets share.
#pragma once

// Ends the run with a finding when the code under test breaks a promise.
void Check(bool condition);

// Starts the toolkit's base library, once per process (its conversions need it).
void StartToolkit();
