// The amp simulator's transfer curve: eight cubic segments (one per third of -1..1, and straight
// lines beyond) through seven knots of sin(k x) / k, bent by the harshness (k), flattened on one
// side by the bias and detuned by a slowly wandering imperfection, times a make-up gain.
#pragma once

struct YDistortionCurve
{
    static constexpr int kSegments = 8;
    // Per segment c0..c3 in absolute s: y = ((c0 s + c1) s + c2) s + c3.
    double c[kSegments][4] = {};
    double makeUp = 1.0;

    // The segment for s: 0 below -1, 7 above 1, else trunc(3 s + 4).
    static int SegmentOf(double s);
    double Evaluate(double s) const
    {
        const double* k = c[SegmentOf(s)];
        return makeUp * (((k[0] * s + k[1]) * s + k[2]) * s + k[3]);
    }
};

// harshness H, bias B, imperfection I; s1 and s2 the drift's two sine values.
void BuildShaperCurve(YDistortionCurve& curve, double harshness, double bias, double imperfection, double s1,
                      double s2);
