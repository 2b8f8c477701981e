#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

// Long work (backup, restore, compaction, renumbering, export) runs on a worker
// thread while a modal progress window keeps the program painting; there is no
// processEvents() loop. The work reports its progress through the Progress it
// is handed (safe from the worker: the value reaches the window as a queued
// signal) and, when it can stop safely, asks cancelled() between its steps.
//
// A QSqlDatabase connection serves only the thread that opened it: work that
// needs the database opens its own Database from the same options.
class BackgroundWork : public QObject {
    Q_OBJECT
public:
    class Progress {
    public:
        // percent 0..100, or -1 while the length of the work is unknown.
        void report(int percent) { emit m_owner->reported(percent); }
        bool cancelled() const { return m_owner->m_cancelled.load(); }

    private:
        friend class BackgroundWork;
        explicit Progress(BackgroundWork *owner) : m_owner(owner) {}
        BackgroundWork *m_owner;
    };

    // Runs work on a worker thread and returns when it ended. The progress window
    // (objectName progressName) shows label, modal over `over`; cancellable adds
    // its 取消 button. An exception thrown by the work is thrown again here.
    static void run(QWidget *over, const QString &progressName, const QString &label, bool cancellable,
                    const std::function<void(Progress &)> &work);

signals:
    void reported(int percent);

private:
    BackgroundWork() = default;
    std::atomic<bool> m_cancelled{false};
};
