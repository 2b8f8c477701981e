/*
 * Shows the rows of one list statement in a grid and carries out the commands on them: add, edit,
 * delete, find, print, export, or pick a row for a caller. The statement must be set before
 * prepare(), which keeps it as m_initialSql and opens it; finding and showing all start from that
 * copy and go through reopenWith(). Rows keep arriving in the background, so output first passes
 * wholeListOrRefuse(). Keys typed on the grid come through eventFilter() to gridKey(), which
 * searches, picks or leaves them to TfmBase.
 */
#include "framework/TfmBaseChildBrowse.h"
#include "framework/Report.h"

#include <QInputMethodEvent>

#include "framework/GridExporter.h"
#include "common/StoreGuard.h"
#include "common/DateFormats.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kReadBroken =
    QStringLiteral("读取数据时出错,列表不完整,只列出了出错之前读到的记录。请刷新后再试!出错信息为: ");
const QString kIncompleteOutput = QStringLiteral("列表没有读全,不能打印或导出。请刷新后再试!");

} // namespace

QVariant PickedRow::value(const QString &field) const
{
    // A scan instead of a map lookup, because field names are compared without regard to case:
    // "id" finds "ID". An unknown field gives an invalid QVariant.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

qint64 PickedRow::id() const
{
    const QVariant v = value(QStringLiteral("ID"));
    // A missing ID field and a NULL both give -1, since an invalid QVariant counts as null.
    return v.isNull() ? -1 : v.toLongLong();
}

TfmBaseChildBrowse::TfmBaseChildBrowse(AppContext &ctx, QWidget *owner) : TfmBaseChild(ctx, owner)
{
    resize(960, 620);
    ADOQueryMaster = new RecordSet(ctx, this);
    ADOQueryMaster->setObjectName(QStringLiteral("ADOQueryMaster"));
    // A list opens with its first rows and the rest arrive while it is shown:
    // a year of charges must not freeze the window. Grid, footers and groups
    // follow the rows as they come; what sums every row waits for readingFinished.
    ADOQueryMaster->setReadInBackground(true);
    // An error that stops the reading leaves only the rows read before it: the
    // user is told, and printing and export refuse the list until it is read again.
    connect(ADOQueryMaster, &RecordSet::reset, this, [this] { m_incomplete = false; });
    connect(ADOQueryMaster, &RecordSet::readingFinished, this, [this](const QString &error) {
        if (error.isEmpty())
            return;
        // The flag is set before the error is shown, so printing and export are already refused
        // while the user reads it.
        m_incomplete = true;
        this->ctx().prompter.ShowError(kReadBroken + error);
    });

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setStyleSheet(QStringLiteral("#pnlTop { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f8fc, stop:1 #e3e9f3);"
                                         " border-bottom: 1px solid #b9c4d6; }"));
    m_title = new QLabel(pnlTop);
    QFont tf = m_title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    tf.setBold(true);
    m_title->setFont(tf);
    btnEdit = new QToolButton(pnlTop);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setText(QStringLiteral("编辑 &E"));
    btnEdit->setAccessibleName(QStringLiteral("编辑"));
    btnEdit->setPopupMode(QToolButton::InstantPopup);
    btnEdit->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(10, 6, 10, 6);
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(btnEdit);

    rpFind = new FindPanel(this);
    rpFind->hide();

    cxGridBrowse = new GridView(this);
    cxGridBrowse->setRecordSet(ADOQueryMaster);
    cxGridBrowse->setFooterVisible(true);
    // The view emits customContextMenuRequested only under this policy.
    cxGridBrowse->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    // This field only displays the search text. It takes no focus, so typing keeps going to the
    // grid, where gridKey() collects it.
    reLocate = new QLineEdit(cxGridBrowse);
    reLocate->setObjectName(QStringLiteral("reLocate"));
    reLocate->setAccessibleName(QStringLiteral("查找"));
    reLocate->setReadOnly(true);
    reLocate->setFocusPolicy(Qt::NoFocus);
    reLocate->setStyleSheet(QStringLiteral("QLineEdit { background: #fffbe6; border: 1px solid #c8a200; }"));
    reLocate->resize(160, reLocate->sizeHint().height());
    reLocate->hide();

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(8, 4, 8, 6);
    // The stretch stays the last item of the row; addBottomButton() counts on that when it inserts
    // in front of it.
    bottom->addStretch();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(pnlTop);
    lay->addWidget(rpFind);
    lay->addWidget(cxGridBrowse, 1);
    lay->addWidget(pnlBottom);

    // The cover and the print panel belong to no layout, so that they can lie over the list;
    // placeOverlays() sets their geometry.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("printCover"));
    m_cover->setStyleSheet(QStringLiteral("#printCover { background: rgba(0, 0, 0, 90); }"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    m_cover->hide();
    rzPrint = new PrintPanel(cxGridBrowse, this);
    rzPrint->hide();

    buildMenu();

    connect(cxGridBrowse, &GridView::recordDoubleClicked, this, [this] {
        if (isPicker())
            choose();
        else
            openRecord();
    });
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport and not from the view, which would be off by the header.
    connect(cxGridBrowse->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ppMEdit->popup(cxGridBrowse->view()->viewport()->mapToGlobal(pos)); });
    connect(rpFind, &FindPanel::findRequested, this, &TfmBaseChildBrowse::runFind);
    connect(rpFind, &FindPanel::showAllRequested, this, &TfmBaseChildBrowse::findShowAll);
    // Closing the panel only hides it; the result of a search stays in the list.
    connect(rpFind, &FindPanel::closeRequested, rpFind, &QWidget::hide);
    connect(rzPrint, &PrintPanel::previewRequested, this, &TfmBaseChildBrowse::previewClicked);
    connect(rzPrint, &PrintPanel::printRequested, this, &TfmBaseChildBrowse::printClicked);
    connect(rzPrint, &PrintPanel::closeRequested, this, [this] { showPrintPanel(false); });
    connect(this, &QWidget::windowTitleChanged, m_title, &QLabel::setText);
}

TfmBaseChildBrowse::~TfmBaseChildBrowse() = default;

void TfmBaseChildBrowse::buildMenu()
{
    ppMEdit = new QMenu(this);
    ppMEdit->setObjectName(QStringLiteral("ppMEdit"));
    auto action = [this](const char *name, const QString &caption, const QKeySequence &key, void (TfmBaseChildBrowse::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a); // shortcuts work while the menu is closed
        return a;
    };
    nAdd = action("nAdd", QStringLiteral("增加 &N"), QKeySequence(Qt::CTRL | Qt::Key_N), &TfmBaseChildBrowse::addClicked);
    nEdit = action("nEdit", QStringLiteral("修改 &E"), QKeySequence(Qt::CTRL | Qt::Key_E), &TfmBaseChildBrowse::editClicked);
    nDel = action("nDel", QStringLiteral("删除 &D"), QKeySequence(Qt::CTRL | Qt::Key_D), &TfmBaseChildBrowse::deleteClicked);
    nFind = action("nFind", QStringLiteral("查找... &F"), {}, &TfmBaseChildBrowse::findClicked);
    nAll = action("nAll", QStringLiteral("全部显示 &A"), {}, &TfmBaseChildBrowse::showAllClicked);
    nPrintView = action("nPrintView", QStringLiteral("打印及预览 &Y"), {}, &TfmBaseChildBrowse::printViewClicked);
    nImportExcel = action("nImportExcel", QStringLiteral("导出到Excel &C"), QKeySequence(Qt::CTRL | Qt::Key_L),
                          &TfmBaseChildBrowse::exportClicked);
    nRefresh = action("nRefresh", QStringLiteral("刷新 &S"), QKeySequence(Qt::CTRL | Qt::Key_R), &TfmBaseChildBrowse::refreshClicked);
    ppMEdit->addAction(nAdd);
    ppMEdit->addAction(nEdit);
    ppMEdit->addAction(nDel);
    ppMEdit->addSeparator();
    ppMEdit->addAction(nFind);
    ppMEdit->addAction(nAll);
    ppMEdit->addSeparator();
    ppMEdit->addAction(nPrintView);
    ppMEdit->addSeparator();
    ppMEdit->addAction(nImportExcel);
    ppMEdit->addAction(nRefresh);
    // The button and the right click open the same menu, so an action hidden in prepare() is gone
    // from both.
    btnEdit->setMenu(ppMEdit);
}

void TfmBaseChildBrowse::setHint(const QString &table)
{
    // The hint is kept even when it names no table, because the editor's mode string carries it.
    m_hint = table;
    // A list over something that is not one table (a report, a union) deletes nothing.
    if (Schema::table(table))
        ADOQueryMaster->setTable(table);
}

void TfmBaseChildBrowse::setListSql(const QString &sql, const QVariantList &values)
{
    ADOQueryMaster->setSql(sql, values);
}

void TfmBaseChildBrowse::setColumns(const QList<GridColumn> &columns)
{
    // The grid captions are the fields' labels everywhere else too: the find lists
    // and the listing shown before a delete.
    for (const GridColumn &c : columns)
        if (!c.caption.isEmpty())
            ADOQueryMaster->setFieldLabel(c.field, c.caption);
    cxGridBrowse->setColumns(columns);
}

QPushButton *TfmBaseChildBrowse::addBottomButton(const QString &caption, const QString &objectName,
                                                 const std::function<void()> &action)
{
    auto *b = new QPushButton(caption, pnlBottom);
    b->setObjectName(objectName);
    // The ampersand marks the shortcut letter and is no part of the spoken name: "增加 &N" becomes
    // "增加 N".
    b->setAccessibleName(QString(caption).remove(u'&'));
    auto *lay = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // With two buttons and the stretch the count is 3, so the new button goes in at index 2, after
    // the buttons and before the stretch.
    lay->insertWidget(lay->count() - 1, b);
    connect(b, &QPushButton::clicked, this, action);
    return b;
}

QPushButton *TfmBaseChildBrowse::addMenuButton(const QString &caption)
{
    btnEdit->hide();
    return addBottomButton(caption, QStringLiteral("btnMenu"), [this] { ppMEdit->popup(QCursor::pos()); });
}

// Wraps the grid in a horizontal row at its old place, so a window can put something beside it.
// Call it once: afterwards the grid is no longer a direct item of the outer layout and indexOf()
// would not find it.
QHBoxLayout *TfmBaseChildBrowse::gridRow()
{
    auto *lay = static_cast<QVBoxLayout *>(layout());
    // The index is read before the removal. In the layout as built it is 2, between the find panel
    // and the bottom bar, and the row goes back there with the same stretch.
    const int at = lay->indexOf(cxGridBrowse);
    lay->removeWidget(cxGridBrowse);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(cxGridBrowse, 1);
    lay->insertLayout(at, row, 1);
    return row;
}

void TfmBaseChildBrowse::prepare()
{
    // Taken before anything can search, these are what runFind() and ShowAll() return to. A
    // statement set later would not be known to them.
    m_initialSql = ADOQueryMaster->sql();
    m_initialValues = ADOQueryMaster->sqlValues();
    ADOQueryMaster->open();
    // The find lists are built from the record set's fields, so they come after opening.
    buildFindLists();
    rzPrint->fillColumns();
    const LoginContext &l = ctx().login;
    PageTexts t;
    t.headerCenter = l.CurrentCompanyName + windowTitle();
    t.headerLeft = QStringLiteral("打印日期 ") + DateFormats::dateText(ctx().clock.today());
    t.headerRight = QStringLiteral("第[页 #]页 共[总页数]页   ");
    rzPrint->setTexts(t);
    if (typeToSearch()) {
        // The view takes input methods only while an editable cell is current; ours
        // are read-only, so it is asked again after every move.
        QTreeView *view = cxGridBrowse->view();
        view->setAttribute(Qt::WA_InputMethodEnabled);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                [view] { view->setAttribute(Qt::WA_InputMethodEnabled); });
    }
    if (isPicker()) {
        pnlTop->hide();
        pnlBottom->hide();
        nFind->setVisible(false);
        nPrintView->setVisible(false);
        nDel->setVisible(false);
        cxGridBrowse->setFooterVisible(false);
        // Changing the flags hides a window that is already visible; here it has not been shown
        // yet.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowCloseButtonHint);
        resize(500, 300);
        // m_pickParam holds the search field before the first dash and the ID to start on after
        // it. From "Name-15" the row with ID 15 is sought; from "Name" the second section is empty
        // and nothing is.
        const QString id = m_pickParam.section(u'-', 1, 1).trimmed();
        if (!id.isEmpty())
            ADOQueryMaster->locate(QStringLiteral("ID"), id);
    }
}

void TfmBaseChildBrowse::buildFindLists()
{
    const QStringList before = m_findLabels;
    // The three lists run in step: the index chosen in the find panel is used by runFind() to read
    // the name and type of the same field. A field skipped below must be missing from all three.
    m_findFields.clear();
    m_findTypes.clear();
    m_findLabels.clear();
    for (int i = 0; i < ADOQueryMaster->fieldCount(); ++i) {
        const FieldDef &f = ADOQueryMaster->field(i);
        // Lookups and computed values are not columns of the statement: they cannot be searched in it.
        if (f.tag == 1 || f.kind != FieldDef::Kind::Data || !FindQuery::searchable(f.type))
            continue;
        m_findFields << f.name;
        m_findTypes << f.type;
        m_findLabels << f.label;
    }
    // Two fields with one label (a join, a caption reused) are told apart by their names.
    const QStringList labels = m_findLabels;
    // Counting runs over the copy, because renaming the first of two equal labels would leave the
    // second looking unique. Two fields A and B both labelled "日期" become "日期 (A)" and "日期 (B)".
    for (int i = 0; i < labels.size(); ++i)
        if (labels.count(labels.at(i)) > 1)
            m_findLabels[i] = labels.at(i) + QStringLiteral(" (") + m_findFields.at(i) + u')';
    if (m_findLabels != before) // the user's choices stay while the fields stay
        rpFind->setFieldLabels(m_findLabels);
}

QStringList TfmBaseChildBrowse::findLabels() const { return m_findLabels; }

void TfmBaseChildBrowse::showEvent(QShowEvent *event)
{
    TfmBaseChild::showEvent(event);
    // Only the first showing moves the focus to the grid; a window shown again keeps the focus
    // where it was.
    if (!m_shownOnce) {
        m_shownOnce = true;
        cxGridBrowse->view()->setFocus();
    }
    placeOverlays();
}

void TfmBaseChildBrowse::resizeEvent(QResizeEvent *event)
{
    TfmBaseChild::resizeEvent(event);
    placeOverlays();
}

void TfmBaseChildBrowse::placeOverlays()
{
    m_cover->setGeometry(rect());
    // The window's limit is applied last, so it wins over the wanted 620 x 360. A hint of 500 x
    // 300 gives 620 x 360 at (170, 130) in a 960 x 620 window, but 480 x 280 in one of 500 x 300.
    const QSize s = rzPrint->sizeHint().expandedTo(QSize(620, 360)).boundedTo(size() - QSize(20, 20));
    rzPrint->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    QWidget *vp = cxGridBrowse->view()->viewport();
    // The place is reckoned from the bottom of the viewport, above any scroll bar, then mapped
    // because the field is a child of the whole grid widget.
    const QPoint at = vp->mapTo(cxGridBrowse, QPoint(4, vp->height() - reLocate->height() - 4));
    reLocate->move(at);
}

// --- commands ---------------------------------------------------------------

void TfmBaseChildBrowse::addClicked()
{
    // The right is checked at the click. addRecord() checks none itself, so code that calls it
    // directly has to.
    if (!CanAppend) {
        ctx().prompter.MsgWarn(kNoAppend);
        return;
    }
    addRecord();
}

void TfmBaseChildBrowse::editClicked()
{
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return;
    }
    editRecord();
}

void TfmBaseChildBrowse::deleteClicked()
{
    if (!CanDelete) {
        ctx().prompter.MsgWarn(kNoDelete);
        return;
    }
    RecordSet *rs = ADOQueryMaster;
    if (rs->currentRow() < 0)
        return;
    runGuarded(ctx().prompter, [&] {
        // A row others still name is refused before the question.
        if (!rs->checkDeletable())
            return;
        if (ctx().prompter.MsgAskOKCancel(RecordListing(*rs, rs->currentRow()), QStringLiteral("删除提醒"))
            != PromptButton::Ok)
            return;
        rs->deleteCurrent();
    });
}

void TfmBaseChildBrowse::findClicked()
{
    rpFind->show();
    rpFind->rzCBFields->setFocus();
}

void TfmBaseChildBrowse::ShowAll()
{
    clearSearch();
    // Goes back to the window's own statement and so drops a search, unlike reopenList(), which
    // refreshes the statement now set.
    reopenWith(m_initialSql, m_initialValues, kRefreshError);
}

void TfmBaseChildBrowse::showAllClicked() { ShowAll(); }

void TfmBaseChildBrowse::refreshClicked() { reopenList(); }

bool TfmBaseChildBrowse::reopenList()
{
    try {
        ADOQueryMaster->refresh();
        // Reading again can bring other fields; the user's choices in the panel survive as long as
        // the labels are the same.
        buildFindLists();
        return true;
    } catch (const DbError &) {
        ctx().prompter.ShowMessage(kRefreshError);
        return false;
    }
}

// Tries another statement and falls back to the present one if it cannot be opened. The old SQL
// and its values are saved together, since the values belong to the placeholders of that SQL.
// Returns true only when the new statement is the one in use.
bool TfmBaseChildBrowse::reopenWith(const QString &sql, const QVariantList &values, const QString &errorPrefix)
{
    const QString oldSql = ADOQueryMaster->sql();
    const QVariantList oldValues = ADOQueryMaster->sqlValues();
    ADOQueryMaster->setSql(sql, values);
    try {
        ADOQueryMaster->open();
        return true;
    } catch (const DbError &e) {
        // kRefreshError is shown alone, as in reopenList(); other prefixes are followed by the
        // store's message.
        ctx().prompter.ShowMessage(errorPrefix == kRefreshError ? errorPrefix : errorPrefix + e.message());
    }
    // Nothing changes: the list keeps the rows it showed.
    ADOQueryMaster->setSql(oldSql, oldValues);
    // If the old statement fails to open as well, no second message appears; the user was told of
    // the failure just above and the caller gets false.
    try {
        ADOQueryMaster->open();
    } catch (const DbError &) {
    }
    return false;
}

void TfmBaseChildBrowse::runFind()
{
    const int f1 = rpFind->field1();
    // The first condition must be complete: a field, an operator and a value. The second is
    // optional, and without a second field c2 goes to the builder empty.
    if (f1 < 0 || rpFind->op1().isEmpty() || rpFind->value1().isEmpty()) {
        ctx().prompter.MsgWarn(kFindIncomplete);
        rpFind->rzEdValue->setFocus();
        return;
    }
    FindQuery::Condition c1{m_findFields.at(f1), m_findTypes.at(f1), rpFind->op1(), rpFind->value1()};
    FindQuery::Condition c2;
    const int f2 = rpFind->field2();
    if (f2 >= 0)
        c2 = FindQuery::Condition{m_findFields.at(f2), m_findTypes.at(f2), rpFind->op2(), rpFind->value2()};
    // The search always runs over the window's own list statement, not over an earlier result.
    const FindQuery::Statement s =
        FindQuery::build(ctx().db.dialect(), m_initialSql, m_initialValues, c1, rpFind->join(), c2);
    // When no statement can be built, the list and the typed search text stay as they are.
    if (!s.ok()) {
        ctx().prompter.ShowMessage(kFindError + s.error);
        return;
    }
    clearSearch();
    reopenWith(s.sql, s.values, kFindError);
}

// Does the same as ShowAll(), but with its own error prefix, for the button in the find panel.
void TfmBaseChildBrowse::findShowAll()
{
    clearSearch();
    reopenWith(m_initialSql, m_initialValues, kShowAllError);
}

void TfmBaseChildBrowse::printViewClicked()
{
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return;
    }
    showPrintPanel(true);
}

void TfmBaseChildBrowse::showPrintPanel(bool show)
{
    placeOverlays();
    m_cover->setVisible(show);
    rzPrint->setVisible(show);
    if (show) {
        // The order counts: the panel is raised after the cover and ends on top, while the cover
        // keeps mouse clicks from the list below.
        m_cover->raise();
        rzPrint->raise();
        rzPrint->columnList->setFocus();
    }
}

// Preview and direct printing both draw through here, so they share the same grid and page texts.
void TfmBaseChildBrowse::printTo(QPrinter *printer)
{
    GridPrinter(*cxGridBrowse, rzPrint->texts()).print(printer);
}

// Waits for the rows still on their way, then tells whether the list is complete. An error from an
// earlier reading counts too, because m_incomplete stays set until the record set is reset.
bool TfmBaseChildBrowse::wholeListOrRefuse()
{
    ADOQueryMaster->finishReading(); // a failure shows through readingFinished
    if (!m_incomplete)
        return true;
    ctx().prompter.MsgWarn(kIncompleteOutput);
    return false;
}

void TfmBaseChildBrowse::previewClicked()
{
    if (!wholeListOrRefuse())
        return;
    QPrinter printer(QPrinter::HighResolution);
    GridPrinter::setupPage(&printer);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("printPreview"));
    dlg.setWindowTitle(QStringLiteral("打印预览 - ") + windowTitle());
    dlg.resize(900, 700);
    // The dialog asks for the pages again whenever its settings change, so printTo() must be able
    // to run several times for one preview.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { printTo(p); });
    dlg.exec();
    Report::repairPrinterPdf(printer);
}

void TfmBaseChildBrowse::printClicked()
{
    if (!wholeListOrRefuse())
        return;
    // Printing goes straight to the default printer without a dialog; when there is none, the user
    // is told and nothing is printed.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        ctx().prompter.MsgWarn(kNoPrinter);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printTo(&printer);
}

void TfmBaseChildBrowse::exportClicked()
{
    // Exported rows can be printed anywhere: the same right as printing.
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return;
    }
    if (!wholeListOrRefuse())
        return;
    GridExporter::run(ctx(), *cxGridBrowse, windowTitle(), this);
}

// --- picker and type-to-search ---------------------------------------------

void TfmBaseChildBrowse::choose()
{
    // Without a current row the picker stays open instead of closing with nothing chosen.
    if (ADOQueryMaster->currentRow() >= 0)
        accept();
}

// Runs the picker and hands back the chosen row; a refused, closed or empty picker gives nullopt.
std::optional<PickedRow> TfmBaseChildBrowse::runPicker(TfmBaseChildBrowse *w)
{
    if (!w)
        return std::nullopt;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = w->exec();
    std::optional<PickedRow> row;
    // The values must be taken before the delete, because ADOQueryMaster is a child of the window
    // and goes with it.
    if (result == QDialog::Accepted && w->ADOQueryMaster->currentRow() >= 0)
        row = PickedRow(w->ADOQueryMaster->currentValues());
    delete w;
    return row;
}

void TfmBaseChildBrowse::searchTyped(const QString &text)
{
    const QString field = m_pickParam.section(u'-', 0, 0).trimmed();
    // Without a search field, or with one the list does not have, the typed text is shown but the
    // current row stays.
    if (!field.isEmpty() && ADOQueryMaster->hasField(field))
        ADOQueryMaster->locate(field, text, true);
}

void TfmBaseChildBrowse::clearSearch()
{
    reLocate->clear();
    reLocate->hide();
}

// Returns true for a key that is used up here; false passes it on to TfmBase's handling and then
// to the grid.
bool TfmBaseChildBrowse::gridKey(QKeyEvent *e)
{
    const int key = e->key();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // An open search is closed before anything is picked: after typing in a picker, the first
        // Enter hides the search text and the second chooses the row.
        if (reLocate->isVisible()) {
            clearSearch();
            cxGridBrowse->view()->setFocus();
            return true;
        }
        if (isPicker()) {
            choose();
            return true;
        }
        return false;
    }
    if (!typeToSearch())
        return false;
    // Backspace drops the whole search text, not just its last letter.
    if (key == Qt::Key_Backspace) {
        clearSearch();
        return true;
    }
    const QString text = e->text();
    // Ctrl, Alt and Meta combinations are left to the shortcuts, but Shift is allowed so that
    // capitals can be typed. isPrint() keeps out keys such as Escape and Tab, whose text is a
    // control character.
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        typedOnGrid(text);
        return true;
    }
    return false;
}

void TfmBaseChildBrowse::typedOnGrid(const QString &text)
{
    // The search runs on all the text so far: after "Z" and then "H" it looks for "ZH". Committed
    // input-method text may add several characters at once.
    reLocate->setText(reLocate->text() + text);
    placeOverlays();
    reLocate->show();
    reLocate->raise();
    searchTyped(reLocate->text());
}

bool TfmBaseChildBrowse::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the grid's keys first (TfmBase filters the application).
    if (event->type() == QEvent::KeyPress && cxGridBrowse && watched == cxGridBrowse->view()
        && gridKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Chinese arrives from an input method as committed text, not as key presses:
    // it searches as typed letters do; the composition itself changes nothing.
    if (event->type() == QEvent::InputMethod && cxGridBrowse && watched == cxGridBrowse->view() && typeToSearch()) {
        const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!text.isEmpty())
            typedOnGrid(text);
        // Swallowed even when nothing was committed, so an unfinished composition does not reach
        // the view.
        return true;
    }
    return TfmBaseChild::eventFilter(watched, event);
}

void TfmBaseChildBrowse::addRecord()
{
    // The mode string has three parts, the last being the record: "Add-Customer-none" for a hint
    // of "Customer".
    if (m_makeEditor)
        runRecordEditor(QStringLiteral("Add-") + m_hint + QStringLiteral("-none"));
}

void TfmBaseChildBrowse::editCurrentRow(const QString &mode)
{
    if (!m_makeEditor)
        return;
    const qint64 id = ADOQueryMaster->currentId();
    // A negative ID means there is no record to open; the user hears of it only if the window set
    // a text for that case.
    if (id < 0) {
        if (!m_noRecord.isEmpty())
            ctx().prompter.MsgWarn(m_noRecord);
        return;
    }
    // Mode "Edit", hint "Customer" and ID 42 give "Edit-Customer-42".
    runRecordEditor(mode + u'-' + m_hint + u'-' + QString::number(id));
}

void TfmBaseChildBrowse::runRecordEditor(const QString &mode)
{
    TfmDataEdit *editor = m_makeEditor ? m_makeEditor(mode) : nullptr;
    if (!editor)
        return;
    editor->exec();
    // Read while the editor still exists, since its record set is deleted with it.
    const qint64 id = editor->ADOQueryMaster->currentId();
    delete editor;
    // The list is read again however the editor was left, and before the search for the row,
    // because a record just added is not among the old rows.
    reopenList();
    // The row just added or changed stays current.
    if (id >= 0)
        ADOQueryMaster->locate(QStringLiteral("ID"), id);
}
