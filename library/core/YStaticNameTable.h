// The fixed name tables of the framework's subsystems are keyword tables: one implementation
// (core/YKeywordTableT.h) under the names their users know.
#pragma once

#include "core/YKeywordTableT.h"

template <int N>
using YStaticNameTable = YKeywordTableT<N>;

using YKeywordTable = YKeywordTableT<8>;
