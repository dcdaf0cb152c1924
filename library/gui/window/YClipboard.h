// The system clipboard: raw data of one clipboard format, text, and data trees copied as text
// (the compact "$" form or XML) and pasted back. The clipboard is closed again whenever these
// return or throw.
//
// GUI thread.
#pragma once

#include "core/YBuffer.h"
#include "core/YString.h"

#include <cstdint>

class YDataTreeNode;

// Puts data on the clipboard as the only content (nothing happens for empty data). Throws
// YException with the system's reason when the clipboard cannot be opened or written.
void ClipboardSetData(int32_t format, YBuffer data);
// The clipboard's block of that format. Throws when there is none or the clipboard is busy.
void ClipboardGetData(int32_t format, YBuffer& data);
// UTF-16 with one terminating NUL.
void ClipboardSetText(const YString& text);
// The clipboard's text: Unicode, else 8-bit text. Line ends become one line feed each (a
// carriage return with its line feed, or alone) and control characters other than tab and
// line feed go. Throws when neither form is there.
YString ClipboardGetText();
void ClipboardCopyDataTree(const YDataTreeNode& tree, bool compact);
// Replaces the tree with the one on the clipboard; an empty clipboard text empties the tree.
// The tree stays as it was when the text is not a tree (or inflates past the loader's limit).
void ClipboardPasteDataTree(YDataTreeNode& tree);
