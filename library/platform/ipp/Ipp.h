// The whole performance-primitives layer: core services, vector routines and the real FFT.
#pragma once

#include "platform/ipp/IppCore.h"
#include "platform/ipp/IppFFT.h"
#include "platform/ipp/IppSignal.h"
