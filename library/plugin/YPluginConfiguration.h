// The process-wide switches of "YPluginConfiguration.xml", the file in the user's application-data
// folder that every product of the framework on the machine shares. The file is read once, by the
// first instance constructed in the process (YAudioPlugin::LoadPluginConfiguration); a change
// needs a new process. Each switch is one byte: a stored value keeps only its low byte.
//
// Threads: written by the thread that constructs the first instance (the host's main thread),
// before any instance exists; only read after that.
#pragma once

#include <cstdint>

class YDataTreeNode;

class YPluginConfiguration
{
public:
    enum Switch : int32_t
    {
        kACM = 0,
        kSurround = 1,
        kAmbisonics = 2,
        kConfirmationEnabled = 3,
        kDefaultColorsByType = 4,
        kAllowStyleChangeToFit = 5,
        kSwitchCount = 6,
    };
    // The "ACM" byte until the file has been read.
    static constexpr uint8_t kUnread = 0xFF;

    static uint8_t Get(Switch which);
    static bool IsRead() { return Get(kACM) != kUnread; }
    // Every switch from the root's attributes of the same name, or its default when the root
    // lacks it ("ACM", "Surround", "Ambisonics" 0; the others 1).
    static void Apply(const YDataTreeNode& root);
    // "ACM" back to unread (tests: the next first construction reads the file again).
    static void MarkUnread();
};
