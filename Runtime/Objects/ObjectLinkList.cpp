#include "Runtime/Objects/ObjectLinkList.h"

#include <algorithm>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"

bool ObjectLinkList::Append(void* peer, int32_t backIndex)
{
    ObjectLinkEntry entry;
    entry.peer = peer;
    entry.backIndex = backIndex;
    return m_Links.push_back(entry);
}

void ObjectLinkList::AddLink(ObjectLinkList& other)
{
    const int32_t ownCount = static_cast<int32_t>(m_Links.size());
    // For a self-link the other side's entry lands one further on.
    const int32_t otherCount = static_cast<int32_t>(other.m_Links.size()) + (&other == this ? 1 : 0);
    if (!other.m_Links.reserve(other.m_Links.size() + 1 + (&other == this ? 1 : 0)))
        return;
    if (!Append(&other, otherCount))
        return;
    other.Append(this, ownCount);
}

void ObjectLinkList::RemoveAt(int32_t index)
{
    const int32_t last = static_cast<int32_t>(m_Links.size()) - 1;
    if (index < 0 || index > last)
        return;
    if (index != last)
    {
        const ObjectLinkEntry moved = m_Links[static_cast<size_t>(last)];
        m_Links[static_cast<size_t>(index)] = moved;
        if (moved.backIndex == -1)
            static_cast<ObjectLink*>(moved.peer)->m_Index = index;
        else
            static_cast<ObjectLinkList*>(moved.peer)->m_Links[static_cast<size_t>(moved.backIndex)].backIndex = index;
    }
    m_Links.pop_back();
}

void ObjectLinkList::Clear()
{
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        const ObjectLinkEntry entry = m_Links[i];
        if (entry.backIndex == -1)
        {
            auto* link = static_cast<ObjectLink*>(entry.peer);
            link->m_List = nullptr;
            link->m_Index = -1;
            continue;
        }
        auto* peer = static_cast<ObjectLinkList*>(entry.peer);
        if (peer == this)
        {
            // A self-link's twin is one of our own entries; cleared with the rest.
            continue;
        }
        peer->RemoveAt(entry.backIndex);
    }
    m_Links.FreeStorage();
    m_Links.clear();
}

void ObjectLinkList::SendMessage(const MessageDescriptor& message)
{
    MessageData data;
    SendMessageWithData(message, data);
}

void ObjectLinkList::SendMessageWithData(const MessageDescriptor& message, MessageData& data)
{
    // Walk from the back and clamp to the current count after every send: a
    // receiver that unlinks itself or others neither stops the walk nor makes
    // it read past the end; an entry moved into a visited slot is skipped.
    int64_t position = static_cast<int64_t>(m_Links.size()) - 1;
    while (position >= 0)
    {
        const ObjectLinkEntry entry = m_Links[static_cast<size_t>(position)];
        Object* receiver = entry.backIndex == -1 ? static_cast<ObjectLink*>(entry.peer)->m_Owner
                                                 : static_cast<ObjectLinkList*>(entry.peer)->m_Owner;
        if (receiver != nullptr)
            SendMessageToObject(*receiver, message, data);
        position = std::min(static_cast<int64_t>(m_Links.size()), position) - 1;
    }
}

void ObjectLink::SetTarget(ObjectLinkList* list)
{
    Unlink();
    if (list == nullptr)
        return;
    const int32_t index = static_cast<int32_t>(list->m_Links.size());
    if (!list->Append(this, -1))
        return;
    m_List = list;
    m_Index = index;
}

ObjectLinkList* ObjectLink::Unlink()
{
    ObjectLinkList* former = m_List;
    if (former != nullptr)
        former->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
    return former;
}
