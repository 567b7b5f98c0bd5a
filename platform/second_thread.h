#pragma once
// Work done beside the calling thread. Under a limit on processes or on address space the
// system can refuse a new thread; the work then runs on the calling thread, and since every
// site splits its work the same way either way, the result is the same.

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace vozedu::platform {

// work on a second thread from construction to Wait, or on the calling thread at Wait when no
// thread is wanted or none can be started. Wait raises what work raised, on the calling thread.
// When the caller leaves by an error of its own first, the destructor only waits for the work
// to end: that error is the one a single pass would have met first.
class SecondThread {
public:
    SecondThread(bool wanted, std::function<void()> work) : work_(std::move(work)) {
        if (!wanted) return;
        try {
            thread_ = std::thread([this] {
                try {
                    work_();
                } catch (...) {
                    error_ = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread: the work waits for Wait.
        }
    }
    SecondThread(const SecondThread&) = delete;
    SecondThread& operator=(const SecondThread&) = delete;
    ~SecondThread() {
        if (thread_.joinable()) thread_.join();
    }

    // Whether the work runs on a thread of its own (until Wait).
    bool Started() const { return thread_.joinable(); }

    void Wait() {
        if (!thread_.joinable()) return work_();
        thread_.join();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    std::function<void()> work_;
    std::thread thread_;
    std::exception_ptr error_;
};

} // namespace vozedu::platform
