#pragma once

#include <QPointer>

#include <functional>

// A window made when it is first needed rather than at start: the program's windows that
// nobody sees at start cost nothing until then. The maker (set by whoever wires the windows)
// creates, connects and restores it; `->` and the conversion make it on first use,
// `created()` only looks.
template <class Window> class OnDemand {
public:
    using Maker = std::function<Window*()>;

    void setMaker(Maker maker) { m_maker = std::move(maker); }

    Window* get() {
        if (!m_window && m_maker)
            m_window = m_maker();
        return m_window;
    }
    Window* operator->() { return get(); }
    operator Window*() { return get(); }

    // The window if it exists, without making it.
    Window* created() const { return m_window; }

    // Takes a window made elsewhere (tests); nullptr also forgets the maker.
    OnDemand& operator=(Window* window) {
        m_window = window;
        if (!window)
            m_maker = nullptr;
        return *this;
    }

private:
    QPointer<Window> m_window;
    Maker m_maker;
};
