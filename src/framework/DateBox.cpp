#include "framework/DateBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
// The earliest date stands for "no date"; it is shown as an empty box.
const QDate kEmpty(1900, 1, 1);
}

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmpty);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_loading)
            emit dateEdited(d == kEmpty ? QDate() : d);
    });
}

void DateBox::setNullableDate(const QDate &date)
{
    m_loading = true;
    setDate(date.isValid() && date > kEmpty ? date : kEmpty);
    m_loading = false;
}

QDate DateBox::nullableDate() const
{
    return date() == kEmpty ? QDate() : date();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && event->key() == Qt::Key_Delete) {
        setDate(kEmpty);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    // An empty box opens its calendar on today, not in 1900.
    if (!isReadOnly() && date() == kEmpty && m_today.isValid() && calendarWidget())
        calendarWidget()->setSelectedDate(m_today);
    QDateEdit::mousePressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // An empty box has no date parts to step through: Tab leaves it.
    if (date() == kEmpty)
        return QAbstractSpinBox::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}
