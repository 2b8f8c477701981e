/*
 * Changes the status or the time and doctor of one appointment on behalf of a window. setStatus()
 * and move() first go through allowed(), then let AppointmentBook do the writing inside
 * runStoreStep. AppointmentMovePanel collects the new time and doctor and stores them through the
 * same move(). The status column reads the computed field Status_Name, so a list needs
 * addStatusField() before it can show statusColumn().
 */
#include "appointments/AppointmentActions.h"

#include "appointments/AppointmentBook.h"
#include "catalogues/Doctors.h"
#include "common/AppContext.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"
#include "data/Database.h"
#include "framework/GridColumn.h"
#include "framework/RecordSet.h"
#include "framework/TfmBaseChildBrowse.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace AppointmentActions {

namespace {

// The right is tested before the selection, so a user without it is told that and not asked to
// select something. An id of 0 or less means no selection.
bool allowed(AppContext &ctx, bool canEdit, qint64 id)
{
    if (!canEdit) {
        ctx.prompter.MsgWarn(TfmBaseChildBrowse::kNoEdit);
        return false;
    }
    if (id <= 0) {
        ctx.prompter.MsgWarn(kNoAppointment);
        return false;
    }
    return true;
}

} // namespace

void addStatusField(RecordSet &list)
{
    list.addComputedField(QStringLiteral("Status_Name"), ColumnType::Text, [](const RecordSet &rs, int row) {
        // A row without a status counts as booked; an unknown code gives an empty name.
        const QVariant v = rs.value(row, QStringLiteral("Reservation_Status"));
        return QVariant(AppointmentStatus::name(v.isNull() ? AppointmentStatus::Booked : v.toInt()));
    });
}

GridColumn statusColumn()
{
    return GridColumn(QStringLiteral("Status_Name"), QStringLiteral("状态")).wide(60).shade([](const QVariant &v) {
        // The cell holds the status name and not its code, so the comparison is by name.
        return v.toString() == AppointmentStatus::name(AppointmentStatus::NoShow) ? QColor(0xf8, 0xd0, 0xd0) : QColor();
    });
}

bool setStatus(AppContext &ctx, bool canEdit, qint64 id, int status)
{
    if (!allowed(ctx, canEdit, id))
        return false;
    return runStoreStep(ctx.prompter, [&] {
        return ctx.db.service<AppointmentBook>().setStatus(id, status, ctx.login, ctx.clock.now());
    });
}

bool move(AppContext &ctx, bool canEdit, qint64 id, const QDateTime &at, qint64 doctor)
{
    if (!allowed(ctx, canEdit, id))
        return false;
    AppointmentBook &book = ctx.db.service<AppointmentBook>();
    if (!runStoreStep(ctx.prompter, [&] { return book.move(id, at, doctor, ctx.login, ctx.clock.now()); }))
        return false;
    // Moved; a clash it now makes is only worth a warning.
    runGuarded(ctx.prompter, [&] {
        // The appointment is read back for its length, which a move leaves unchanged. Its own id
        // is passed on as the exception, or it would clash with itself.
        const std::vector<Appointment> moved = book.byIds({id});
        if (!moved.empty()) {
            const std::vector<Appointment> clashes = book.clashes(doctor, at, moved.front().length(), id);
            if (!clashes.empty())
                ctx.prompter.MsgWarn(AppointmentBook::clashMessage(clashes));
        }
    });
    // The move is already committed, so the result is true whatever the clash check finds.
    return true;
}

} // namespace AppointmentActions

AppointmentMovePanel::AppointmentMovePanel(AppContext &ctx, std::function<bool()> canEdit, QWidget *parent)
    : FloatingPanel(QStringLiteral("    改约"), parent), m_ctx(ctx), m_canEdit(std::move(canEdit))
{
    setObjectName(QStringLiteral("pnlMove"));
    setAccessibleName(QStringLiteral("改约"));
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("新的预约时间:"), this), 0, 0);
    dtAt = Named(new QDateTimeEdit(this), QStringLiteral("dtMoveAt"), QStringLiteral("新的预约时间"));
    dtAt->setCalendarPopup(true);
    dtAt->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    form->addWidget(dtAt, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("医生:"), this), 1, 0);
    cbDoctor = Named(new QComboBox(this), QStringLiteral("cbMoveDoctor"), QStringLiteral("医生"));
    form->addWidget(cbDoctor, 1, 1);
    body()->addLayout(form);
    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnMoveOk"));
    btnOk->setAutoDefault(false);
    body()->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &AppointmentMovePanel::apply);
    hide();
}

bool AppointmentMovePanel::openFor(qint64 id, const QDateTime &at, qint64 doctor)
{
    if (!AppointmentActions::allowed(m_ctx, m_canEdit(), id))
        return false;
    // Doctors are read at the first opening and then kept. When the read fails the box stays
    // empty, so the next opening tries again.
    if (cbDoctor->count() == 0) {
        try {
            for (const Doctor &d : Doctors::all(m_ctx.db))
                cbDoctor->addItem(d.name, d.id);
        } catch (const DbError &e) {
            m_ctx.prompter.ShowError(e.message());
            return false;
        }
    }
    m_id = id;
    dtAt->setDateTime(at);
    // findData() gives -1 for a doctor who is not in the list, which leaves nothing selected.
    // apply() then passes 0 and the book refuses the move until a doctor is picked.
    cbDoctor->setCurrentIndex(cbDoctor->findData(doctor));
    popUp(parentWidget()->rect());
    raise();
    return true;
}

bool AppointmentMovePanel::apply()
{
    const QVariant doctor = cbDoctor->currentData();
    // After a refusal the panel stays open with the entered values, so they can be corrected.
    if (!AppointmentActions::move(m_ctx, m_canEdit(), m_id, dtAt->dateTime(), doctor.isValid() ? doctor.toLongLong() : 0))
        return false;
    hide();
    emit moved();
    return true;
}
