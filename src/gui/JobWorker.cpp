/*
 * Carries a job's reports from its thread to this object's: Post fills a locked list, a queued
 * call empties it, and signals are emitted from there. running_ has no lock, so Start and Stop
 * belong on this object's thread.
 */
#include "gui/JobWorker.h"

#include <utility>

namespace tarvelin {

JobWorker::JobWorker(QObject* parent) : QObject(parent) {
    progress_ = {.stage =
                     [this](JobStage stage) {
                         Post({true, stage, 0});
                     },
                 .percent =
                     [this](int percent) {
                         Post({false, JobStage::LoadingSettings, percent});
                     },
                 .halted = &halted_};
}

JobWorker::~JobWorker() {
    Stop();
    runner_.Wait();
}

bool JobWorker::Start(std::function<void(const Progress&)> job) {
    if (running_) return false;
    halted_.store(false);
    // DeliverEnd is queued, so even a job that returns at once cannot clear running_ before it is
    // set here.
    running_ = runner_.Start([this, job = std::move(job)] {
        job(progress_);
        QMetaObject::invokeMethod(this, "DeliverEnd", Qt::QueuedConnection);
    });
    return running_;
}

void JobWorker::Stop() {
    if (running_) halted_.store(true);
}

void JobWorker::Post(const Report& report) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = reports_.empty();
        reports_.push_back(report);
    }
    // One wake-up takes every report that came before it is handled.
    if (first) QMetaObject::invokeMethod(this, "DeliverProgress", Qt::QueuedConnection);
}

void JobWorker::DeliverProgress() {
    std::vector<Report> reports;
    {
        std::lock_guard lock(mutex_);
        // The swap lets the signals go out without the lock, and leaves the list empty, so the
        // next Post queues a new wake-up.
        reports.swap(reports_);
    }
    for (const Report& report : reports) {
        if (report.isStage) {
            emit stageReached(report.stage);
        } else {
            emit percentReached(report.percent);
        }
    }
}

void JobWorker::DeliverEnd() {
    // The thread is joined first: what the job wrote is then the window's to read.
    runner_.Wait();
    DeliverProgress();
    // Cleared before the signal, so that a slot of finished() can start the next job.
    running_ = false;
    emit finished();
}

}  // namespace tarvelin
