#pragma once

#include <QTimer>
#include <QWidget>

// A line of text scrolling from right to left, one step every 100 ms. Pointing
// at it pauses the scrolling; a click emits clicked().
class Marquee : public QWidget {
    Q_OBJECT
public:
    explicit Marquee(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    bool isRunning() const { return m_timer.isActive(); }
    void pause() { m_timer.stop(); }
    void resume() { m_timer.start(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void step();

    QString m_text;
    QTimer m_timer;
    int m_offset = 0;
};
