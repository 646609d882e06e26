#pragma once
// Two-way links between an asset and the objects that use it. Every link is
// stored on both sides and each copy knows where its twin sits, so either
// side removes a link in constant time and either side may go away first.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class Object;
class ObjectLink;
class ObjectLinkList;
struct MessageDescriptor;
struct MessageData;

// One side's copy of a link. backIndex -1: the peer is an ObjectLink.
struct ObjectLinkEntry
{
    void* peer = nullptr; // ObjectLinkList* or ObjectLink*
    int32_t backIndex = -1;
};

class ObjectLinkList
{
public:
    explicit ObjectLinkList(Object* owner) : m_Owner(owner), m_Links(kMemDynamicArray) {}
    ~ObjectLinkList() { Clear(); }
    ObjectLinkList(const ObjectLinkList&) = delete;
    ObjectLinkList& operator=(const ObjectLinkList&) = delete;

    // No duplicate check: linking a pair twice makes two links.
    void AddLink(ObjectLinkList& other);
    // Cuts every link on the peers' side too, then frees the storage.
    void Clear();
    void SendMessage(const MessageDescriptor& message);
    void SendMessageWithData(const MessageDescriptor& message, MessageData& data);
    void Reserve(size_t count) { m_Links.reserve(count); }

    Object* GetOwner() const { return m_Owner; }
    size_t GetLinkCount() const { return m_Links.size(); }
    size_t GetLinkCapacity() const { return m_Links.capacity(); }
    const ObjectLinkEntry& GetLink(size_t index) const { return m_Links[index]; }

private:
    friend class ObjectLink;
    // Swaps the last entry into position and repairs the moved entry's twin.
    void RemoveAt(int32_t index);
    bool Append(void* peer, int32_t backIndex);

    Object* m_Owner;
    dynamic_array<ObjectLinkEntry> m_Links;
};

// A one-target end for users that follow a single object.
class ObjectLink
{
public:
    explicit ObjectLink(Object* owner) : m_Owner(owner) {}
    ~ObjectLink() { Unlink(); }
    ObjectLink(const ObjectLink&) = delete;
    ObjectLink& operator=(const ObjectLink&) = delete;

    // Leaves the current list first; null only unlinks.
    void SetTarget(ObjectLinkList* list);
    // The former list, null when the link was not entered anywhere.
    ObjectLinkList* Unlink();

    Object* GetOwner() const { return m_Owner; }
    ObjectLinkList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class ObjectLinkList;

    Object* m_Owner;
    ObjectLinkList* m_List = nullptr;
    int32_t m_Index = -1;
};
