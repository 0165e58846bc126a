/* A library planted beside the program, as an earlier download could leave
 * one in a Downloads folder: the rig copies it under the name of every library
 * Windows would look for there. Loaded into a process, it leaves a mark beside
 * itself, "<its file name>.<the process's file name>.loaded", with a line
 * "start" when the loader brought it in while starting the process (an import
 * of the program or of a library it imports), or "call <module>" when a call
 * brought it in later, <module> being the first module on the stack that is
 * not the loader itself (ntdll, kernelbase, kernel32). Then it stands in
 * for the real library of its name in System32 (planted_exports.c, made by
 * make_planted.py, forwards every call there), so that whoever loaded it
 * goes on working and a run can show how it would end. */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <stddef.h>
#include <string.h>
#include <wchar.h>

extern const char* const kPlantedNames[];
extern const size_t kPlantedCount;
extern void* kPlantedTargets[];

static const wchar_t* BaseName(const wchar_t* path) {
    const wchar_t* slash = wcsrchr(path, L'\\');
    return slash ? slash + 1 : path;
}

static int IsLoader(const wchar_t* name) {
    return !_wcsicmp(name, L"ntdll.dll") || !_wcsicmp(name, L"kernelbase.dll") || !_wcsicmp(name, L"kernel32.dll");
}

static void Requester(HINSTANCE self, wchar_t* out, size_t size) {
    void* frames[62];
    const USHORT count = RtlCaptureStackBackTrace(0, 62, frames, NULL);
    for (USHORT i = 0; i < count; ++i) {
        HMODULE module = NULL;
        wchar_t path[MAX_PATH];
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                (LPCWSTR)frames[i], &module) ||
            module == self || !GetModuleFileNameW(module, path, MAX_PATH) || IsLoader(BaseName(path)))
            continue;
        wcsncpy(out, BaseName(path), size - 1);
        out[size - 1] = L'\0';
        return;
    }
    wcsncpy(out, L"nobody", size - 1);
    out[size - 1] = L'\0';
}

static void LeaveMark(HINSTANCE self, BOOL atStart) {
    wchar_t library[MAX_PATH], process[MAX_PATH], mark[3 * MAX_PATH], requester[MAX_PATH + 8];
    if (!GetModuleFileNameW(self, library, MAX_PATH) || !GetModuleFileNameW(NULL, process, MAX_PATH)) return;
    if (_snwprintf(mark, 3 * MAX_PATH, L"%ls.%ls.loaded", library, BaseName(process)) < 0) return;
    mark[3 * MAX_PATH - 1] = L'\0';
    /* While the process starts, the stack holds no caller worth naming. */
    if (atStart) {
        wcscpy(requester, L"start");
    } else {
        wcscpy(requester, L"call ");
        Requester(self, requester + 5, MAX_PATH);
    }
    char text[3 * MAX_PATH];
    const int length = WideCharToMultiByte(CP_UTF8, 0, requester, -1, text, sizeof text - 1, NULL, NULL);
    if (length <= 0) return;
    text[length - 1] = '\n';
    HANDLE file = CreateFileW(mark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)length, &written, NULL);
    CloseHandle(file);
}

/* The real library of this one's name, from System32, and every export of it. */
static void StandIn(HINSTANCE self) {
    wchar_t own[MAX_PATH], system[MAX_PATH], real[2 * MAX_PATH];
    const UINT folder = GetSystemDirectoryW(system, MAX_PATH);
    if (!GetModuleFileNameW(self, own, MAX_PATH) || folder == 0 || folder >= MAX_PATH) return;
    if (_snwprintf(real, 2 * MAX_PATH, L"%ls\\%ls", system, BaseName(own)) < 0) return;
    real[2 * MAX_PATH - 1] = L'\0';
    HMODULE module = LoadLibraryExW(real, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == NULL) return;
    for (size_t i = 0; i < kPlantedCount; ++i) kPlantedTargets[i] = (void*)GetProcAddress(module, kPlantedNames[i]);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        /* The loader passes a context when it attaches libraries while
         * starting the process, and none when a call loads one. */
        LeaveMark(self, reserved != NULL);
        StandIn(self);
    }
    return TRUE;
}
