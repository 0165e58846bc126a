/* Plays the user at the program's message boxes under Wine, for the end-to-end
 * rig: finds the top-level window captioned "Message", reads its texts and
 * buttons through the window API and presses OK. It runs once per case inside
 * the case's prefix (starting a Windows process costs Wine half a second) and
 * takes one command a line on standard input; each answer is one line of JSON
 * on standard output, so that the rig can photograph the screen between
 * finding a box and pressing it, and stamp both with its own clock.
 *
 *   ready                         (once, when it is listening)
 *   find MS     -> {"box":"0x..","class":"..","texts":[..],"buttons":[..]}
 *                  or {"box":null} after MS milliseconds without one
 *   press HWND  -> {"pressed":"0x..","by":"BM_CLICK"|"IDOK","gone":true|false}
 *                  (waits up to 3 s for the box to go away)
 *   gone HWND   -> {"gone":true|false}
 *   version     -> {"major":..,"minor":..,"build":..,"sp":..} as RtlGetVersion tells
 *                  (the release the case meant to set, seen from inside Windows)
 *   splash W H  -> {"splash":"0x..","style":..,"exstyle":..} for a visible top-level
 *                  window of another process whose client area is W x H pixels (the
 *                  splash's picture, whatever frame it may have), with its style and
 *                  extended style, or {"splash":null} when there is none
 *   close HWND  -> {"closed":true|false}: WM_CLOSE sent to the window, as another
 *                  program sends it (false: not taken within 10 s)
 *   altf4 HWND  -> {"pressed":true|false}: the window brought to the front and
 *                  Alt+F4 pressed through the system's input
 *   logoff HWND -> {"windows":N,"answers":[..]}: what a log-off sends every top-level
 *                  window of the window's process, the question (WM_QUERYENDSESSION,
 *                  each answer 1 or 0, -1 when none came within 10 s), then
 *                  WM_ENDSESSION saying the session ends
 *   quit
 *
 * A box is a task dialog (common controls 6: its texts are static children)
 * or a classic message box (a static with id 0xFFFF beside the icon); the
 * texts are the non-empty statics in the order the dialog holds them, and
 * the buttons the texts of its visible push buttons, "&" accelerators removed.
 */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "json_text.h"

#define CAPTION L"Message"
#define MAX_ITEMS 32
#define MAX_TEXT 4096
#define PRESS_WAIT_MS 3000

/* Push-button kinds of common controls 6 (commctrl.h, not needed otherwise). */
#ifndef BS_COMMANDLINK
#define BS_COMMANDLINK 0xE
#define BS_DEFCOMMANDLINK 0xF
#endif

struct item {
    wchar_t text[MAX_TEXT];
};

struct box {
    HWND hwnd;
    wchar_t cls[64];
    struct item texts[MAX_ITEMS];
    int ntexts;
    struct item buttons[MAX_ITEMS];
    HWND button_hwnds[MAX_ITEMS];
    int nbuttons;
};

static void put_list(const struct item* items, int count) {
    putchar('[');
    for (int i = 0; i < count; ++i) {
        if (i) putchar(',');
        put_json_string(items[i].text);
    }
    putchar(']');
}

static void answer_error(const char* what) {
    printf("{\"error\":\"%s\"}\n", what);
    fflush(stdout);
}

/* Window text through WM_GETTEXT: GetWindowText reads no text of a window of
 * another process but its caption. */
static void window_text(HWND hwnd, wchar_t* out, int size) {
    DWORD_PTR copied = 0;
    out[0] = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, (WPARAM)size, (LPARAM)out, SMTO_ABORTIFHUNG, 1000, &copied))
        out[0] = 0;
    out[size - 1] = 0;
}

static void strip_accelerators(wchar_t* text) {
    wchar_t* to = text;
    for (const wchar_t* from = text; *from; ++from) {
        if (*from == L'&' && from[1] != L'&') continue;
        if (*from == L'&') ++from;
        *to++ = *from;
    }
    *to = 0;
}

/* Line ends as the Linux box reports them: "\r\n" read as "\n". */
static void normalise_newlines(wchar_t* text) {
    wchar_t* to = text;
    for (const wchar_t* from = text; *from; ++from) {
        if (*from == L'\r' && from[1] == L'\n') continue;
        *to++ = *from;
    }
    *to = 0;
}

static BOOL CALLBACK read_child(HWND child, LPARAM param) {
    struct box* box = (struct box*)param;
    wchar_t cls[64];
    if (!IsWindowVisible(child)) return TRUE;
    if (!GetClassNameW(child, cls, 64)) return TRUE;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Static") == 0) {
        LONG kind = style & SS_TYPEMASK;
        if (kind == SS_ICON || kind == SS_BITMAP || kind == SS_ENHMETAFILE || kind == SS_OWNERDRAW) return TRUE;
        if (box->ntexts == MAX_ITEMS) return TRUE;
        wchar_t* text = box->texts[box->ntexts].text;
        window_text(child, text, MAX_TEXT);
        normalise_newlines(text);
        if (text[0]) box->ntexts++;
    } else if (_wcsicmp(cls, L"Button") == 0) {
        LONG kind = style & BS_TYPEMASK;
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_COMMANDLINK &&
            kind != BS_DEFCOMMANDLINK)
            return TRUE;
        if (box->nbuttons == MAX_ITEMS) return TRUE;
        wchar_t* text = box->buttons[box->nbuttons].text;
        window_text(child, text, MAX_TEXT);
        strip_accelerators(text);
        box->button_hwnds[box->nbuttons++] = child;
    }
    return TRUE;
}

static void read_box(HWND hwnd, struct box* box) {
    memset(box, 0, sizeof *box);
    box->hwnd = hwnd;
    GetClassNameW(hwnd, box->cls, 64);
    EnumChildWindows(hwnd, read_child, (LPARAM)box);
}

static BOOL CALLBACK match_top(HWND hwnd, LPARAM param) {
    wchar_t caption[64];
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (GetWindowTextW(hwnd, caption, 64) <= 0 || wcscmp(caption, CAPTION) != 0) return TRUE;
    *(HWND*)param = hwnd;
    return FALSE;
}

static HWND find_box(void) {
    HWND found = NULL;
    EnumWindows(match_top, (LPARAM)&found);
    return found;
}

static HWND parse_hwnd(const char* text) {
    char* end = NULL;
    unsigned long long value = strtoull(text, &end, 0);
    if (end == text) return NULL;
    return (HWND)(ULONG_PTR)value;
}

static int is_box(HWND hwnd) {
    wchar_t caption[64];
    return IsWindow(hwnd) && IsWindowVisible(hwnd) && GetWindowTextW(hwnd, caption, 64) > 0 &&
           wcscmp(caption, CAPTION) == 0;
}

static void do_find(long wait_ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND hwnd = find_box();
        if (hwnd) {
            struct box box;
            read_box(hwnd, &box);
            printf("{\"box\":\"0x%llx\",\"class\":", (unsigned long long)(ULONG_PTR)hwnd);
            put_json_string(box.cls);
            fputs(",\"texts\":", stdout);
            put_list(box.texts, box.ntexts);
            fputs(",\"buttons\":", stdout);
            put_list(box.buttons, box.nbuttons);
            fputs("}\n", stdout);
            fflush(stdout);
            return;
        }
        if ((long)(GetTickCount() - start) >= wait_ms) break;
        Sleep(20);
    }
    fputs("{\"box\":null}\n", stdout);
    fflush(stdout);
}

static int wait_gone(HWND hwnd, DWORD wait_ms) {
    DWORD start = GetTickCount();
    while (is_box(hwnd)) {
        if (GetTickCount() - start >= wait_ms) return 0;
        Sleep(20);
    }
    return 1;
}

static void do_press(HWND hwnd) {
    if (!is_box(hwnd)) {
        answer_error("no such box");
        return;
    }
    struct box box;
    read_box(hwnd, &box);
    const char* by = "IDOK";
    int clicked = 0;
    for (int i = 0; i < box.nbuttons && !clicked; ++i) {
        if (wcscmp(box.buttons[i].text, L"OK") == 0) {
            /* Posted: a click runs the dialog's own handler, which may not
             * return before the box has been taken down. */
            PostMessageW(box.button_hwnds[i], BM_CLICK, 0, 0);
            by = "BM_CLICK";
            clicked = 1;
        }
    }
    if (!clicked) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    int gone = wait_gone(hwnd, PRESS_WAIT_MS);
    printf("{\"pressed\":\"0x%llx\",\"by\":\"%s\",\"gone\":%s}\n", (unsigned long long)(ULONG_PTR)hwnd, by,
           gone ? "true" : "false");
    fflush(stdout);
}

static void do_version(void) {
    typedef LONG(WINAPI * get_version_fn)(OSVERSIONINFOEXW*);
    get_version_fn get_version =
        (get_version_fn)(void (*)(void))GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOEXW info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!get_version || get_version(&info) != 0) {
        answer_error("RtlGetVersion failed");
        return;
    }
    printf("{\"major\":%lu,\"minor\":%lu,\"build\":%lu,\"sp\":%u}\n", info.dwMajorVersion,
           info.dwMinorVersion, info.dwBuildNumber, info.wServicePackMajor);
    fflush(stdout);
}

struct sized_window {
    LONG width, height;
    HWND found;
};

static BOOL CALLBACK match_size(HWND hwnd, LPARAM param) {
    struct sized_window* wanted = (struct sized_window*)param;
    DWORD pid = 0;
    RECT rect;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || !IsWindowVisible(hwnd) || !GetClientRect(hwnd, &rect)) return TRUE;
    if (rect.right - rect.left != wanted->width || rect.bottom - rect.top != wanted->height) return TRUE;
    wanted->found = hwnd;
    return FALSE;
}

static void do_splash(const char* size) {
    struct sized_window wanted = {0, 0, NULL};
    if (sscanf(size, "%ld %ld", &wanted.width, &wanted.height) != 2) {
        answer_error("splash needs a width and a height");
        return;
    }
    EnumWindows(match_size, (LPARAM)&wanted);
    if (!wanted.found) {
        puts("{\"splash\":null}");
    } else {
        printf("{\"splash\":\"0x%llx\",\"style\":%lu,\"exstyle\":%lu}\n",
               (unsigned long long)(ULONG_PTR)wanted.found, (unsigned long)GetWindowLongW(wanted.found, GWL_STYLE),
               (unsigned long)GetWindowLongW(wanted.found, GWL_EXSTYLE));
    }
    fflush(stdout);
}

#define SEND_WAIT_MS 10000

static void do_close(HWND hwnd) {
    DWORD_PTR result = 0;
    LRESULT taken = SendMessageTimeoutW(hwnd, WM_CLOSE, 0, 0, SMTO_NORMAL, SEND_WAIT_MS, &result);
    printf("{\"closed\":%s}\n", taken ? "true" : "false");
    fflush(stdout);
}

static INPUT key_input(WORD key, int up) {
    INPUT input;
    memset(&input, 0, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

static void do_altf4(HWND hwnd) {
    INPUT keys[4];
    keys[0] = key_input(VK_MENU, 0);
    keys[1] = key_input(VK_F4, 0);
    keys[2] = key_input(VK_F4, 1);
    keys[3] = key_input(VK_MENU, 1);
    SetForegroundWindow(hwnd);
    UINT sent = SendInput(4, keys, sizeof(INPUT));
    printf("{\"pressed\":%s}\n", sent == 4 ? "true" : "false");
    fflush(stdout);
}

#define MAX_WINDOWS 64

struct process_windows {
    DWORD pid;
    HWND windows[MAX_WINDOWS];
    int count;
};

static BOOL CALLBACK match_process(HWND hwnd, LPARAM param) {
    struct process_windows* found = (struct process_windows*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->pid && found->count < MAX_WINDOWS) found->windows[found->count++] = hwnd;
    return TRUE;
}

/* Every top-level window of the process, hidden ones included, is asked
 * first; then each is told the session ends, as Windows does it. */
static void do_logoff(HWND hwnd) {
    struct process_windows found;
    memset(&found, 0, sizeof found);
    GetWindowThreadProcessId(hwnd, &found.pid);
    if (!found.pid) {
        answer_error("no such window");
        return;
    }
    EnumWindows(match_process, (LPARAM)&found);
    int answers[MAX_WINDOWS];
    for (int i = 0; i < found.count; ++i) {
        DWORD_PTR result = 0;
        answers[i] = SendMessageTimeoutW(found.windows[i], WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                         SEND_WAIT_MS, &result)
                         ? (result != 0)
                         : -1;
    }
    for (int i = 0; i < found.count; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(found.windows[i], WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, SEND_WAIT_MS,
                            &result);
    }
    printf("{\"windows\":%d,\"answers\":[", found.count);
    for (int i = 0; i < found.count; ++i) printf("%s%d", i ? "," : "", answers[i]);
    puts("]}");
    fflush(stdout);
}

int main(void) {
    char line[256];
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    puts("ready");
    fflush(stdout);
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strncmp(line, "find ", 5) == 0) {
            long ms = strtol(line + 5, NULL, 10);
            if (ms < 0 || ms > 60000) answer_error("find waits 0 to 60000 ms");
            else do_find(ms);
        } else if (strncmp(line, "press ", 6) == 0) {
            HWND hwnd = parse_hwnd(line + 6);
            if (!hwnd) answer_error("press needs a window handle");
            else do_press(hwnd);
        } else if (strncmp(line, "gone ", 5) == 0) {
            HWND hwnd = parse_hwnd(line + 5);
            printf("{\"gone\":%s}\n", hwnd && is_box(hwnd) ? "false" : "true");
            fflush(stdout);
        } else if (strcmp(line, "version") == 0) {
            do_version();
        } else if (strncmp(line, "splash ", 7) == 0) {
            do_splash(line + 7);
        } else if (strncmp(line, "close ", 6) == 0 || strncmp(line, "altf4 ", 6) == 0 ||
                   strncmp(line, "logoff ", 7) == 0) {
            HWND hwnd = parse_hwnd(strchr(line, ' ') + 1);
            if (!hwnd || !IsWindow(hwnd)) answer_error("no such window");
            else if (line[0] == 'c') do_close(hwnd);
            else if (line[0] == 'a') do_altf4(hwnd);
            else do_logoff(hwnd);
        } else if (strcmp(line, "quit") == 0) {
            return 0;
        } else {
            answer_error("unknown command");
        }
    }
    return 0;
}
