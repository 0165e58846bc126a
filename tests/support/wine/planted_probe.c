/* A library that does nothing: planted under a system library's name beside
 * the test program, it shows whether a load by that name finds it there. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)self, (void)reason, (void)reserved;
    return TRUE;
}
