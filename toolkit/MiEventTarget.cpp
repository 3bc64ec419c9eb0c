/*
 * Keeps listeners in one vector in order of registration and finds them by type, owner and tag.
 * dispatch() first notes the matching keys and then looks each one up again, so listeners may add
 * or remove entries while it runs.
 */
#include "MiEventTarget.h"

#include <algorithm>

void MiEventTarget::addEvent(MiEvent::Type type, const void *owner, const QByteArray &tag,
                             Callback callback) {
    // On a duplicate the first callback stays and the new one is dropped.
    if (!callback || find(type, owner, tag))
        return;
    m_entries.push_back({type, owner, tag, std::move(callback)});
}

void MiEventTarget::removeEvent(MiEvent::Type type, const void *owner, const QByteArray &tag) {
    std::erase_if(m_entries, [&](const Entry &e) {
        return e.type == type && e.owner == owner && e.tag == tag;
    });
}

bool MiEventTarget::hasEvent(MiEvent::Type type, const void *owner, const QByteArray &tag) const {
    return find(type, owner, tag) != nullptr;
}

bool MiEventTarget::hasEventListener(MiEvent::Type type) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [type](const Entry &e) { return e.type == type; });
}

void MiEventTarget::removeEventsOf(const void *owner) {
    // Erases directly, so an override of removeEvent() is not told.
    std::erase_if(m_entries, [owner](const Entry &e) { return e.owner == owner; });
}

const MiEventTarget::Entry *MiEventTarget::find(MiEvent::Type type, const void *owner,
                                                const QByteArray &tag) const {
    for (const Entry &e : m_entries)
        if (e.type == type && e.owner == owner && e.tag == tag)
            return &e;
    return nullptr;
}

void MiEventTarget::dispatch(MiEventTarget *target, MiEvent &e, const QObject *guard) {
    QPointer<const QObject> alive(guard);
    // Keys rather than pointers, since a change to m_entries can move the entries. If A removes B
    // and adds C, B is skipped and C waits for the next dispatch.
    std::vector<std::pair<const void *, QByteArray>> keys;
    for (const Entry &entry : target->m_entries)
        if (entry.type == e.type)
            keys.emplace_back(entry.owner, entry.tag);
    for (const auto &[owner, tag] : keys) {
        // Checked before target is touched, as the previous listener may have deleted it.
        if (guard && !alive)
            return;
        const Entry *entry = target->find(e.type, owner, tag);
        if (!entry)
            continue;
        // A copy: the listener may remove itself while it runs.
        Callback callback = entry->callback;
        callback(e);
    }
}
