// The framework's single-byte code pages: for each, its names and the characters of the bytes
// 128 to 255. Bytes 0 to 127 are the characters of the same value in every page.
#pragma once

class YCharByteMap;

constexpr int kYCodePageCount = 28;
constexpr char16_t kYUnassigned = 0xFFFD;   // the character of a byte the page leaves undefined

struct YCodePage
{
    // The first name is the page's own; the others are aliases. The list ends at a null pointer.
    const char* names[7];
    // The characters of the bytes 128..255.
    char16_t toUnicode[128];
    // Character to byte, built on the first encoding through the page (null until then) and
    // dropped when the framework shuts down.
    YCharByteMap* fromUnicode;
};

// In table order; the tables never change after load.
extern YCodePage g_YCodePages[kYCodePageCount];
