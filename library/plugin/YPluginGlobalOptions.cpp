#include "plugin/YPluginGlobalOptions.h"

#include <cmath>

bool YPluginGlobalOptions::JoinPhaseGroup(int32_t group, double& phase, double& rate, int32_t pieceLength)
{
    PhaseGroup& g = m_PhaseGroups[group];
    const int32_t count = g.m_Count;
    bool fresh;
    if (count == g.m_Limit)
    {
        g.m_Limit = 0;
        g.m_Reached = false;
        fresh = true;
    }
    else
        fresh = !g.m_Reached;
    const bool changed = std::fabs(g.m_Rate - rate) >= 1e-10;
    bool result;
    if (changed && fresh)
    {
        g.m_Reached = true;
        g.m_Limit = count;
        g.m_Rate = rate;
        g.m_Value = phase;
        const double x = pieceLength * rate + phase;
        g.m_StartValue = x - std::floor(x);
        result = false;
    }
    else
    {
        rate = g.m_Rate;
        if (count != 0)
            phase = g.m_Value;
        else
        {
            g.m_Value = phase;
            const double x = pieceLength * rate + phase;
            g.m_StartValue = x - std::floor(x);
        }
        result = changed;
    }
    g.m_Count = count + 1;
    return result;
}
