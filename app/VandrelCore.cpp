#include "app/VandrelCore.h"

void CVandrelCore::AddDataUsage(uint64_t bytes)
{
    std::lock_guard lock(m_csDataUsage);
    m_settings.DataUsage += bytes;
}

void CVandrelCore::SaveSettings()
{
    // Workers, those set aside at exit too, may add to the counter meanwhile.
    std::lock_guard lock(m_csDataUsage);
    m_settings.Save();
}

CVandrelCore& AppCore()
{
    static CVandrelCore* core = new CVandrelCore;
    return *core;
}
