// Store contexts on a node for the stored-settings tests of the DSP blocks.
#pragma once

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

inline YStoreContext Writing(YDataTreeNode& node)
{
    return YStoreContext{YStoreContext::kStore, &node};
}

inline YStoreContext Reading(YDataTreeNode& node)
{
    return YStoreContext{0, &node};
}
