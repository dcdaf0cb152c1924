// Reading a stored data tree all or nothing, for data whose partial load would be taken for the
// whole: the host's state, preset files, caches.
#pragma once

#include "core/YString.h"

class YDataTreeNode;
class YStream;

// Reads a stored tree (compressed or plain YBX or XML, or the "$" text form of any of them) from
// the stream's position into `out`, all or nothing: bytes that are none of these forms, or only
// part of one, or more bytes than a load may inflate to, throw "{what} could not be read: the data
// is damaged or of another kind." and leave `out` unchanged. A load refused for passing a limit
// of the data tree (YDataTreeRefusal: size, nodes, nesting) passes as it is, and so do errors of
// the stream itself. The caller's node keeps its parent and flags.
void YLoadDataTreeWhole(YStream& stream, YDataTreeNode& out, const YString& what);
