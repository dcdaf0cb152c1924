// The framing of a frame processor: the frame size N, the overlap ratio it was set up with and
// what follows from the two. The frame processors and the pitch detector hold one each, made
// only by For() in their set-up calls, so that the derived values never drift apart.
#pragma once

// o = int(ratio * N) truncated, limited to 0 .. N - 1.
int YOverlapCount(double overlapRatio, int frameSize);

struct YFrameOverlap
{
    int frameSize = 0;
    double overlapRatio = 0.875;
    int overlapCount = 0;         // o
    double overlapFraction = 0.0; // o / N
    double hopFraction = 0.0;     // 1 - overlapRatio

    static YFrameOverlap For(int frameSize, double overlapRatio);
    // N - o: the new samples of every frame.
    int HopSize() const { return frameSize - overlapCount; }
};
