#pragma once

#include <QDateEdit>

// A date box that can also be empty (a date not given): it shows nothing then,
// and Delete empties it.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    void setNullableDate(const QDate &date); // an invalid date empties the box
    QDate nullableDate() const;               // invalid when empty
    // The day an empty box's calendar opens on (the program's clock gives it).
    void setToday(const QDate &today) { m_today = today; }

signals:
    // The user changed the date (or emptied the box).
    void dateEdited(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool m_loading = false;
    QDate m_today;
};
