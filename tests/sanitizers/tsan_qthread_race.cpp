// SPDX-License-Identifier: MIT
// A deliberate data race between a QThread and a slot on the main thread, the shape of a faulty
// worker hand-off. Run under ThreadSanitizer with scripts/sanitizers/tsan.supp, it must still be
// reported: a suppression that matches Qt's frames (QThread::start in the thread's creation
// stack, QObject's event delivery under the slot) would hide every race on our workers.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

volatile int shared_value = 0; // written by both threads without a lock: the race
// Relaxed flags order nothing for ThreadSanitizer; they only keep the worker alive until the main
// thread has written (a race with a thread that has already ended can go unreported).
std::atomic<bool> worker_wrote{false};
std::atomic<bool> main_wrote{false};

class RacyWorker : public QThread {
protected:
    void run() override {
        shared_value = 1;
        worker_wrote.store(true, std::memory_order_relaxed);
        while (!main_wrote.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RacyWorker worker;
    worker.start();
    QTimer::singleShot(0, &app, [&] {
        while (!worker_wrote.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
        shared_value = 2;
        main_wrote.store(true, std::memory_order_relaxed);
        worker.wait();
        app.quit();
    });
    return app.exec();
}
