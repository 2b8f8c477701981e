/*
 * Edits one charge item and, while a name is typed, lists stored items whose names contain the
 * text. The constructor ties the four boxes to columns of Oral_ChargeItem through binder and hands
 * the empty-name and duplicate-name checks to the base class. Each edit of the name runs
 * nameTyped, which searches through qyHint and shows pnlHint only when something matches. The
 * panel is advice and blocks nothing; it is hidden again on show, on a change of record and after
 * a save.
 */
#include "charging/TfmSFxmEdit.h"

#include "common/WindowRoutines.h"
#include "framework/AmountEdit.h"
#include "framework/GridView.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("Charge_Name");
const QString kSp = QStringLiteral("Charge_sp");

} // namespace

TfmSFxmEdit::TfmSFxmEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(560, 380);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    edtSp = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSp"));
    edtSp->setMaximumWidth(110);
    edtPrice = new AmountEdit(AmountRule::money(), pnlData);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtUnit = NewControl<QLineEdit>(pnlData, QStringLiteral("edtUnit"));
    addField(0, 0, QStringLiteral("收费项目名称"), edtName);
    addField(0, 1, QStringLiteral("首拼"), edtSp);
    addField(1, 0, QStringLiteral("单价"), edtPrice);
    addField(2, 0, QStringLiteral("单位"), edtUnit);

    pnlHint = new QFrame(pnlData);
    pnlHint->setObjectName(QStringLiteral("pnlHint"));
    pnlHint->setFrameShape(QFrame::StyledPanel);
    auto *hintTitle = new QLabel(kHintTitle, pnlHint);
    hintTitle->setObjectName(QStringLiteral("lblHint"));
    hintTitle->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *hintClose = new QToolButton(pnlHint);
    hintClose->setObjectName(QStringLiteral("btnHintClose"));
    hintClose->setText(QStringLiteral("×"));
    hintClose->setAccessibleName(QStringLiteral("关闭"));
    hintClose->setAutoRaise(true);
    // The hint has a record set of its own, so searching on each keystroke never moves or reopens
    // ADOQueryMaster, which holds the item being edited.
    qyHint = new RecordSet(ctx, this);
    qyHint->setObjectName(QStringLiteral("qyHint"));
    grdHint = new GridView(pnlHint);
    grdHint->setObjectName(QStringLiteral("grdHint"));
    grdHint->setRecordSet(qyHint);
    grdHint->setFooterVisible(false);
    grdHint->setColumns({GridColumn(kName, QStringLiteral("收费项目名称")).wide(220),
                         GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")),
                         GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位"))});
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(hintTitle, 1);
    titleRow->addWidget(hintClose);
    auto *hintLay = new QVBoxLayout(pnlHint);
    hintLay->setContentsMargins(4, 2, 4, 4);
    hintLay->setSpacing(2);
    hintLay->addLayout(titleRow);
    hintLay->addWidget(grdHint, 1);
    form()->addWidget(pnlHint, 3, 0, 1, 4);
    form()->setRowStretch(3, 1);
    form()->setColumnStretch(1, 1);
    pnlHint->hide();

    binder->bind(edtName, kName);
    binder->bind(edtSp, kSp);
    binder->bind(edtPrice, QStringLiteral("Charge_Price"));
    binder->bind(edtUnit, QStringLiteral("Charge_Unit"));

    // A rename onto another item's name is allowed; only new items are checked.
    useNameRule({QStringLiteral("Oral_ChargeItem"), kName, kSp}, edtName, {kNoName, kDuplicate, kDuplicateTitle});

    // textEdited fires for typing but not for setText, so loading a record into the box starts no
    // search.
    connect(edtName, &QLineEdit::textEdited, this, &TfmSFxmEdit::nameTyped);
    connect(hintClose, &QToolButton::clicked, pnlHint, &QWidget::hide);
    // Matches found for one item's name mean nothing for the next, so a change of record drops
    // them.
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, pnlHint, &QWidget::hide);
}

void TfmSFxmEdit::afterOpen()
{
    edtName->setFocus();
}

void TfmSFxmEdit::showEvent(QShowEvent *event)
{
    TfmDataEdit::showEvent(event);
    pnlHint->hide();
}

void TfmSFxmEdit::nameTyped(const QString &text)
{
    // Every name contains the empty string, so searching for it would list the whole price list as
    // similar.
    if (text.isEmpty()) {
        pnlHint->hide();
        return;
    }
    // The item being changed is not a near match of itself.
    QString sql = QStringLiteral("select * from Oral_ChargeItem where ") + ctx().db.dialect().like(kName, QStringLiteral("?"));
    QVariantList values{Dialect::containsPattern(text)};
    // The values must follow the order of the question marks: changing item 7 binds the name
    // pattern first and 7 second, while a new item has no ID condition and binds the pattern
    // alone.
    if (ADOQueryMaster->state() == RecordSet::State::Edit) {
        sql += QStringLiteral(" and ID <> ?");
        values << ADOQueryMaster->currentId();
    }
    qyHint->setSql(sql + QStringLiteral(" order by Charge_Name"), values);
    try {
        qyHint->open();
    } catch (const DbError &) {
        pnlHint->hide(); // only a hint: the save checks again
        return;
    }
    pnlHint->setVisible(!qyHint->isEmpty());
}

void TfmSFxmEdit::afterSave()
{
    pnlHint->hide();
    ctx().prompter.MsgWarn(kSaved);
}

QWidget *TfmSFxmEdit::firstField() const { return edtName; }
