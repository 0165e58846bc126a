/* Wide text as a JSON string on standard output, for the rig's Win32 clients
 * (boxreader.c, accreader.c): UTF-8, quotes, backslashes and control
 * characters escaped; a null pointer is JSON's null. */
#pragma once

#include <stdio.h>
#include <wchar.h>
#include <windows.h>

#define JSON_TEXT_MAX 4096

static void put_json_string(const wchar_t* text) {
    if (!text) {
        fputs("null", stdout);
        return;
    }
    char utf8[JSON_TEXT_MAX * 4];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    if (n <= 0) utf8[0] = 0;
    putchar('"');
    for (const unsigned char* p = (const unsigned char*)utf8; *p; ++p) {
        if (*p == '"' || *p == '\\') printf("\\%c", *p);
        else if (*p == '\n') fputs("\\n", stdout);
        else if (*p == '\r') fputs("\\r", stdout);
        else if (*p == '\t') fputs("\\t", stdout);
        else if (*p < 0x20) printf("\\u%04x", *p);
        else putchar(*p);
    }
    putchar('"');
}
