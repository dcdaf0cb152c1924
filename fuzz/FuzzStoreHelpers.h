// Helpers the settings-store fuzz targets share: the input read as a data tree, and an object's
// stored settings written as XML text, so that a second load can be compared with the first.
#pragma once

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_store
{
// False when the bytes are no data tree (a YException, which every bad input must give).
inline bool LoadTree(const uint8_t* data, size_t size, YDataTreeNode& node)
{
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), int64_t(size));
    try
    {
        node.Load(stream);
    }
    catch (const YException&)
    {
        return false;
    }
    return true;
}

// What `object` stores under a root named `root`, as XML text.
template <class Stored>
YString SavedXML(Stored& object, const char* root)
{
    YDataTreeNode node(YString::FromCString(root));
    object.Store(YStoreContext{YStoreContext::kStore, &node});
    YMemoryStream out;
    node.SaveXML(out, false, true);
    return YString::FromCString(reinterpret_cast<const char*>(out.GetData()), int32_t(out.GetSize()));
}
}  // namespace fuzz_store
