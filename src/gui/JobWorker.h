// Runs app/'s jobs for the window, one at a time, on a worker thread, and hands what they report back
// to the window's thread as signals: a stage or a percent as it comes, finished() once the job has
// returned and its thread is gone. The job keeps its outcome itself; it may be read from finished()
// on. The worker thread never waits for the window. Stop() asks the running job to end early: the
// scan and the builds look at the flag before each file, the DAT import as it reports how far it
// is, and each returns a stopped outcome; the start-up load and the copies of dropped files run to
// their end.
//
// The rule of the window while a job runs: from Start until finished() the application state is the
// job's. The window reads nothing of it and writes nothing to it; it has only what the job hands
// back, its reports as they come and its outcome (with the Snapshot of the list taken from it) once
// finished() has been emitted. A watch event, a click or a key that needs the state meanwhile waits
// in the window's one queue and is carried out when the job has ended; what would start another job
// is refused, as the busy state shows. Outcomes cross as values that the job no longer touches.
//
//   auto outcome = std::make_shared<ScanOutcome>();
//   worker.Start([this, outcome](const Progress& progress) { *outcome = RunScan(state_, progress); });
//   connect(&worker, &JobWorker::finished, ...);   // then present *outcome
//   worker.Stop();                                  // at closing: the job ends at its next file
#pragma once

#include <atomic>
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
    ~JobWorker() override;  // stops a running job and waits for it

    // Starts job on the worker thread with a Progress that reports through the signals and whose
    // halted flag Stop sets; false, and nothing started, while a job is running.
    bool Start(std::function<void(const Progress&)> job);
    // True from Start until finished() has been emitted.
    bool IsRunning() const { return running_; }
    // Asks the running job to stop; finished() follows as for any end. Nothing when no job runs.
    void Stop();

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
    std::atomic_bool halted_{false};
    Progress progress_;
    JobRunner runner_;
    bool running_ = false;
};

}  // namespace tarvelin
