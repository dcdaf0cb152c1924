// Write access to an envelope's published point copies, for the few callers that move them
// without moving the stored points (automation of single points). Kept apart from YEnvelope.h so
// that the wide header stays read-only towards the copies.
#pragma once

#include "envelope/YEnvelope.h"

namespace YEnvelopePublishedPoints
{
// The published copy of point `index` (0 .. kPublishedCount - 1) of a mutable envelope. The
// caller holds the envelope's owner lock exclusively and bumps the change counter afterwards.
inline YEnvelopePoint& Edit(YEnvelope& envelope, int32_t index)
{
    // The copies are members of the non-const envelope, so writing through the const view is
    // well defined.
    return const_cast<YEnvelopePoint&>(envelope.GetPublishedPoint(index));
}
}  // namespace YEnvelopePublishedPoints
