// The library's own hidden window: a private message queue in the host's
// thread. A message posted to it is delivered by PumpWaitingMessages, in the
// order posted, inside the call that pumps. There is no thread and no lock: a
// handler that posts and pumps again while it runs only adds to the queue; the
// messages are delivered by the pump that is already running.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

class HiddenWindow {
public:
    using Handler = std::function<long(unsigned message, std::uintptr_t wParam, void* lParam)>;

    explicit HiddenWindow(Handler handler) : m_Handler(std::move(handler)) {}
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    // Queues a message; always succeeds.
    bool Post(unsigned message, std::uintptr_t wParam, void* lParam);
    // Delivers every waiting message, including those posted meanwhile.
    void PumpWaitingMessages();

private:
    struct Message {
        unsigned message;
        std::uintptr_t wParam;
        void* lParam;
    };
    Handler m_Handler;
    std::deque<Message> m_Queue;
    bool m_Pumping = false;
};
