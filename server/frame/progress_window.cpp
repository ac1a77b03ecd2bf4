/*
 * Runs a progress view on a thread of its own and passes commands to it from other threads.
 * SendToWindow finds the window through two globals and answers 0 when either is unset; otherwise
 * Send queues a message and blocks until ThreadMain has carried it out. Once handed over, the view
 * is used by that thread alone. Destruction sends kQuit and then joins the thread, so commands
 * queued ahead of it are carried out first.
 */
#include "server/frame/progress_window.h"

#include <string>

#include "platform/thread_name.h"

std::atomic<platform::ProgressView*> g_progressWindowHandle{nullptr};

namespace {
// The window that owns the handle; messages for the handle go to its thread.
std::atomic<ProgressWindow*> g_progressWindow{nullptr};

// The status text shared by every caller on the main thread (the send is synchronous, so
// it is not reused before the window has taken the text).
std::mutex g_statusMutex;
std::string g_statusText;

int SendToWindow(ProgressWindow::Command command, int value, const char* text) {
    if (g_progressWindowHandle.load(std::memory_order_acquire) == nullptr) return 0;
    ProgressWindow* window = g_progressWindow.load(std::memory_order_acquire);
    if (window == nullptr) return 0;
    window->Send(command, value, text);
    return 1;
}
}  // namespace

ProgressWindow::ProgressWindow(std::unique_ptr<platform::ProgressView> view) {
    // Stored before the thread starts, yet SendToWindow sends nothing until ThreadMain has set the
    // handle as well; calls before that return 0.
    g_progressWindow.store(this, std::memory_order_release);
    thread_ = std::thread([this, v = std::move(view)]() mutable {
        platform::NameThisThread("zq progress");
        ThreadMain(std::move(v));
    });
}

ProgressWindow::~ProgressWindow() {
    Send(Command::kQuit, 0, nullptr);
    thread_.join();
    ProgressWindow* self = this;
    // Clears the global only if it still names this window, so a newer one stays registered.
    g_progressWindow.compare_exchange_strong(self, nullptr);
}

void ProgressWindow::Send(Command command, int value, const char* text) {
    Message message{command, value, text};
    std::unique_lock<std::mutex> lock(mutex_);
    // The queue holds the address of a message on this call's stack; the wait below keeps it alive
    // until the window thread has marked it done.
    queue_.push_back(&message);
    wake_.notify_all();
    wake_.wait(lock, [&] { return message.done; });
}

void ProgressWindow::ThreadMain(std::unique_ptr<platform::ProgressView> view) {
    if (!view) view = platform::ProgressView::OnStderr(kProgressWindowCaption);
    // The window appears as soon as it exists, with an empty status and no bar.
    view->Show(true);
    g_progressWindowHandle.store(view.get(), std::memory_order_release);

    bool running = true;
    while (running) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty(); });
        Message* message = queue_.front();
        queue_.pop_front();
        switch (message->command) {
            case Command::kSetProgress:
                view->SetProgress(message->value);
                break;
            case Command::kSetStatus:
                view->SetStatus(message->text);
                break;
            case Command::kShow:
                view->Show(message->value != 0);
                break;
            case Command::kQuit:
                g_progressWindowHandle.store(nullptr, std::memory_order_release);
                running = false;
                break;
        }
        message->done = true;
        // Senders and the window thread wait on the same condition variable, so waking just one
        // waiter could wake the wrong one.
        wake_.notify_all();
    }
    view.reset();
}

int SetStartupStatus(const char* text) {
    // Held through the send, so a second caller cannot change the text while the window thread
    // reads it.
    std::lock_guard<std::mutex> lock(g_statusMutex);
    g_statusText = text ? text : "";
    if (g_statusText.size() > platform::ProgressView::kMaxStatus) {
        g_statusText.resize(platform::ProgressView::kMaxStatus);
    }
    return SendToWindow(ProgressWindow::Command::kSetStatus, 0, g_statusText.c_str());
}

int SetStartupProgress(int value) {
    return SendToWindow(ProgressWindow::Command::kSetProgress, value, nullptr);
}

int ShowStartupWindow(bool visible) {
    return SendToWindow(ProgressWindow::Command::kShow, visible ? 1 : 0, nullptr);
}
