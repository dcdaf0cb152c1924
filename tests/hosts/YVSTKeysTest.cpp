#include "hosts/vst2/YVSTKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace YVSTKeysTest
{
// Records what reaches the editor: "c<char>" for a character event, "d<code>"/"u<code>" for key
// events. Handles everything unless told not to.
class Recorder final : public YVSTKeySink
{
public:
    std::vector<std::string> events;
    bool handles = true;
    bool SendCharacter(int32_t character) override
    {
        events.push_back("c" + std::string(1, char(character)));
        return handles;
    }
    bool SendKey(int32_t kind, int32_t keyCode) override
    {
        events.push_back((kind == kKeyDownEvent ? "d" : "u") + std::to_string(keyCode));
        return handles;
    }
};

TEST(VSTKeysTest, HostKeysBecomeCharacterAndKeyEvents)
{
    struct Case
    {
        int32_t character, virtualKey;
        bool shift, down;
        bool handled;
        std::vector<std::string> events;
    } cases[] = {
        {'1', 0, true, true, true, {"c!"}},            // shifted digit: the character only
        {'0', 0, true, true, true, {"c)"}},
        {'a', 0, true, true, true, {"cA", "d65"}},     // shifted letter: upper case and its key code
        {'Q', 0, false, true, true, {"cq", "d81"}},    // without shift: lower case
        {'a', 0, false, false, true, {"u65"}},         // key up: the key event only
        {'1', 0, true, false, false, {}},               // key up of a shifted digit: nothing
        {'7', 0, false, true, true, {"c7", "d55"}},
        {13, 0, false, true, true, {"d13"}},            // return and back are keys
        {8, 0, false, false, true, {"u8"}},
        {0, 7, false, true, true, {"c "}},              // space: a character, no key event
        {0, 11, false, true, true, {"d37"}},            // left
        {0, 23, false, false, true, {"u47"}},           // help
        {0, 3, false, true, false, {}},                 // clear: not handled
        {0, 24, false, true, false, {}},                // number pad and beyond: not handled
        {0, -1, false, true, false, {}},
    };
    for (const Case& c : cases)
    {
        Recorder r;
        EXPECT_EQ(ProcessVSTKeyDown(c.character, c.virtualKey, c.shift, c.down, r), c.handled)
            << c.character << "/" << c.virtualKey;
        EXPECT_EQ(r.events, c.events) << c.character << "/" << c.virtualKey;
    }
}

TEST(VSTKeysTest, UnhandledEventsAreReportedAsUnhandled)
{
    Recorder r;
    r.handles = false;
    EXPECT_FALSE(ProcessVSTKeyDown('a', 0, false, true, r));
    EXPECT_EQ(r.events, (std::vector<std::string>{"ca", "d65"}));
}
}  // namespace YVSTKeysTest
