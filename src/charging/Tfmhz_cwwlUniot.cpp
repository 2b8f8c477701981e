/*
 * Lets the user find a patient, lists that patient's bills for a date range and builds a printable
 * statement of what was owed, added and paid. Typing in the search box refills qyPatients through
 * m_rows, and a change of its current row reloads qyBills. The button or a double click runs
 * makeStatement(), which reads the rows through ChargeQueries and copies them into the in-memory
 * mtStatement shown by grdStatement. Both paths take the patient from currentPatient() and the
 * range from dtFrom and dtTo. Printing takes pnlStatement as it stands, so it shows the statement
 * last generated.
 */
#include "charging/Tfmhz_cwwlUniot.h"

#include "charging/ChargeQueryParts.h"
#include "common/WindowRoutines.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "common/StoreGuard.h"
#include "framework/TfmBaseChildBrowse.h"
#include "framework/WidgetPrinter.h"
#include "patients/PatientListRows.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ChargeQueryParts;

namespace {

// Only amounts strictly below zero turn red: -0.01 does, while 0 and a blank cell get an invalid
// QColor, which names no colour.
QColor creditShade(const QVariant &v)
{
    // The text of a credit carries a minus sign.
    return !v.isNull() && v.toDouble() < 0 ? QColor(Qt::red) : QColor();
}

// The first text of each column is the field it reads and must match a field of statementTable();
// the second is only the heading, so 病历号 can stand under 单号. 期末应付 has no sum because it is a
// running balance: adding up successive balances would count the same debt again.
QList<GridColumn> statementColumns()
{
    const QString money = QStringLiteral("￥0.00");
    return {GridColumn(QStringLiteral("患者姓名"), QStringLiteral("患者姓名")),
            GridColumn(QStringLiteral("病历号"), QStringLiteral("单号")),
            GridColumn(QStringLiteral("收费类型"), QStringLiteral("收费类型")),
            GridColumn(QStringLiteral("期初应付"), QStringLiteral("期初应付")).fmt(money).sum(QStringLiteral("￥")),
            GridColumn(QStringLiteral("本期增加付款"), QStringLiteral("本期增加付款")).fmt(money).sum(QStringLiteral("￥")),
            GridColumn(QStringLiteral("本期已付"), QStringLiteral("本期已付")).fmt(money).sum(QStringLiteral("￥")),
            GridColumn(QStringLiteral("期末应付"), QStringLiteral("期末应付")).fmt(money).shade(creditShade),
            GridColumn(QStringLiteral("日期"), QStringLiteral("日期")).fmt(QStringLiteral("yyyy-MM-dd"))};
}

// These field names are repeated in statementColumns() and in the setValue() calls of
// makeStatement(), so a rename has to be made in all three.
RecordSet *statementTable(QObject *parent)
{
    return MakeMemTable({MemField(QStringLiteral("患者姓名"), ColumnType::Text),
                         MemField(QStringLiteral("病历号"), ColumnType::Text),
                         MemField(QStringLiteral("收费类型"), ColumnType::Text),
                         MemField(QStringLiteral("期初应付"), ColumnType::Double),
                         MemField(QStringLiteral("本期增加付款"), ColumnType::Double),
                         MemField(QStringLiteral("本期已付"), ColumnType::Double),
                         MemField(QStringLiteral("期末应付"), ColumnType::Double),
                         MemField(QStringLiteral("日期"), ColumnType::DateTime)},
                        parent);
}

// A missing amount becomes a null of type Double rather than 0, which keeps "nothing here" apart
// from a real zero; creditShade() also tests for that null.
QVariant amount(const std::optional<Money::Fen> &fen)
{
    return fen ? QVariant(Money::toDouble(*fen)) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace

Tfmhz_cwwlUniot::Tfmhz_cwwlUniot(AppContext &ctx, QWidget *owner) : TFormNoarMal(ctx, owner)
{
    setObjectName(QStringLiteral("fmhz_cwwlUniot"));
    setWindowTitle(kTitle);
    resize(1100, 640);
    auto *lay = new QHBoxLayout(client());

    auto *left = Named(new QGroupBox(QStringLiteral("患者查询定位"), client()), QStringLiteral("pnlPatients"));
    auto *ll = new QVBoxLayout(left);
    edtSearch = Named(new QLineEdit(left), QStringLiteral("edtSearch"), QStringLiteral("患者查询"));
    edtSearch->setToolTip(QStringLiteral("可输入姓名/首拼!"));
    edtSearch->setPlaceholderText(QStringLiteral("可输入姓名/首拼!"));
    ll->addWidget(edtSearch);
    qyPatients = new RecordSet(ctx, this);
    qyPatients->setObjectName(QStringLiteral("qyPatients"));
    m_rows = new PatientListRows(ctx, qyPatients, this);
    grdPatients = Named(new GridView(left), QStringLiteral("grdPatients"), QStringLiteral("患者"));
    grdPatients->setRecordSet(qyPatients);
    grdPatients->setFitToWidth(true);
    grdPatients->setColumns({GridColumn(QStringLiteral("hz_Name"), QStringLiteral("患者姓名")),
                             GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")),
                             GridColumn(QStringLiteral("hz_Tel"), QStringLiteral("联系电话"))});
    ll->addWidget(grdPatients, 1);
    left->setFixedWidth(300);
    lay->addWidget(left);

    auto *right = new QVBoxLayout;
    auto *range = Named(new QGroupBox(QStringLiteral("日期区间限制"), client()), QStringLiteral("pnlRange"));
    auto *rr = new QHBoxLayout(range);
    dtFrom = dateEdit(range, "dtFrom", QStringLiteral("开始日期"));
    dtTo = dateEdit(range, "dtTo", QStringLiteral("到"));
    // Opens on the last 30 days: if today is 31 March, the range starts on 1 March.
    dtFrom->setDate(ctx.clock.today().addDays(-30));
    dtTo->setDate(ctx.clock.today());
    rr->addWidget(dtFrom);
    rr->addWidget(new QLabel(QStringLiteral("到"), range));
    rr->addWidget(dtTo);
    btnReport = button(range, rr, "btnReport", QStringLiteral("生成报表"));
    btnPrint = button(range, rr, "btnPrint", QStringLiteral("打印"));
    rr->addStretch();
    right->addWidget(range);

    // The grid and the note about negative amounts share this panel because printer() is given the
    // panel as a whole; a widget added here is printed too.
    pnlStatement = Named(new QWidget(client()), QStringLiteral("pnlStatement"));
    auto *sl = new QVBoxLayout(pnlStatement);
    sl->setContentsMargins(0, 0, 0, 0);
    mtStatement = statementTable(this);
    grdStatement = Named(new GridView(pnlStatement), QStringLiteral("grdStatement"), QStringLiteral("患者历史缴费清单"));
    grdStatement->setRecordSet(mtStatement);
    grdStatement->setFitToWidth(true); // every column of the statement, dates too, without scrolling
    grdStatement->setColumns(statementColumns());
    grdStatement->setFooterVisible(true);
    sl->addWidget(grdStatement, 1);
    auto *note = new QLabel(QStringLiteral("特别说明:负数表示患者多付的款项!"), pnlStatement);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    sl->addWidget(note);
    right->addWidget(pnlStatement, 1);
    lay->addLayout(right, 1);

    qyBills = new RecordSet(ctx, this);
    qyBills->setObjectName(QStringLiteral("qyBills"));

    // Signals are connected last, when the date boxes and qyBills exist, since patientChanged()
    // uses them and could otherwise run on unset pointers while the window is being built.
    connect(edtSearch, &QLineEdit::textChanged, this, &Tfmhz_cwwlUniot::search);
    connect(qyPatients, &RecordSet::currentRowChanged, this, &Tfmhz_cwwlUniot::patientChanged);
    // The row number in the signal is dropped: makeStatement() works on the current row of
    // qyPatients.
    connect(grdPatients, &GridView::recordDoubleClicked, this, [this](int) { makeStatement(); });
    connect(btnReport, &QPushButton::clicked, this, &Tfmhz_cwwlUniot::makeStatement);
    connect(btnPrint, &QPushButton::clicked, this, &Tfmhz_cwwlUniot::print);
}

void Tfmhz_cwwlUniot::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<Tfmhz_cwwlUniot>(ctx, owner);
}

void Tfmhz_cwwlUniot::search(const QString &text)
{
    runGuarded(ctx().prompter, [&] {
        m_rows->search(text, PatientSearchIndex::Name | PatientSearchIndex::Initials);
    });
}

// Gives 0 when the list is closed or has no current row. The tests run in this order so that
// currentId() is asked only when there is a row to read.
qint64 Tfmhz_cwwlUniot::currentPatient() const
{
    return qyPatients->isOpen() && qyPatients->currentRow() >= 0 ? qyPatients->currentId() : 0;
}

// With no current patient the id passed on is 0, and the query is still set and opened, so qyBills
// does not keep the previous patient's bills after a successful open.
void Tfmhz_cwwlUniot::patientChanged()
{
    const ChargeStatement s = ChargeQueries::patientBills(currentPatient(), qMakePair(dtFrom->date(), dtTo->date()));
    qyBills->setSql(s.sql, s.values);
    runGuarded(ctx().prompter, [&] { qyBills->open(); });
}

void Tfmhz_cwwlUniot::makeStatement()
{
    const qint64 id = currentPatient();
    // 0 from currentPatient() means nobody is chosen, so the button does nothing and the statement
    // on screen stays.
    if (id <= 0)
        return;
    QList<StatementRow> rows;
    // The rows are read in full before mtStatement is touched. If the read fails, the method
    // leaves here and the earlier statement remains instead of an empty or half-filled one.
    if (!runGuarded(ctx().prompter, [&] {
        rows = ChargeQueries::statement(ctx().db, id, qyPatients->value(QStringLiteral("hz_Name")).toString(), dtFrom->date(),
                                        dtTo->date());
    }))
        return;
    // A fresh table each time: generating twice gives the same rows.
    mtStatement->close();
    mtStatement->open();
    for (const StatementRow &r : rows) {
        mtStatement->append();
        mtStatement->setValue(QStringLiteral("患者姓名"), r.patient);
        mtStatement->setValue(QStringLiteral("病历号"), r.number);
        mtStatement->setValue(QStringLiteral("收费类型"), r.kind);
        mtStatement->setValue(QStringLiteral("期初应付"), amount(r.opening));
        mtStatement->setValue(QStringLiteral("本期增加付款"), amount(r.added));
        mtStatement->setValue(QStringLiteral("本期已付"), amount(r.paid));
        // The closing balance is the one amount that is not optional, so it skips amount() and is
        // written on every row.
        mtStatement->setValue(QStringLiteral("期末应付"), Money::toDouble(r.closing));
        // A row without a valid date stores a null DateTime, which keeps the type of the column.
        mtStatement->setValue(QStringLiteral("日期"), r.date.isValid() ? QVariant(r.date) : QVariant(QMetaType(QMetaType::QDateTime)));
        mtStatement->post();
    }
    // Appending leaves the cursor on the last row, so it is moved back to the top.
    mtStatement->first();
}

// Builds a new printer on each call and hands it to the caller, who owns it. The caption reads
// like "日期区间:2024-03-01--2024-03-31".
std::unique_ptr<WidgetPrinter> Tfmhz_cwwlUniot::printer()
{
    auto p = std::make_unique<WidgetPrinter>(ctx(), pnlStatement);
    p->setTitle(QStringLiteral("患者历史缴费清单"));
    p->setCaption(QStringLiteral("日期区间:") + dtFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("--")
                  + dtTo->date().toString(QStringLiteral("yyyy-MM-dd")));
    p->setDocName(QStringLiteral("患者历史缴费清单"));
    return p;
}

void Tfmhz_cwwlUniot::print()
{
    if (!CanPrint) {
        ctx().prompter.MsgWarn(TfmBaseChildBrowse::kNoPrint);
        return;
    }
    // Every row prints, not only those the grid has room for on screen: the
    // statement panel is laid out at its full height while it prints.
    const QSize old = pnlStatement->size();
    // The layout is redone first so that the heights measured below are current. The loop then
    // adds up row by row until indexBelow() gives an invalid index; an empty statement has no
    // first index and adds nothing.
    QTreeView *view = grdStatement->view();
    view->doItemsLayout();
    int rowsHeight = 0;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
        rowsHeight += view->visualRect(i).height();
    // With 40 rows of 24 pixels in a viewport of 500, extra is 960 - 500 = 460 and the panel grows
    // by 464. When the rows already fit, extra is zero or negative and the size is left alone.
    const int extra = rowsHeight - view->viewport()->height();
    if (extra > 0)
        pnlStatement->resize(old.width(), old.height() + extra + 4);
    // The temporary printer lives until the end of this statement, and the panel gets its old size
    // back only after preview() returns.
    printer()->preview(this);
    if (extra > 0)
        pnlStatement->resize(old);
}
