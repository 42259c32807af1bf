#include "platform/HiddenWindow.h"

bool HiddenWindow::Post(unsigned message, std::uintptr_t wParam, void* lParam) {
    m_Queue.push_back(Message{message, wParam, lParam});
    return true;
}

void HiddenWindow::PumpWaitingMessages() {
    if (m_Pumping)
        return; // the running pump delivers what was just posted
    // A handler that throws ends this pump, not every later one: the
    // messages still waiting are delivered by the next.
    struct Pumping {
        bool& flag;
        explicit Pumping(bool& f) : flag(f) { flag = true; }
        ~Pumping() { flag = false; }
    } pumping(m_Pumping);
    while (!m_Queue.empty()) {
        Message m = m_Queue.front();
        m_Queue.pop_front();
        if (m_Handler)
            m_Handler(m.message, m.wParam, m.lParam);
    }
}
