// The settings routines of the GUI use the one store context of the data tree.
#pragma once

#include "io/YStoreContext.h"
