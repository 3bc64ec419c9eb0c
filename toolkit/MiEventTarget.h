#pragma once

#include "MiEvent.h"

#include <QByteArray>
#include <QPointer>
#include <cstring>
#include <functional>
#include <vector>

// Listener registry shared by the stage and every element. A listener is identified by its
// owner and a tag (for member functions, the member itself), so registering the same
// callback twice keeps one registration, and removing needs no handle.
class MiEventTarget {
public:
    using Callback = std::function<void(MiEvent &)>;

    virtual ~MiEventTarget() = default;

    virtual void addEvent(MiEvent::Type type, const void *owner, const QByteArray &tag,
                          Callback callback);
    virtual void removeEvent(MiEvent::Type type, const void *owner, const QByteArray &tag = {});

    void addEvent(MiEvent::Type type, const void *owner, Callback callback) {
        addEvent(type, owner, QByteArray(), std::move(callback));
    }
    template <typename T>
    void addEvent(MiEvent::Type type, T *object, void (T::*method)(MiEvent &)) {
        addEvent(type, object, tagOf(method),
                 [object, method](MiEvent &e) { (object->*method)(e); });
    }
    template <typename T>
    void removeEvent(MiEvent::Type type, T *object, void (T::*method)(MiEvent &)) {
        removeEvent(type, object, tagOf(method));
    }

    bool hasEvent(MiEvent::Type type, const void *owner, const QByteArray &tag = {}) const;
    bool hasEventListener(MiEvent::Type type) const;
    // Drops every listener an owner registered (an owner going away calls this).
    void removeEventsOf(const void *owner);

    template <typename M> static QByteArray tagOf(M method) {
        QByteArray tag(sizeof(M), Qt::Uninitialized);
        std::memcpy(tag.data(), &method, sizeof(M));
        return tag;
    }

    // Calls the listeners of e.type registered when the dispatch starts and still registered
    // when their turn comes; stops if guard is given and has gone meanwhile.
    static void dispatch(MiEventTarget *target, MiEvent &e, const QObject *guard = nullptr);

private:
    struct Entry {
        MiEvent::Type type;
        const void *owner;
        QByteArray tag;
        Callback callback;
    };
    const Entry *find(MiEvent::Type type, const void *owner, const QByteArray &tag) const;

    std::vector<Entry> m_entries;
};
