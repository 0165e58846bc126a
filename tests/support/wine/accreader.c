/* Reads the program's windows as a screen reader does, through Microsoft
 * Active Accessibility from a process of its own, for the end-to-end rig
 * under Wine. Each answer is one line of JSON on standard output.
 *
 *   accreader splash PROGRAM.exe
 *       The splash of the running PROGRAM.exe (its visible top-level window
 *       that has a visible child, other than a box): AccessibleObjectFromWindow
 *       on that child's client area, as a screen reader asks about the window
 *       that has the focus.
 *       -> {"window":"0x..","focused":true|false,"name":"..","role":N,"value":"..",
 *           "hresults":{"window":N,"name":N,"role":N,"value":N}}
 *          (a member is null where its call failed), or {"error":".."}
 *   accreader splashes PROGRAM.exe
 *       As splash, once for every line read on standard input, until it
 *       closes: a screen reader started early, reading when asked.
 *       -> {"ready":true}, then one answer as splash's a line
 *   accreader box
 *       The box captioned "Message": every visible child window's client area
 *       through AccessibleObjectFromWindow, with its class from the window API.
 *       -> {"box":"0x..","children":[{"class":"..","role":N,"name":".."},..]} or {"error":".."}
 *   accreader watch PROGRAM.exe
 *       Until its standard input closes: every EVENT_OBJECT_VALUECHANGE that a
 *       window of PROGRAM.exe raises, and what AccessibleObjectFromEvent then
 *       reads, as a screen reader announces a new value.
 *       -> {"ready":true} once the hook is set, then one
 *          {"event":"valuechange","window":"0x..","object":N,"name":"..","role":N,"value":".."}
 *          a line for each event
 *
 * The program answers from its one thread, between the slices of its waits:
 * every cross-process call here may take a moment.
 */
#define WIN32_LEAN_AND_MEAN
#define COBJMACROS
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "json_text.h"

#define CAPTION L"Message"
#define FIND_WAIT_MS 5000

static void answer_error(const char* what) {
    printf("{\"error\":\"%s\"}\n", what);
    fflush(stdout);
}

/* What a screen reader reads of one accessible object. */
struct reading {
    HRESULT name_hr, role_hr, value_hr;
    BSTR name, value;
    long role;
};

static void read_object(IAccessible* acc, VARIANT child, struct reading* out) {
    VARIANT role;
    memset(out, 0, sizeof *out);
    VariantInit(&role);
    out->name_hr = IAccessible_get_accName(acc, child, &out->name);
    out->role_hr = IAccessible_get_accRole(acc, child, &role);
    if (SUCCEEDED(out->role_hr) && role.vt == VT_I4) out->role = role.lVal;
    else if (SUCCEEDED(out->role_hr)) out->role_hr = E_UNEXPECTED;
    VariantClear(&role);
    out->value_hr = IAccessible_get_accValue(acc, child, &out->value);
}

static void put_reading(const struct reading* r) {
    fputs("\"name\":", stdout);
    put_json_string(r->name_hr == S_OK ? r->name : NULL);
    fputs(",\"role\":", stdout);
    if (SUCCEEDED(r->role_hr)) printf("%ld", r->role);
    else fputs("null", stdout);
    fputs(",\"value\":", stdout);
    put_json_string(r->value_hr == S_OK ? r->value : NULL);
}

static void free_reading(struct reading* r) {
    SysFreeString(r->name);
    SysFreeString(r->value);
}

static int image_is(DWORD pid, const wchar_t* exe_name) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return 0;
    BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!ok) return 0;
    const wchar_t* base = wcsrchr(path, L'\\');
    base = base ? base + 1 : path;
    return _wcsicmp(base, exe_name) == 0;
}

static int window_of(HWND hwnd, const wchar_t* exe_name) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid && image_is(pid, exe_name);
}

struct search {
    const wchar_t* exe_name;
    HWND top, child;
};

static BOOL CALLBACK match_splash(HWND hwnd, LPARAM param) {
    struct search* s = (struct search*)param;
    wchar_t caption[64];
    if (!IsWindowVisible(hwnd) || !window_of(hwnd, s->exe_name)) return TRUE;
    if (GetWindowTextW(hwnd, caption, 64) > 0 && wcscmp(caption, CAPTION) == 0) return TRUE;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
            s->top = hwnd;
            s->child = child;
            return FALSE;
        }
    }
    return TRUE;
}

static void do_splash(const wchar_t* exe_name) {
    struct search s = {exe_name, NULL, NULL};
    DWORD start = GetTickCount();
    while (EnumWindows(match_splash, (LPARAM)&s), !s.child) {
        if (GetTickCount() - start >= FIND_WAIT_MS) {
            answer_error("no splash window of the program");
            return;
        }
        Sleep(50);
    }
    GUITHREADINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    int focused = GetGUIThreadInfo(GetWindowThreadProcessId(s.top, NULL), &info) && info.hwndFocus == s.child;

    IAccessible* acc = NULL;
    HRESULT window_hr = AccessibleObjectFromWindow(s.child, (DWORD)OBJID_CLIENT, &IID_IAccessible, (void**)&acc);
    struct reading r;
    memset(&r, 0, sizeof r);
    r.name_hr = r.role_hr = r.value_hr = E_FAIL;
    if (SUCCEEDED(window_hr) && acc) {
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        read_object(acc, self, &r);
        IAccessible_Release(acc);
    }
    printf("{\"window\":\"0x%llx\",\"focused\":%s,", (unsigned long long)(ULONG_PTR)s.child,
           focused ? "true" : "false");
    put_reading(&r);
    printf(",\"hresults\":{\"window\":%ld,\"name\":%ld,\"role\":%ld,\"value\":%ld}}\n", (long)window_hr,
           (long)r.name_hr, (long)r.role_hr, (long)r.value_hr);
    fflush(stdout);
    free_reading(&r);
}

static BOOL CALLBACK match_box(HWND hwnd, LPARAM param) {
    wchar_t caption[64];
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (GetWindowTextW(hwnd, caption, 64) <= 0 || wcscmp(caption, CAPTION) != 0) return TRUE;
    *(HWND*)param = hwnd;
    return FALSE;
}

static BOOL CALLBACK put_box_child(HWND child, LPARAM param) {
    int* count = (int*)param;
    wchar_t cls[64];
    if (!IsWindowVisible(child) || !GetClassNameW(child, cls, 64)) return TRUE;
    IAccessible* acc = NULL;
    struct reading r;
    memset(&r, 0, sizeof r);
    r.name_hr = r.role_hr = r.value_hr = E_FAIL;
    if (SUCCEEDED(AccessibleObjectFromWindow(child, (DWORD)OBJID_CLIENT, &IID_IAccessible, (void**)&acc)) && acc) {
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        read_object(acc, self, &r);
        IAccessible_Release(acc);
    }
    fputs(*count ? ",{\"class\":" : "{\"class\":", stdout);
    put_json_string(cls);
    putchar(',');
    put_reading(&r);
    putchar('}');
    free_reading(&r);
    ++*count;
    return TRUE;
}

static void do_box(void) {
    HWND box = NULL;
    EnumWindows(match_box, (LPARAM)&box);
    if (!box) {
        answer_error("no box");
        return;
    }
    int count = 0;
    printf("{\"box\":\"0x%llx\",\"children\":[", (unsigned long long)(ULONG_PTR)box);
    EnumChildWindows(box, put_box_child, (LPARAM)&count);
    fputs("]}\n", stdout);
    fflush(stdout);
}

/* The watch: events are queued by the hook and read in the loop, so that no
 * cross-process call runs inside the hook's callback. */
#define MAX_EVENTS 64
static struct {
    HWND hwnd;
    LONG object, child;
} g_events[MAX_EVENTS];
static int g_event_count;
static const wchar_t* g_watched;

static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                              DWORD time) {
    (void)hook;
    (void)event;
    (void)thread;
    (void)time;
    if (!hwnd || g_event_count == MAX_EVENTS || !window_of(hwnd, g_watched)) return;
    g_events[g_event_count].hwnd = hwnd;
    g_events[g_event_count].object = object;
    g_events[g_event_count].child = child;
    ++g_event_count;
}

static DWORD WINAPI wait_for_stdin_end(LPVOID main_thread) {
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
    }
    PostThreadMessageW((DWORD)(ULONG_PTR)main_thread, WM_QUIT, 0, 0);
    return 0;
}

static void report_events(void) {
    for (int i = 0; i < g_event_count; ++i) {
        IAccessible* acc = NULL;
        VARIANT child;
        VariantInit(&child);
        struct reading r;
        memset(&r, 0, sizeof r);
        r.name_hr = r.role_hr = r.value_hr = E_FAIL;
        if (SUCCEEDED(AccessibleObjectFromEvent(g_events[i].hwnd, (DWORD)g_events[i].object, (DWORD)g_events[i].child,
                                                &acc, &child)) && acc) {
            read_object(acc, child, &r);
            IAccessible_Release(acc);
        }
        printf("{\"event\":\"valuechange\",\"window\":\"0x%llx\",\"object\":%ld,",
               (unsigned long long)(ULONG_PTR)g_events[i].hwnd, (long)g_events[i].object);
        put_reading(&r);
        fputs("}\n", stdout);
        fflush(stdout);
        free_reading(&r);
    }
    g_event_count = 0;
}

static void do_watch(const wchar_t* exe_name) {
    g_watched = exe_name;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, NULL, on_event, 0, 0,
                                         WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        answer_error("SetWinEventHook failed");
        return;
    }
    MSG msg;
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE); /* this thread's queue exists before the quit can come */
    HANDLE reader = CreateThread(NULL, 0, wait_for_stdin_end, (LPVOID)(ULONG_PTR)GetCurrentThreadId(), 0, NULL);
    puts("{\"ready\":true}");
    fflush(stdout);
    for (;;) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) goto done;
            DispatchMessageW(&msg);
        }
        report_events();
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
done:
    report_events();
    UnhookWinEvent(hook);
    if (reader) CloseHandle(reader);
}

int wmain(int argc, wchar_t** argv) {
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    if (FAILED(CoInitialize(NULL))) {
        answer_error("CoInitialize failed");
        return 1;
    }
    if (argc == 3 && wcscmp(argv[1], L"splash") == 0) do_splash(argv[2]);
    else if (argc == 3 && wcscmp(argv[1], L"splashes") == 0) {
        char line[256];
        puts("{\"ready\":true}");
        fflush(stdout);
        while (fgets(line, sizeof line, stdin)) do_splash(argv[2]);
    } else if (argc == 2 && wcscmp(argv[1], L"box") == 0) do_box();
    else if (argc == 3 && wcscmp(argv[1], L"watch") == 0) do_watch(argv[2]);
    else {
        answer_error("usage: accreader splash PROGRAM.exe | splashes PROGRAM.exe | box | watch PROGRAM.exe");
        return 2;
    }
    CoUninitialize();
    return 0;
}
