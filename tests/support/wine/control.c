/* The control of the planted-library case: a program that imports version.dll
 * plainly, as the loader resolves imports for any program that does not
 * restrict its library search. Started from the folder where the rig planted
 * its libraries, it must load the planted one: that mark shows the case can
 * see a planted library being loaded at all. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    (void)instance, (void)previous, (void)commandLine, (void)show;
    DWORD handle = 0;
    return (int)GetFileVersionInfoSizeW(L"C:\\windows\\system32\\kernel32.dll", &handle) == 0 ? 0 : 1;
}
