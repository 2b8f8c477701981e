/*
 * Edits one USER_INFO row with its photograph, keeps the administrator's name and row in place,
 * and lets the user crop the picture with the mouse. The constructor binds each control to a field
 * of ADOQueryMaster, and checkBeforePost() tests the name in that record before it is stored.
 * Cropping runs in a fixed order: startCrop() arms the selection, eventFilter() follows one drag
 * and converts it to picture pixels, and applyCrop() cuts the picture. These steps share
 * m_selecting, m_band and m_selection.
 */
#include "users/TfmUserMangeEdit.h"

#include "common/WindowRoutines.h"
#include "common/StoreGuard.h"
#include "users/UserAccounts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRubberBand>
#include <QToolButton>
#include <QVBoxLayout>

TfmUserMangeEdit::TfmUserMangeEdit(AppContext &ctx, QWidget *owner) : TfmDataPicEdit(ctx, owner)
{
    setWindowTitle(QStringLiteral("用户管理"));
    resize(760, 460);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    edtSex = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSex"));
    dtBirthday = new DateBox(pnlData);
    dtBirthday->setObjectName(QStringLiteral("dtBirthday"));
    edtSchool = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSchool"));
    edtAddress = NewControl<QLineEdit>(pnlData, QStringLiteral("edtAddress"));
    edtEmail = NewControl<QLineEdit>(pnlData, QStringLiteral("edtEmail"));
    edtQQ = NewControl<QLineEdit>(pnlData, QStringLiteral("edtQQ"));
    edtMSN = NewControl<QLineEdit>(pnlData, QStringLiteral("edtMSN"));
    edtPhone = NewControl<QLineEdit>(pnlData, QStringLiteral("edtPhone"));
    mmMemo = NewControl<QPlainTextEdit>(pnlData, QStringLiteral("mmMemo"));

    addField(0, 0, QStringLiteral("用户名"), edtName);
    addField(0, 1, QStringLiteral("性别"), edtSex);
    addField(1, 0, QStringLiteral("生日"), dtBirthday);
    addField(1, 1, QStringLiteral("毕业学校"), edtSchool);
    addField(2, 0, QStringLiteral("邮件"), edtEmail);
    addField(2, 1, QStringLiteral("电话:"), edtPhone);
    addField(3, 0, QStringLiteral("QQ"), edtQQ);
    addField(3, 1, QStringLiteral("MSN"), edtMSN);
    addField(4, 0, QStringLiteral("联系地址"), edtAddress, 3);
    addField(5, 0, QStringLiteral("个人简介"), mmMemo, 3);
    // Row 5, the memo's row, takes the spare height; columns 1 and 3 share the spare width
    // equally.
    form()->setRowStretch(5, 1);
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);

    binder->bind(edtName, QStringLiteral("USERNAME"));
    binder->bind(edtSex, QStringLiteral("SEX"));
    binder->bind(dtBirthday, QStringLiteral("BIRTHDAY"));
    binder->bind(edtSchool, QStringLiteral("SCHOOL"));
    binder->bind(edtAddress, QStringLiteral("ADDRESS"));
    binder->bind(edtEmail, QStringLiteral("EMAIL"));
    binder->bind(edtQQ, QStringLiteral("QQ"));
    binder->bind(edtMSN, QStringLiteral("MSN"));
    binder->bind(edtPhone, QStringLiteral("PHONE"));
    binder->bind(mmMemo, QStringLiteral("SMEMO"));
    setPictureField(QStringLiteral("PHOTO"));

    btnLoad->setText(QStringLiteral("载入文件"));
    btnLoad->setMinimumWidth(70);
    // Lifts any upper width limit on the button, so that the longer caption has room.
    btnLoad->setMaximumWidth(QWIDGETSIZE_MAX);
    btnCropStart = new QPushButton(QStringLiteral("获取裁剪"), pnlSide);
    btnCropStart->setObjectName(QStringLiteral("btnCropStart"));
    btnCropApply = new QPushButton(QStringLiteral("应用裁剪"), pnlSide);
    btnCropApply->setObjectName(QStringLiteral("btnCropApply"));
    auto *cropRow = new QHBoxLayout;
    cropRow->addWidget(btnCropStart);
    cropRow->addWidget(btnCropApply);
    static_cast<QVBoxLayout *>(pnlSide->layout())->addLayout(cropRow);
    connect(btnCropStart, &QPushButton::clicked, this, &TfmUserMangeEdit::startCrop);
    connect(btnCropApply, &QPushButton::clicked, this, &TfmUserMangeEdit::applyCrop);
    // Sends the picture's mouse events through eventFilter(), without which a crop could not be
    // drawn.
    DBImageEx1->installEventFilter(this);
    // Catches deletes that reach the record set by another way than deleteUser().
    ADOQueryMaster->addBeforeDelete([this](RecordSet &rs) { return !refuseAdministratorDelete(this->ctx(), rs); });
}

QWidget *TfmUserMangeEdit::firstField() const { return edtName; }

void TfmUserMangeEdit::afterOpen()
{
    // The name is what makes the administrator: his row keeps it.
    edtName->setReadOnly(edtName->isReadOnly()
                         || UserAccounts::isAdministratorName(ADOQueryMaster->value(QStringLiteral("USERNAME")).toString()));
    edtName->setFocus();
}

// Returning false keeps the record from being posted. The name is tested in its trimmed form, so a
// name of blanks counts as empty.
bool TfmUserMangeEdit::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(QStringLiteral("USERNAME")).toString().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    const bool adding = rs->state() == RecordSet::State::Insert;
    bool renames = false;
    bool taken = false;
    // Both queries share one guard, so a database failure in either stops the post. The duplicate
    // test is skipped for a forbidden rename, which is refused anyway. A new record has no id of
    // its own to leave out and passes -1; an existing one passes its id, or it would collide with
    // itself.
    if (!runGuarded(ctx().prompter, [&] {
            renames = !adding && UserAccounts::renamesAdministrator(ctx().db, rs->currentId(), name);
            // Also on rename: a second "管理员" would hold every right.
            taken = !renames && UserAccounts::nameTaken(ctx().db, name, adding ? -1 : rs->currentId());
        }))
        return false;
    // The field is already read-only for the administrator after afterOpen(); this test relies on
    // the name in the database instead of the one in the window.
    if (renames) {
        ctx().prompter.MsgWarn(kNoRename);
        return false;
    }
    if (taken) {
        ctx().prompter.ShowMessage(kDuplicate);
        edtName->setFocus();
        return false;
    }
    // Stores the form that was checked: " Li " becomes "Li". An unchanged name is not written
    // again.
    if (name != rs->value(QStringLiteral("USERNAME")).toString())
        rs->setValue(QStringLiteral("USERNAME"), name);
    return true;
}

bool TfmUserMangeEdit::deleteUser()
{
    if (refuseAdministratorDelete(ctx(), *ADOQueryMaster))
        return false;
    // The qualified call is needed: deleteClicked() of this class calls deleteUser(), so a plain
    // call would recurse without end.
    if (!TfmDataEdit::deleteClicked())
        return false;
    ctx().prompter.ShowMessage(kDeleted);
    return true;
}

bool TfmUserMangeEdit::refuseAdministratorDelete(AppContext &ctx, const RecordSet &rs)
{
    // Without a current row there is nothing to protect, so the answer is false and no message
    // appears.
    if (rs.currentRow() < 0 || !UserAccounts::isAdministratorName(rs.value(QStringLiteral("USERNAME")).toString()))
        return false;
    ctx.prompter.MsgWarn(kNoDeleteAdmin);
    return true;
}

// Works out where the scaled picture lies inside the control, assuming it is drawn centred. A
// 200x200 pixmap in a 300x200 contents area gives x from 50 to 249. Without a pixmap the rectangle
// is empty, which eventFilter() takes as nothing to select.
QRect TfmUserMangeEdit::shownPictureRect() const
{
    const QPixmap pm = DBImageEx1->pixmap();
    if (pm.isNull())
        return {};
    QRect r(QPoint(0, 0), pm.size());
    r.moveCenter(DBImageEx1->contentsRect().center());
    return r;
}

void TfmUserMangeEdit::startCrop()
{
    if (DBImageEx1->image().isNull())
        return;
    m_selecting = true;
    // Forgets an earlier selection, so applyCrop() cannot use it if no new drag follows.
    m_selection = {};
    DBImageEx1->setCursor(Qt::CrossCursor);
}

bool TfmUserMangeEdit::applyCrop()
{
    const QImage image = DBImageEx1->image();
    // Clips to the picture: a selection of x 90, width 20 on a picture 100 wide keeps width 10.
    // Anything under 2 pixels either way is refused, such as a plain click at scale 1, which
    // selects 1x1.
    const QRect keep = m_selection.intersected(image.rect());
    if (image.isNull() || keep.width() < 2 || keep.height() < 2)
        return false;
    // The picture belongs to the record, so the record must be in edit state before it changes.
    // Without a current row, or if edit() fails, the picture and the selection stay as they are.
    if (!ADOQueryMaster->isEditing() && !(ADOQueryMaster->currentRow() >= 0 && ADOQueryMaster->edit()))
        return false;
    if (m_band)
        m_band->hide();
    // The selection is in pixels of the old picture and would mean another area in the cropped
    // one.
    m_selection = {};
    DBImageEx1->changeImage(image.copy(keep));
    return true;
}

bool TfmUserMangeEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBImageEx1 && m_selecting) {
        // The pointer is used in the three mouse cases alone; other events fall through to the
        // base class. Returning true keeps the handled mouse events from the picture control.
        auto *me = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (!m_band)
                m_band = new QRubberBand(QRubberBand::Rectangle, DBImageEx1);
            m_bandOrigin = me->position().toPoint();
            m_band->setGeometry(QRect(m_bandOrigin, QSize()));
            m_band->show();
            return true;
        case QEvent::MouseMove:
            // No band exists until the first press, and a move may come earlier if the control
            // tracks the mouse.
            if (m_band)
                m_band->setGeometry(QRect(m_bandOrigin, me->position().toPoint()).normalized());
            return true;
        case QEvent::MouseButtonRelease: {
            // One drag ends the selecting, even if it missed the picture; another needs
            // startCrop() again. The band stays visible until applyCrop() hides it.
            m_selecting = false;
            DBImageEx1->unsetCursor();
            const QRect shown = shownPictureRect();
            // normalized() allows drags in any direction, and the intersection drops the margin
            // around the picture.
            const QRect picked = QRect(m_bandOrigin, me->position().toPoint()).normalized().intersected(shown);
            if (shown.isEmpty() || picked.isEmpty())
                return true;
            // From the scaled picture on screen to the picture's own pixels.
            const double f = double(DBImageEx1->image().width()) / shown.width();
            // One factor, taken from the widths, serves both axes, so the shown pixmap must keep
            // the picture's proportions. With a picture 800 wide shown 200 wide, f is 4, and a
            // pick at offset (10, 5) of size 50x40 becomes (40, 20) of size 200x160.
            const QPoint o = picked.topLeft() - shown.topLeft();
            m_selection = QRect(int(o.x() * f), int(o.y() * f), int(picked.width() * f), int(picked.height() * f));
            return true;
        }
        default:
            break;
        }
    }
    return TfmDataPicEdit::eventFilter(watched, event);
}
