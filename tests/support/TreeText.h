// A data tree's plain XML as text, and a tree read back from such a text: the form the stored-
// settings tests compare and write their fixtures in.
#pragma once

#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"

#include <string>

inline std::string SavedXML(const YDataTreeNode& node)
{
    YMemoryStream out;
    node.SaveXML(out, false, false);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

inline void LoadXML(YDataTreeNode& node, const std::string& xml)
{
    YMemoryStream in;
    in.Write(xml.data(), int64_t(xml.size()));
    in.Seek(0, YMemoryStream::kFromStart);
    node.ReadXML(in);
}
