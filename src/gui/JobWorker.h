// Runs app/'s jobs for the window, one at a time, on a worker thread, and hands what they report back
// to the window's thread as signals: a stage or a percent as it comes, finished() once the job has
// returned and its thread is gone. The job keeps its outcome itself; it may be read from finished()
// on. The worker thread never waits for the window.
//
//   auto outcome = std::make_shared<ScanOutcome>();
//   worker.Start([this, outcome](const Progress& progress) { *outcome = RunScan(state_, progress); });
//   connect(&worker, &JobWorker::finished, ...);   // then present *outcome
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <QObject>

#include "app/JobRunner.h"
#include "app/Jobs.h"

namespace tarvelin {

class JobWorker : public QObject {
    Q_OBJECT

public:
    explicit JobWorker(QObject* parent = nullptr);
    ~JobWorker() override;  // waits for a running job

    // Starts job on the worker thread with a Progress that reports through the signals; false, and
    // nothing started, while a job is running.
    bool Start(std::function<void(const Progress&)> job);
    // True from Start until finished() has been emitted.
    bool IsRunning() const { return running_; }

signals:
    void stageReached(tarvelin::JobStage stage);
    void percentReached(int percent);
    void finished();

private slots:
    void DeliverProgress();
    void DeliverEnd();

private:
    struct Report {
        bool isStage;
        JobStage stage;
        int percent;
    };
    void Post(const Report& report);

    // The reports cross under this mutex rather than inside Qt's queued events, whose own locking
    // ThreadSanitizer does not see: only the wake-up goes through Qt.
    std::mutex mutex_;
    std::vector<Report> reports_;
    Progress progress_;
    JobRunner runner_;
    bool running_ = false;
};

}  // namespace tarvelin
