#include "parameters/YAssignAllOption.h"

#include <atomic>

namespace
{
std::atomic<bool> g_AssignAllParameters{false};
}

bool YAssignAllOption::IsOn() { return g_AssignAllParameters.load(std::memory_order_relaxed); }

void YAssignAllOption::Set(bool on) { g_AssignAllParameters.store(on, std::memory_order_relaxed); }
