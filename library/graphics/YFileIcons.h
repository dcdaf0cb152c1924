// The small picture beside an entry of the file browser: a folder's own picture (a PNG named
// ".directoryicon" in it or in a folder above), the home, documents, downloads and desktop
// pictures, a plain folder, a picture per file type (audio, image, text, by the global filter
// lists) or a plain file. The built-in pictures are 32 x 32 YIMG images drawn at pixel density 2.
//
// Threads: the GUI thread. The pictures are decoded once and shared: callers never delete them.
#pragma once

#include "core/YString.h"

class YBitmap;

// The picture for a path (absolute, '/' separated), or null when a folder picture file exists
// but cannot be read. A built-in picture that cannot be decoded throws the decoder's error.
YBitmap* GetFileIcon(const YString& path);

// One built-in picture, decoded on first use.
enum class YFileIconKind : int32_t
{
    kHome,
    kDocuments,
    kDownloads,
    kDesktop,
    kFolder,
    kAudio,
    kImage,
    kText,
    kFile,
    kCount
};
YBitmap* GetBuiltInFileIcon(YFileIconKind kind);
