/*
 * Shows the orders not fitted yet with their step, due day and lateness, and lets the user move
 * them on or link them to a bill line. The step columns are computed from each row's dates through
 * stateFrom() and the ProcessSteps rules, not read from the database. The buttons lead to step()
 * and link(), which store through runStoreStep() and then reopen the list. Each reset of the list
 * runs narrow(), so the late-only view survives a reload while its box is ticked.
 */
#include "denture/TfmProcessSteps.h"

#include "common/FloatingPanel.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// Converts as ProcessSteps does when it reads an order, so the list and the stored step agree on
// the day.
QDate dayOf(const QVariant &v)
{
    return RecordSet::convert(v, ColumnType::DateTime).toDateTime().date();
}

// Takes the field lookup as a function, so that shown rows and loaded rows share one mapping. The
// names must match the columns selected by openOrders().
ProcessSteps::State stateFrom(const std::function<QVariant(const QString &)> &value)
{
    ProcessSteps::State s;
    s.ordered = dayOf(value(QStringLiteral("Process_Date")));
    s.labDays = value(QStringLiteral("Process_Days")).toInt();
    s.sent = dayOf(value(QStringLiteral("Process_SentDate")));
    s.received = dayOf(value(QStringLiteral("Process_ReceivedDate")));
    s.fitted = dayOf(value(QStringLiteral("Process_FittedDate")));
    s.reworks = value(QStringLiteral("Process_ReworkCount")).toInt();
    return s;
}

} // namespace

TfmProcessSteps::TfmProcessSteps(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    using namespace ProcessSteps;
    setObjectName(QStringLiteral("fmProcessSteps"));
    setWindowTitle(kTitle);
    resize(1180, 640);
    setHint(ProcessSteps::kTable);
    const ProcessOrders::Statement s = openOrders();
    setListSql(s.sql, s.values);
    for (const char *f : {"PatientName", "UnitName", "ObjectName"})
        ADOQueryMaster->setFieldType(QString::fromLatin1(f), ColumnType::Text);
    // The three computed fields derive the state from the row's own dates when asked, so they need
    // no column in the query.
    ADOQueryMaster->addComputedField(QStringLiteral("StepText"), ColumnType::Text, [this](const RecordSet &, int row) {
        return QVariant(stepText(stepOf(stateOf(row))));
    });
    // An order without a due day gives an empty value and so a blank cell.
    ADOQueryMaster->addComputedField(QStringLiteral("StepDue"), ColumnType::DateTime, [this](const RecordSet &, int row) {
        const QDate due = dueOf(stateOf(row));
        return due.isValid() ? QVariant(QDateTime(due, QTime(0, 0))) : QVariant();
    });
    // this-> is needed because the constructor's parameter ctx hides the member function of that
    // name.
    ADOQueryMaster->addComputedField(QStringLiteral("LateText"), ColumnType::Text, [this](const RecordSet &, int row) {
        return QVariant(lateText(stateOf(row), this->ctx().clock.today()));
    });
    const QString day = QStringLiteral("yyyy-MM-dd");
    // The lateness cell is shaded only when it has text; an invalid QColor means no shade.
    setColumns({GridColumn(QStringLiteral("PatientName"), QStringLiteral("患者")).count().wide(80),
                GridColumn(QStringLiteral("UnitName"), QStringLiteral("加工单位")).wide(120),
                GridColumn(QStringLiteral("ObjectName"), QStringLiteral("加工内容")).wide(100),
                GridColumn(QStringLiteral("Process_Count"), QStringLiteral("加工件数")).wide(60),
                GridColumn(QStringLiteral("Process_Date"), QStringLiteral("发生日期")).fmt(day).wide(90),
                GridColumn(QStringLiteral("Process_Days"), QStringLiteral("需要天数")).wide(60),
                GridColumn(QStringLiteral("Process_SentDate"), QStringLiteral("送出日期")).fmt(day).wide(90),
                GridColumn(QStringLiteral("Process_ReceivedDate"), QStringLiteral("收件日期")).fmt(day).wide(90),
                GridColumn(QStringLiteral("Process_ReworkCount"), QStringLiteral("返工次数")).wide(60),
                GridColumn(QStringLiteral("StepText"), QStringLiteral("当前步骤")).wide(70),
                GridColumn(QStringLiteral("StepDue"), QStringLiteral("本步到期")).fmt(day).wide(90),
                GridColumn(QStringLiteral("LateText"), QStringLiteral("超期情况"))
                    .wide(110)
                    .shade([](const QVariant &v) { return v.toString().isEmpty() ? QColor() : QColor(0xf8, 0xd0, 0xd0); }),
                GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("收费单号")).wide(130)});
    for (QAction *a : {nAdd, nEdit, nFind})
        a->setVisible(false);
    nDel->setVisible(false); // orders are deleted in 义齿加工管理

    auto *top = static_cast<QHBoxLayout *>(pnlTop->layout());
    // Inserts in front of the last two items of the bar. With 6 items, the label goes to 4, the
    // date to 5 and the check box to 6, and the old last two end up at 7 and 8. The bar must hold
    // at least two items already.
    int at = top->count() - 2;
    top->insertWidget(at++, new QLabel(QStringLiteral("日期:"), pnlTop));
    // Starts at today; step() takes the day of the action from here, so an earlier day can be
    // entered afterwards.
    dtStep = Named(new QDateEdit(ctx.clock.today(), pnlTop), QStringLiteral("dtStep"), QStringLiteral("日期"));
    dtStep->setCalendarPopup(true);
    dtStep->setDisplayFormat(day);
    top->insertWidget(at++, dtStep);
    cbLateOnly = Named(new QCheckBox(QStringLiteral("只显示超期"), pnlTop), QStringLiteral("cbLateOnly"));
    top->insertWidget(at++, cbLateOnly);

    const std::pair<Action, const char *> steps[] = {
        {Action::Send, "btnSend"}, {Action::Receive, "btnReceive"}, {Action::Fit, "btnFit"}, {Action::Rework, "btnRework"}};
    // The action is captured by copy, because the array is gone when the constructor ends and the
    // clicks come later.
    for (const auto &[action, name] : steps)
        addBottomButton(actionText(action), QString::fromLatin1(name), [this, action] { step(action); });
    addBottomButton(QStringLiteral("关联收费"), QStringLiteral("btnLinkCharge"), [this] { openLinkPanel(); });
    addMenuButton(QStringLiteral("编辑"));

    // Built once and kept hidden; openLinkPanel() fills it for the current order each time.
    pnlLink = Named(new FloatingPanel(QStringLiteral("    关联收费明细"), this), QStringLiteral("pnlLink"),
                    QStringLiteral("关联收费明细"));
    qyLines = new RecordSet(ctx, this);
    qyLines->setObjectName(QStringLiteral("qyLines"));
    grdLines = Named(new GridView(pnlLink), QStringLiteral("grdLines"), QStringLiteral("收费明细"));
    grdLines->setRecordSet(qyLines);
    grdLines->setColumns({GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("单号")).wide(130),
                          GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("日期")).fmt(day).wide(90),
                          GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("收费项目")).wide(120),
                          GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")).wide(70),
                          GridColumn(QStringLiteral("Charge_Count"), QStringLiteral("数量")).wide(50)});
    grdLines->setMinimumSize(520, 220);
    pnlLink->body()->addWidget(grdLines, 1);
    auto *buttons = new QHBoxLayout;
    btnUnlink = Named(new QPushButton(QStringLiteral("取消关联"), pnlLink), QStringLiteral("btnUnlink"));
    btnLink = Named(new QPushButton(QStringLiteral("关联"), pnlLink), QStringLiteral("btnLink"));
    // Keeps Enter from linking or unlinking by accident.
    for (QPushButton *b : {btnUnlink, btnLink})
        b->setAutoDefault(false);
    buttons->addWidget(btnUnlink);
    buttons->addStretch(1);
    buttons->addWidget(btnLink);
    pnlLink->body()->addLayout(buttons);
    pnlLink->hide();

    // Lambdas are used because link() takes a bool: connected directly, the signal's own argument
    // would arrive as unlink, and a double-click on record 3 would unlink the order.
    connect(btnLink, &QPushButton::clicked, this, [this] { link(); });
    connect(btnUnlink, &QPushButton::clicked, this, [this] { link(true); });
    connect(grdLines, &GridView::recordDoubleClicked, this, [this] { link(); });
    connect(cbLateOnly, &QCheckBox::toggled, this, &TfmProcessSteps::showLateOnly);
    // A reload would otherwise bring back the orders that are not late while the box is still
    // ticked.
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmProcessSteps::narrow);
}

void TfmProcessSteps::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmProcessSteps>(ctx, owner);
}

ProcessSteps::State TfmProcessSteps::stateOf(int row) const
{
    // row counts the rows as the list presents them, unlike stateOfLoaded().
    return stateFrom([&](const QString &f) { return ADOQueryMaster->value(row, f); });
}

ProcessSteps::State TfmProcessSteps::stateOfLoaded(int loadedRow) const
{
    // loadedRow counts the rows as read, which is the numbering narrow() needs to build its
    // filter.
    return stateFrom([&](const QString &f) { return ADOQueryMaster->loadedValue(loadedRow, ADOQueryMaster->fieldIndex(f)); });
}

void TfmProcessSteps::narrow()
{
    // m_narrowing stops a reset raised while the filter is being built from starting the work
    // again. A list that is already filtered is left alone.
    if (m_narrowing || !cbLateOnly->isChecked() || !ADOQueryMaster->isOpen() || ADOQueryMaster->isFiltered())
        return;
    ADOQueryMaster->finishReading(); // the range narrows every row read
    m_narrowing = true;
    // The due list: the late orders, the latest first.
    const QDate today = ctx().clock.today();
    // Row numbers are kept beside the days, as sorting would otherwise lose track of which order
    // is meant.
    std::vector<std::pair<int, int>> late; // (days late, loaded row)
    for (int r = 0; r < ADOQueryMaster->loadedRowCount(); ++r)
        if (const int days = ProcessSteps::daysLate(stateOfLoaded(r), today); days > 0)
            late.emplace_back(days, r);
    // The stable sort keeps equally late orders in the query's order, by order date. Rows 0, 3 and
    // 4 that are 2, 5 and 2 days late become 3, 0, 4.
    std::stable_sort(late.begin(), late.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<int> rows;
    rows.reserve(late.size());
    for (const auto &l : late)
        rows.push_back(l.second);
    ADOQueryMaster->setRowFilter(std::move(rows));
    m_narrowing = false;
}

void TfmProcessSteps::showLateOnly(bool on)
{
    // When the box is cleared it already reads as unchecked here, so a reset raised by removing
    // the filter can't narrow the list again.
    if (on)
        narrow();
    else
        ADOQueryMaster->clearRowFilter();
}

bool TfmProcessSteps::step(ProcessSteps::Action action)
{
    // A negative id means that no order is current.
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoOrder);
        return false;
    }
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return false;
    }
    // perform() checks the step again on the stored row, so a list that is out of date can't push
    // an order through a wrong step. Its refusal text goes back to runStoreStep(), and on failure
    // the list is not reopened.
    if (!runStoreStep(ctx().prompter, [&] {
            return ProcessSteps::perform(ctx().db, ctx().login, ctx().clock.now(), id, action, dtStep->date());
        }))
        return false;
    // The computed columns depend on the new dates, and an order just fitted has to drop out of
    // the list.
    reopenList();
    return true;
}

void TfmProcessSteps::openLinkPanel()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoOrder);
        return;
    }
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return;
    }
    // Offers only the lines of the order's own patient, the same condition linkChargeLine() checks
    // before storing.
    const ProcessOrders::Statement s =
        ProcessSteps::chargeLinesOf(ADOQueryMaster->value(QStringLiteral("Process_Patient")).toLongLong());
    // If the lines can't be read, the panel is not brought up, so the user never chooses from a
    // failed list.
    try {
        qyLines->close();
        qyLines->setSql(s.sql, s.values);
        qyLines->open();
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return;
    }
    // Moves to the line already linked, so that the user sees the present choice first.
    qyLines->locate(QStringLiteral("ID"), ADOQueryMaster->value(QStringLiteral("Process_ChargeLine")));
    pnlLink->popUp(rect());
    pnlLink->raise();
}

bool TfmProcessSteps::link(bool unlink)
{
    const qint64 order = ADOQueryMaster->currentId();
    // linkChargeLine() takes 0 as unlink, so unlinking works even when the patient has no bill
    // lines.
    const qint64 line = unlink ? 0 : qyLines->currentId();
    // Without an order, or without a line when linking, nothing happens and no message appears.
    if (order < 0 || (!unlink && line < 0))
        return false;
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return false;
    }
    if (!runStoreStep(ctx().prompter,
                      [&] { return ProcessSteps::linkChargeLine(ctx().db, ctx().login, ctx().clock.now(), order, line); }))
        return false;
    // Hidden only after a successful store; after a refusal the panel stays open for another
    // choice.
    pnlLink->hide();
    reopenList();
    return true;
}
