#include "charging/TfmSFxmEdit.h"

#include "framework/GridView.h"
#include "common/TextRoutines.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("Charge_Name");
const QString kSp = QStringLiteral("Charge_sp");

QLineEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TfmSFxmEdit::TfmSFxmEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(560, 380);
    edtName = edit(pnlData, QStringLiteral("edtName"));
    edtSp = edit(pnlData, QStringLiteral("edtSp"));
    edtSp->setMaximumWidth(110);
    edtPrice = edit(pnlData, QStringLiteral("edtPrice"));
    edtUnit = edit(pnlData, QStringLiteral("edtUnit"));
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

    connect(edtName, &QLineEdit::textEdited, this, &TfmSFxmEdit::nameTyped);
    connect(edtName, &QLineEdit::editingFinished, this, &TfmSFxmEdit::proposeCode);
    connect(hintClose, &QToolButton::clicked, pnlHint, &QWidget::hide);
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
    if (text.isEmpty()) {
        pnlHint->hide();
        return;
    }
    // The item being changed is not a near match of itself.
    QString sql = QStringLiteral("select * from Oral_ChargeItem where ") + ctx().db.dialect().like(kName, QStringLiteral("?"));
    QVariantList values{Dialect::containsPattern(text)};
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

void TfmSFxmEdit::proposeCode()
{
    RecordSet *rs = ADOQueryMaster;
    if (!rs->isEditing())
        return;
    const QString name = rs->value(kName).toString();
    if (!edtName->isModified() && !rs->value(kSp).toString().isEmpty())
        return; // a code typed by hand stays while the name does
    edtName->setModified(false);
    const int width = Schema::table(QStringLiteral("Oral_ChargeItem"))->column(kSp)->size;
    const QString code = GetPinyinInitials(name.trimmed()).left(width);
    rs->setValue(kSp, code.isEmpty() ? QVariant() : QVariant(code));
}

bool TfmSFxmEdit::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(kName).toString();
    if (name.trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    // A rename onto another item's name is allowed; only new items are checked.
    if (rs->state() == RecordSet::State::Insert) {
        try {
            if (ctx().db.scalar(QStringLiteral("select count(*) from Oral_ChargeItem where Charge_Name = ?"), {name}).toLongLong() > 0) {
                ctx().prompter.MsgWarn(kDuplicate, kDuplicateTitle);
                edtName->setFocus();
                return false;
            }
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
            return false;
        }
    }
    proposeCode(); // saved without leaving the name field
    return true;
}

void TfmSFxmEdit::afterSave()
{
    pnlHint->hide();
    ctx().prompter.MsgWarn(kSaved);
}

QWidget *TfmSFxmEdit::firstField() const { return edtName; }
