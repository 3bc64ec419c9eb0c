#pragma once

#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The one application object. The design's static classes (Global, DataManager,
// ShareObjectManager, ChatSocket, ...) keep their static interfaces but store their state
// here, so that main() and every test start from a clean object and nothing outlives it.
class AppContext {
public:
    struct Options {
        QString profileDir;   // local store and credential store folder; empty: default
        QString configFile;   // INI overriding the build settings; empty: none
        int width = 540;      // window size on the desktop
        int height = 960;
    };

    AppContext();
    explicit AppContext(Options options);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The live context; null when none exists.
    static AppContext *current();

    const Options &options() const { return m_options; }

    // State of one static class, created on first use and destroyed with the context,
    // in reverse order of creation.
    template <typename T> T &state() {
        auto it = m_index.find(std::type_index(typeid(T)));
        if (it != m_index.end())
            return *static_cast<T *>(m_slots[it->second]->get());
        auto slot = std::make_unique<Slot<T>>();
        T *raw = &slot->value;
        m_index.emplace(std::type_index(typeid(T)), m_slots.size());
        m_slots.push_back(std::move(slot));
        return *raw;
    }

    // The state of T in the live context. Only valid while a context exists.
    template <typename T> static T &get() { return current()->state<T>(); }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
        virtual void *get() = 0;
    };
    template <typename T> struct Slot : SlotBase {
        T value;
        void *get() override { return &value; }
    };

    Options m_options;
    std::vector<std::unique_ptr<SlotBase>> m_slots;
    std::unordered_map<std::type_index, size_t> m_index;
    AppContext *m_previous = nullptr;
};
