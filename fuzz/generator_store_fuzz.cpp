// libFuzzer target: a signal generator's settings loaded from arbitrary bytes, as a host's state
// chunk or a preset hands them over. Every input must give a tree or a YException; a generator
// loaded from a tree must then render in both modes without reading outside its tables, and
// save the same text after a second load of what it saved.
#include "FuzzStoreHelpers.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "dsp/generator/YSignalGenerator.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YDataTreeNode node;
    if (!fuzz_store::LoadTree(data, size, node)) return 0;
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

    const YString first = fuzz_store::SavedXML(generator, "Shape");
    YDataTreeNode again(YString::FromCString("Shape"));
    generator.Store(YStoreContext{YStoreContext::kStore, &again});
    YSignalGenerator copy;
    copy.Store(YStoreContext{0, &again});
    if (!(fuzz_store::SavedXML(copy, "Shape") == first)) std::abort();
    return 0;
}
