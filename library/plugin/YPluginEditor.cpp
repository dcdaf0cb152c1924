#include "plugin/YPluginEditor.h"

#include <algorithm>
#include <cmath>

YPluginEditorSize FitEditorSize(YPluginEditorSize stored, double scale, YPluginEditorSize current,
                                const YPluginWorkArea& area, bool keepLarger)
{
    YPluginEditorSize size{int32_t(std::lround(stored.width * scale)), int32_t(std::lround(stored.height * scale))};
    if (keepLarger)
    {
        size.width = std::max(size.width, current.width);
        size.height = std::max(size.height, current.height);
    }
    size.width = std::min(size.width, area.right - area.left + 1);
    size.height = std::min(size.height, area.bottom - area.top + 1);
    return size;
}
