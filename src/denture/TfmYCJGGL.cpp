/*
 * Assembles the order list from what ProcessOrders supplies: table name, calculated fields,
 * statement and columns. The constructor does this work once; orders are then added and edited in
 * TfmYCJGGL_Edit, the registered record editor.
 */
#include "denture/TfmYCJGGL.h"

#include "denture/ProcessOrders.h"
#include "denture/ProcessPanels.h"
#include "denture/TfmYCJGGL_Edit.h"

TfmYCJGGL::TfmYCJGGL(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setObjectName(QStringLiteral("fmYCJGGL"));
    setRecordEditor<TfmYCJGGL_Edit>(kNoRecord);
    setWindowTitle(kTitle);
    resize(1180, 640);
    setHint(ProcessOrders::kTable);
    // Today is passed as a function, not a value, so the fields can ask for the day again while
    // the window stays open.
    ProcessOrders::declareFields(*ADOQueryMaster, [this] { return this->ctx().clock.today(); });
    const ProcessOrders::Statement all = ProcessOrders::all();
    setListSql(all.sql, all.values);
    using namespace ProcessOrders;
    // Keep kPatientName first: the row count is put on columns[0] below.
    QList<GridColumn> columns = ProcessOrders::columns(
        {kPatientName, kUnitName, kObjectName, kColorName, kTakeManName, kDoctorName, QStringLiteral("Process_Days"),
         QStringLiteral("Process_Count"), QStringLiteral("Process_Price"), QStringLiteral("Process_PatientPrice"), kCostAmount,
         kPatientAmount, kProfit, QStringLiteral("Process_Date"), QStringLiteral("Process_FinishDate"), kDueDate, kDueState,
         QStringLiteral("Process_Memo")});
    // The list counts its rows under "患者" the way the other lists do.
    columns[0].count();
    setColumns(columns);
    OrderMarks::markDueRows(cxGridBrowse);
    addBottomButton(QStringLiteral("添加加工信息"), QStringLiteral("btnAddOrder"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmYCJGGL::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYCJGGL>(ctx, owner);
}
