/*
 * Builds a browse window listing patients due for a return visit and lets the user record a call
 * or book the current patient. The constructor sets a first statement, the grid columns, a filter
 * bar and a hidden call panel; prepare() then adds the doctors to the filter. From there query()
 * turns the filter into a new statement and rereads the list. The call panel works in two steps,
 * openCallPanel() clearing and showing it and saveCall() storing the entry and rereading. Both
 * steps and bookCurrent() work on the row that is current in ADOQueryMaster.
 */
#include "appointments/TfmRecallList.h"

#include "appointments/TfmAddYY.h"
#include "catalogues/Doctors.h"
#include "common/FloatingPanel.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmRecallList::TfmRecallList(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmRecallList"));
    setWindowTitle(kTitle);
    resize(1180, 660);
    setHint(QStringLiteral("Oral_Patient"));
    const QDate today = ctx.clock.today();
    // These arguments must match the starting state of the filter widgets built below: today to
    // today plus 7 with overdue included. Opened on 1 March, the list runs to 8 March, and
    // pressing btnQuery untouched asks for the same rows.
    const ListStatement s = Recalls::dueStatement(today, today.addDays(7), true);
    setListSql(s.sql, s.values);
    ADOQueryMaster->setReadInBackground(true); // the overdue of a big clinic run to many thousands
    for (const char *f : {"Last_Seen", "Recall_Due"})
        ADOQueryMaster->setFieldType(QString::fromLatin1(f), ColumnType::DateTime);
    ADOQueryMaster->setFieldType(QStringLiteral("Doctor_Name"), ColumnType::Text);
    // The state is worked out per row from the clock and is not part of the statement. Only a due
    // day before today counts as overdue: with today the 10th, a row due on the 9th reads "已超期"
    // and one due on the 10th reads "到期".
    ADOQueryMaster->addComputedField(QStringLiteral("Recall_State"), ColumnType::Text, [this](const RecordSet &, int row) {
        return QVariant(dueOf(row) < this->ctx().clock.today() ? QStringLiteral("已超期") : QStringLiteral("到期"));
    });
    const QString day = QStringLiteral("yyyy-MM-dd");
    setColumns({GridColumn(QStringLiteral("hz_blh"), QStringLiteral("病历号")).wide(90),
                GridColumn(QStringLiteral("hz_Name"), QStringLiteral("患者姓名")).count().wide(90),
                GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(44),
                GridColumn(QStringLiteral("hz_Tel"), QStringLiteral("电话")).wide(110),
                GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机")).wide(110),
                GridColumn(QStringLiteral("Doctor_Name"), QStringLiteral("医生")).wide(80),
                GridColumn(QStringLiteral("hz_RecallMonths"), QStringLiteral("间隔(月)")).wide(60),
                GridColumn(QStringLiteral("Last_Seen"), QStringLiteral("上次就诊")).fmt(day).wide(90),
                GridColumn(QStringLiteral("Recall_Due"), QStringLiteral("应复诊日期")).fmt(day).wide(90),
                GridColumn(QStringLiteral("Recall_State"), QStringLiteral("状态"))
                    .wide(60)
                    .shade([](const QVariant &v) {
                        // Compares with the exact text the computed field yields, so the two
                        // literals have to change together. The invalid QColor stands for no
                        // shading.
                        return v.toString() == QStringLiteral("已超期") ? QColor(0xf8, 0xd0, 0xd0) : QColor();
                    }),
                GridColumn(QStringLiteral("Call_Date"), QStringLiteral("上次回访")).fmt(QStringLiteral("yyyy-MM-dd HH:mm")).wide(120),
                GridColumn(QStringLiteral("Call_Result"), QStringLiteral("回访结果")).wide(70),
                GridColumn(QStringLiteral("Call_Memo"), QStringLiteral("回访备注")).wide(200)});
    for (QAction *a : {nAdd, nEdit, nDel, nFind})
        a->setVisible(false);

    // The cast relies on the base class giving pnlTop a horizontal layout. Starting two places
    // before the end keeps the last two items of the bar behind the filter: with 5 items the first
    // widget goes in at index 3, the next at 4, and so on in the order of the put() calls.
    auto *top = static_cast<QHBoxLayout *>(pnlTop->layout());
    int at = top->count() - 2;
    auto put = [&](QWidget *w) { top->insertWidget(at++, w); };
    auto dateEdit = [&](const char *name, const QString &caption, const QDate &d) {
        auto *e = Named(new QDateEdit(d, pnlTop), QString::fromLatin1(name), caption);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    };
    put(new QLabel(QStringLiteral("应复诊日期从:"), pnlTop));
    put(dtFrom = dateEdit("dtFrom", QStringLiteral("应复诊日期从"), today));
    put(new QLabel(QStringLiteral("到:"), pnlTop));
    put(dtTo = dateEdit("dtTo", QStringLiteral("到"), today.addDays(7)));
    put(cbOverdue = Named(new QCheckBox(QStringLiteral("含已超期"), pnlTop), QStringLiteral("cbOverdue")));
    cbOverdue->setChecked(true);
    put(new QLabel(QStringLiteral("医生:"), pnlTop));
    put(cbDoctor = Named(new QComboBox(pnlTop), QStringLiteral("cbDoctor"), QStringLiteral("医生")));
    // The null data marks "no doctor chosen"; query() tests for it, so this entry must not carry
    // an id.
    cbDoctor->addItem(QStringLiteral("全部医生"), QVariant());
    put(btnQuery = Named(new QPushButton(QStringLiteral("查询"), pnlTop), QStringLiteral("btnQuery")));
    // In a dialog an auto-default button can be triggered by Enter pressed in another field, which
    // is switched off here.
    btnQuery->setAutoDefault(false);

    addBottomButton(QStringLiteral("记录回访"), QStringLiteral("btnCall"), [this] { openCallPanel(); });
    addBottomButton(QStringLiteral("登记预约"), QStringLiteral("btnBook"), [this] { bookCurrent(); });
    addMenuButton(QStringLiteral("编辑"));

    pnlCall = Named(new FloatingPanel(QStringLiteral("    记录回访"), this), QStringLiteral("pnlCall"), QStringLiteral("记录回访"));
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("回访结果:"), pnlCall), 0, 0);
    cbResult = Named(new QComboBox(pnlCall), QStringLiteral("cbResult"), QStringLiteral("回访结果"));
    cbResult->addItems(Recalls::results());
    // Filling an empty combo box selects its first entry, so the selection is taken back to leave
    // no outcome preset.
    cbResult->setCurrentIndex(-1);
    form->addWidget(cbResult, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("回访备注:"), pnlCall), 1, 0);
    edtMemo = Named(new QLineEdit(pnlCall), QStringLiteral("edtMemo"), QStringLiteral("回访备注"));
    edtMemo->setMinimumWidth(280);
    form->addWidget(edtMemo, 1, 1);
    pnlCall->body()->addLayout(form);
    btnCallOk = Named(new QPushButton(QStringLiteral("确定"), pnlCall), QStringLiteral("btnCallOk"));
    btnCallOk->setAutoDefault(false);
    pnlCall->body()->addWidget(btnCallOk, 0, Qt::AlignRight);
    pnlCall->hide();

    connect(btnQuery, &QPushButton::clicked, this, &TfmRecallList::query);
    connect(btnCallOk, &QPushButton::clicked, this, &TfmRecallList::saveCall);
}

void TfmRecallList::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmRecallList>(ctx, owner);
}

void TfmRecallList::prepare()
{
    // The doctors are appended behind "全部医生", which stays the current entry, so the filter still
    // agrees with the statement set in the constructor.
    for (const Doctor &d : Doctors::all(ctx().db))
        cbDoctor->addItem(d.name, d.id);
    TfmBaseChildBrowse::prepare();
}

QDate TfmRecallList::dueOf(int row) const
{
    // Dropping the time of day makes the comparison with today one of whole days.
    return ADOQueryMaster->value(row, QStringLiteral("Recall_Due")).toDateTime().date();
}

void TfmRecallList::query()
{
    // Null data comes from "全部医生" and becomes nullopt, meaning no doctor filter; another entry
    // passes its doctor's id. ShowAll() also ends up here, so it keeps to the filter as it is set.
    const QVariant doctor = cbDoctor->currentData();
    const ListStatement s = Recalls::dueStatement(dtFrom->date(), dtTo->date(), cbOverdue->isChecked(),
                                                  doctor.isNull() ? std::nullopt : std::optional<qint64>(doctor.toLongLong()));
    reopenWith(s.sql, s.values, kFindError);
}

void TfmRecallList::openCallPanel()
{
    // The selection is checked before the right, so without a current row the user is asked for a
    // patient first, whatever the rights are.
    if (ADOQueryMaster->currentRow() < 0) {
        ctx().prompter.MsgWarn(kNoPatient);
        return;
    }
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppend);
        return;
    }
    // The panel is one widget reused for each call; without this reset the outcome and memo of the
    // previous patient would still stand in it.
    cbResult->setCurrentIndex(-1);
    edtMemo->clear();
    pnlCall->popUp(rect());
    pnlCall->raise();
}

bool TfmRecallList::saveCall()
{
    // The patient is read at saving time and not remembered from openCallPanel(), so the call
    // belongs to the row that is current when the button is pressed. Selection and right are
    // checked again because this public method can be called without the panel.
    const qint64 patient = ADOQueryMaster->currentId();
    if (patient < 0) {
        ctx().prompter.MsgWarn(kNoPatient);
        return false;
    }
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppend);
        return false;
    }
    // When the step reports failure, the method returns before hiding the panel, so the typed
    // outcome and memo stay for another try. With no outcome chosen, currentText() hands over an
    // empty string.
    if (!runStoreStep(ctx().prompter, [&] {
            return Recalls::recordCall(ctx().db, ctx().login, patient, ctx().clock.now(), cbResult->currentText(),
                                       edtMemo->text().trimmed());
        }))
        return false;
    pnlCall->hide();
    // Rereading brings the call just stored into the columns for the last call.
    reopenList();
    return true;
}

void TfmRecallList::bookCurrent()
{
    const qint64 patient = ADOQueryMaster->currentId();
    if (patient < 0) {
        ctx().prompter.MsgWarn(kNoPatient);
        return;
    }
    TfmAddYY::openEntryFor(ctx(), this, patient, ADOQueryMaster->value(QStringLiteral("hz_Name")).toString());
}
