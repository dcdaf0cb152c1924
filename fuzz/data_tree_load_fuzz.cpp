// libFuzzer target: YDataTreeNode::Load on arbitrary bytes, as a host hands over a state chunk.
// Every input must give a tree or a YException; a tree that loads is then written in both forms
// and copied (the copy must write the same bytes), so that what a damaged chunk leaves behind is
// safe to use.
#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "core/YMemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream stream;
    // Load only reads: the borrowed view of the fuzzer's bytes is never written.
    stream.Attach(const_cast<uint8_t*>(data), int64_t(size));
    YDataTreeNode node;
    try
    {
        node.Load(stream);
    }
    catch (const YException&)
    {
        return 0;
    }
    try
    {
        YMemoryStream out, copied;
        node.SaveYBX(out, false);
        YDataTreeNode copy;
        copy.Assign(node);
        copy.SaveYBX(copied, false);
        if (out.GetSize() != copied.GetSize() || std::memcmp(out.GetData(), copied.GetData(), size_t(out.GetSize())) != 0)
            std::abort();
        copy.Compare(node);  // duplicate keys may make it non-zero: only run it
        if (!node.m_Name.IsEmpty()) node.SaveXML(out, false, true);
    }
    catch (const YException&)
    {
    }
    return 0;
}
