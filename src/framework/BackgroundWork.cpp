#include "framework/BackgroundWork.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QThread>
#include <exception>
#include <memory>

void BackgroundWork::run(QWidget *over, const QString &progressName, const QString &label, bool cancellable,
                         const std::function<void(Progress &)> &work)
{
    BackgroundWork relay;
    // A dialog of our own: QProgressDialog::setValue() runs processEvents() when modal.
    QDialog dialog(over);
    dialog.setObjectName(progressName);
    dialog.setWindowTitle(over ? over->windowTitle() : QString());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *text = new QLabel(label, &dialog);
    auto *bar = new QProgressBar(&dialog);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setMinimumWidth(300);
    auto *lay = new QVBoxLayout(&dialog);
    lay->addWidget(text);
    lay->addWidget(bar);
    if (cancellable) {
        auto *cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(cancel);
        lay->addLayout(row);
        connect(cancel, &QPushButton::clicked, &relay, [&relay, cancel, text] {
            relay.m_cancelled = true;
            cancel->setEnabled(false);
            text->setText(QStringLiteral("正在取消..."));
        });
    }
    // Escape or the window's close would hide the dialog while the work goes on.
    connect(&dialog, &QDialog::rejected, &dialog, &QDialog::show, Qt::QueuedConnection);
    connect(&relay, &BackgroundWork::reported, bar, [bar](int percent) {
        if (percent < 0) {
            bar->setRange(0, 0); // busy: the length of the work is unknown
            return;
        }
        if (bar->maximum() == 0)
            bar->setRange(0, 100);
        bar->setValue(percent);
    });
    dialog.show();

    Progress progress(&relay);
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued to this thread, so an end before exec() still ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The window-modal progress window keeps the user's hands off `over`.
    worker->start();
    loop.exec();
    worker->wait();
    disconnect(&dialog, &QDialog::rejected, nullptr, nullptr);
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
}
