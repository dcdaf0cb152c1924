#include "engine/YCrossoverNames.h"

#include "core/YStaticNameTable.h"

namespace YCrossoverNames
{
const char* const kSlopes[kSlopeCount] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                                          "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};
const char* const kTypes[kTypeCount] = {"Analog",   "Analog LP",       "Linear-phase", "Hybrid",     "Level",
                                        "Panorama", "Mid/Side",        "Parallel",     "Spectrum",   "Tonal/Transient",
                                        "Serial",   "Reserved 2",      "Reserved 3",   "Reserved 4"};

int32_t FindSlope(const YString& text)
{
    static YStaticNameTable<kSlopeCount> table(kSlopes);
    return table.Find(text);
}

int32_t FindType(const YString& text)
{
    static YStaticNameTable<kTypeCount> table(kTypes);
    return table.Find(text);
}
}  // namespace YCrossoverNames
