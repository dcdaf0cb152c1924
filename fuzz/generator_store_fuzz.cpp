// libFuzzer target: a signal generator's settings loaded from arbitrary bytes, as a host's state
// chunk or a preset hands them over. Every input must give a tree or a YException; a generator
// loaded from a tree must then render in both modes without reading outside its tables, and
// save the same text after a second load of what it saved.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "dsp/generator/YSignalGenerator.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cstdint>
#include <cstdlib>

namespace
{
YString Saved(YSignalGenerator& generator)
{
    YDataTreeNode node(YString::FromCString("Shape"));
    generator.Store(YStoreContext{YStoreContext::kStore, &node});
    YMemoryStream out;
    node.SaveXML(out, false, true);
    return YString::FromCString(reinterpret_cast<const char*>(out.GetData()), int32_t(out.GetSize()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream stream;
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
    static YSignalGenerator generator;
    try
    {
        generator.Store(YStoreContext{0, &node});
    }
    catch (const YException&)
    {
        return 0;
    }
    float preview[YSignalGenerator::kTableSize];
    generator.RenderPreview(preview);
    generator.Mode = 1 - generator.Mode;
    generator.Update();
    generator.Mode = 1 - generator.Mode;
    generator.Update();

    const YString first = Saved(generator);
    YDataTreeNode again(YString::FromCString("Shape"));
    generator.Store(YStoreContext{YStoreContext::kStore, &again});
    YSignalGenerator copy;
    copy.Store(YStoreContext{0, &again});
    if (!(Saved(copy) == first)) std::abort();
    return 0;
}
