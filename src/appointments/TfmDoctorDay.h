#pragma once

#include "appointments/DoctorDays.h"
#include "framework/TfmBaseChild.h"

#include <functional>

class AppointmentMovePanel;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QScrollArea;

// The time blocks of a doctor's day or week: one column per day, an hour grid,
// each appointment from its start over its length; overlapping ones framed red.
class DayBlocksView : public QWidget {
public:
    explicit DayBlocksView(QWidget *parent);

    void setBlocks(std::vector<DayBlock> blocks, const QDate &first, int days);
    const std::vector<DayBlock> &blocks() const { return m_blocks; }
    // The block under a point of the view, or -1.
    int blockAt(const QPoint &p) const;
    QRect blockRect(const DayBlock &b) const;
    void setSelected(qint64 id);
    std::function<void(qint64)> onPicked;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int dayWidth() const;

    std::vector<DayBlock> m_blocks;
    QDate m_first;
    int m_days = 1;
    int m_fromHour = 8;
    int m_toHour = 18;
    qint64 m_selected = 0;
};

// The doctor's day ("医生日程"): one doctor's appointments of a day or a week
// as time blocks; the status of the chosen one is set here and it is moved
// to another time or doctor (edit right).
class TfmDoctorDay : public TfmBaseChild {
    Q_OBJECT
public:
    TfmDoctorDay(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("医生日程");

    // The main menu's "医生日程": the window, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QComboBox *cbDoctor;
    QDateEdit *dtDay;
    QPushButton *btnPrev;  // "◀"
    QPushButton *btnNext;  // "▶"
    QPushButton *btnToday; // "今天"
    QPushButton *btnDay;   // "日"
    QPushButton *btnWeek;  // "周"
    QScrollArea *scroll;
    DayBlocksView *blocksView;
    QLabel *lblSummary;    // how many, how many overlap
    QLabel *lblSelected;   // the chosen appointment
    QComboBox *cbStatus;
    QPushButton *btnSetStatus; // "设置状态"
    QPushButton *btnMove;      // "改约"
    QPushButton *btnBook;      // "登记预约"
    AppointmentMovePanel *pnlMove;

    void setDoctor(qint64 doctor);
    void setDay(const QDate &day);
    void setWeek(bool week);
    bool isWeek() const { return m_week; }
    // Reads the doctor's day or week again.
    void reload();
    const std::vector<DayBlock> &blocks() const { return blocksView->blocks(); }
    void select(qint64 appointment);
    qint64 selected() const { return m_selected; }
    bool setCurrentStatus(int status);
    bool openMovePanel();

protected:
    bool checksRights() const override { return true; }
    void prepare() override;

private:
    const Appointment *selectedAppointment() const;
    void step(int direction);

    bool m_week = false;
    qint64 m_selected = 0;
};
