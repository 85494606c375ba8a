#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <exception>
#include <optional>
#include <utility>

namespace gc {

// Runs `work` on a thread of its own and returns what it gives, while the
// windows go on painting: the event loop turns meanwhile, holding back the
// user's input (clicks and keys wait until the work is done) under a busy
// cursor. An exception thrown by `work` comes out here. `work` must touch no
// widget and nothing the event loop may change while it runs.
template <typename Work> auto runOffThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    std::optional<Result> result;
    std::exception_ptr failure;
    QEventLoop loop;
    QThread *thread = QThread::create([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    thread->start();
    // The loop may end early when the application quits: the work is still
    // waited for.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    QGuiApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace gc
