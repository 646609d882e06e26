#include "Modules/OrvixWebRequest/WebRequestManager.h"

namespace
{
RegisteredStaticObjectHolder<WebRequestManager> g_WebRequestManager(kMemWebRequest);
} // namespace

size_t WebRequestManager::GetRequestCount() const
{
    Mutex::AutoLock lock(m_RequestLock);
    return m_Requests.size();
}

size_t WebRequestManager::GetScriptHandlerCount() const
{
    Mutex::AutoLock lock(m_ScriptHandlerLock);
    return m_ScriptHandlers.size();
}

WebRequestManager* GetWebRequestManager()
{
    return g_WebRequestManager.GetIfCreated();
}

const StaticObjectHolder<WebRequestManager>& GetWebRequestManagerHolder()
{
    return g_WebRequestManager;
}
