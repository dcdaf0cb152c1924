// libFuzzer target: a preset file or a preset cache read from arbitrary bytes. Every input must
// give the whole tree or a YException; a tree that loads then goes through what the preset
// manager does with a cache after reading it (packing, listing, paths, unpacking every preset),
// which must stay within the tree whatever its shape.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTree.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream stream;
    // The loader only reads: the borrowed view of the fuzzer's bytes is never written.
    stream.Attach(const_cast<uint8_t*>(data), int64_t(size));
    YDataTreeNode root;
    root.m_Name = YString("Fuzzpresets");
    try
    {
        LoadPresetTree(stream, root, YString("The preset cache"));
    }
    catch (const YException&)
    {
        // All or nothing: a refused input leaves the tree as it was.
        if (root.m_SubItems.m_First) std::abort();
        return 0;
    }
    try
    {
        PackPresets(root);
        std::vector<YDataTreeNode*> presets;
        YPresetManager::CollectPresets(root, presets, true);
        for (YDataTreeNode* preset : presets)
        {
            YPresetManager::GetPresetPath(*preset, presets);
            GetFolderPath(*preset);
            YDataTreeNode unpacked;
            try
            {
                UnpackPresetValue(*preset, unpacked);
            }
            catch (const YException&)
            {
            }
        }
    }
    catch (const YException&)
    {
    }
    return 0;
}
