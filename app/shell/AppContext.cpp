#include "AppContext.h"

namespace {
AppContext *g_current = nullptr;
}

AppContext::AppContext() : AppContext(Options{}) {}

AppContext::AppContext(Options options) : m_options(std::move(options)) {
    m_previous = g_current;
    g_current = this;
}

AppContext::~AppContext() {
    // Later state may refer to earlier state, so it goes first.
    while (!m_slots.empty())
        m_slots.pop_back();
    g_current = m_previous;
}

AppContext *AppContext::current() { return g_current; }
