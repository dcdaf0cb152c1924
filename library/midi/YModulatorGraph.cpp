#include "midi/YModulatorGraph.h"

#include <algorithm>

bool YModulatorGraph::ForwardsValues(int32_t feed) const
{
    return IsFeedEnabled(feed) && (ShouldProcessChannel(feed) || ShouldProcess());
}

void YModulatorGraph::FeedValues(int32_t feed, const float* values, int32_t n)
{
    if (n >= 1 && ForwardsValues(feed)) AddValues(feed, values, n);
}

void YModulatorGraph::FeedConstant(int32_t feed, double value, int32_t n)
{
    if (n < 1 || !ForwardsValues(feed)) return;
    float piece[kConstantPiece];
    std::fill(piece, piece + kConstantPiece, float(value));
    for (int32_t done = 0; done < n;)
    {
        const int32_t m = std::min(n - done, kConstantPiece);
        AddValues(feed, piece, m);
        done += m;
    }
}

void YModulatorGraph::FeedAudio(float* const* channels, int32_t n)
{
    if (n < 1 || !channels || !IsFeedEnabled(kAudioFeed) || !ShouldProcess()) return;
    AddAudio(channels, n, std::min(GetChannelCount(), 1));
}
