// Descriptions whose sizes, borders and spaces come near the int32 limit: the size passes of the
// side, stack, overlay and occupy-border layouts hold their sums at the limit instead of wrapping
// round to negative sizes (the sanitizer build stops on a wrap).
#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace YLayoutOverflowTest
{
using namespace ControlFixture;

namespace
{
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

YPoint MinimumOf(const std::string& xml)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    window->flags.applyComputedSize = false;
    YDataTreeNode description;
    LoadXML(description, "<window>" + xml + "</window>");
    CreateChildElements(*window, description);
    window->ComputeSizes();
    return window->minimumSize;
}

#define HUGE_W R"(sizex="2000000000" sizey="10" layoutratiox="0" layoutratioy="0")"
#define HUGE_H R"(sizex="10" sizey="2000000000" layoutratiox="0" layoutratioy="0")"
}  // namespace

TEST(LayoutOverflow, HugeSizesSaturateInsteadOfWrapping)
{
    struct Case
    {
        const char* what;
        const char* xml;
        bool wide;  // the width overflows (else the height)
    };
    const Case cases[] = {
        {"two huge rows of a vertical stack",
         "<vertical><control name=\"a\" " HUGE_H "/><control name=\"b\" " HUGE_H "/></vertical>", false},
        {"two huge columns of a horizontal stack",
         "<horizontal><control name=\"a\" " HUGE_W "/><control name=\"b\" " HUGE_W "/></horizontal>", true},
        {"two huge left strips", "<left><control name=\"a\" " HUGE_W "/></left><left><control name=\"b\" " HUGE_W "/></left>",
         true},
        {"a huge top strip over a huge bottom strip",
         "<top><control name=\"a\" " HUGE_H "/></top><bottom><control name=\"b\" " HUGE_H "/></bottom>", false},
        {"an overlay control with a huge border",
         R"(<overlay><control name="a" sizex="2000000000" sizey="10" layoutborderx="2000000000"/></overlay>)", true},
        {"an occupied border of huge margins", R"(<occupyborder x1="2000000000" x2="2000000000" y1="1" y2="1"/>)", true},
        {"a huge space between stacked controls",
         "<vertical><control name=\"a\" " HUGE_H " space=\"2000000000\"/><control name=\"b\" " HUGE_H "/></vertical>",
         false},
    };
    for (const Case& c : cases)
    {
        const YPoint minimum = MinimumOf(c.xml);
        // Held at the limit (less the trailing gaps the pass trims afterwards), never wrapped.
        EXPECT_GE(c.wide ? minimum.x : minimum.y, kMax - 16) << c.what;
        EXPECT_GE(c.wide ? minimum.y : minimum.x, 0) << c.what;
    }
}

#undef HUGE_W
#undef HUGE_H
}  // namespace YLayoutOverflowTest
