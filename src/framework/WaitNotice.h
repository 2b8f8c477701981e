#pragma once

#include <QString>
#include <memory>

class QWidget;

// The small notice "数据处理中..." shown while a window is created or long work
// runs. It does not block: it appears when constructed and goes when destroyed.
class WaitNotice {
public:
    static inline const QString kText = QStringLiteral("数据处理中...");

    explicit WaitNotice(QWidget *near = nullptr, const QString &text = kText);
    ~WaitNotice();
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;

    // The notice window while it is shown (tests look for it).
    QWidget *widget() const { return m_widget.get(); }

private:
    std::unique_ptr<QWidget> m_widget;
};
