/*
 * Builds a window with a grid over one record set and a floating panel in which the current row is
 * added or changed. A command first puts the record set into an editing state through TfmDataEdit
 * or edit(), and the panel appears only when that succeeded; saving, cancelling or closing ends
 * the edit and hides the panel again. Buttons are not switched by the commands: the record set's
 * state and row signals drive updateButtons(). The record set and the mouse drag fields are the
 * shared state. prepare() opens the data, so columns and fields are meant to be set up before it
 * runs.
 */
#include "framework/TfmDataBase.h"

#include "common/AccessibleNames.h"
#include "framework/GridExporter.h"
#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

TfmDataBase::TfmDataBase(AppContext &ctx, QWidget *owner) : TFormNoarMal(ctx, owner)
{
    resize(720, 520);
    ADOQueryMaster = new RecordSet(ctx, this);
    ADOQueryMaster->setObjectName(QStringLiteral("ADOQueryMaster"));
    binder = new FieldBinder(ADOQueryMaster, this);

    cxGridBrowse = new GridView(client());
    cxGridBrowse->setRecordSet(ADOQueryMaster);
    cxGridBrowse->setFooterVisible(true);
    // With this policy the view emits customContextMenuRequested, which is connected below to open
    // ppMEdit.
    cxGridBrowse->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    auto button = [this](const char *name, const QString &caption, QWidget *parent) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        return b;
    };
    sbAdd = button("sbAdd", QStringLiteral("添加"), client());
    sbEdit = button("sbEdit", QStringLiteral("修改"), client());
    sbDel = button("sbDel", QStringLiteral("删除"), client());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbAdd);
    buttons->addWidget(sbEdit);
    buttons->addWidget(sbDel);
    auto *lay = new QVBoxLayout(client());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(cxGridBrowse, 1);
    lay->addLayout(buttons);

    // The floating panel lies over the grid, inside the window.
    rpDataShow = new QFrame(this);
    // The style rule below selects the frame by this name, which keeps the border off the child
    // widgets. The frame is in no layout, so showPanel() and the mouse drag set its geometry
    // themselves.
    rpDataShow->setObjectName(QStringLiteral("rpDataShow"));
    rpDataShow->setStyleSheet(QStringLiteral("#rpDataShow { background: #f7f9fc; border: 1px solid #3d5f93; }"));
    rpDataShow->setAutoFillBackground(true);
    rlDataCaption = new QLabel(rpDataShow);
    rlDataCaption->setObjectName(QStringLiteral("rlDataCaption"));
    rlDataCaption->setStyleSheet(QStringLiteral("background: #3d5f93; color: white; font-weight: bold; padding: 4px;"));
    rlDataCaption->setCursor(Qt::SizeAllCursor);
    rbbDataClose = button("rbbDataClose", QStringLiteral("×"), rpDataShow);
    // Replaces the "×" that the button helper gave as the accessible name, so that a screen reader
    // says what the button does.
    rbbDataClose->setAccessibleName(QStringLiteral("关闭"));
    rbbDataClose->setFixedWidth(26);
    rpDataEdit = new QWidget(rpDataShow);
    rpDataEdit->setObjectName(QStringLiteral("rpDataEdit"));
    m_form = new QGridLayout(rpDataEdit);
    sbSave = button("sbSave", QStringLiteral("保存"), rpDataShow);
    sbCancel = button("sbCancel", QStringLiteral("取消"), rpDataShow);
    m_grip = new QWidget(rpDataShow);
    m_grip->setFixedSize(12, 12);
    m_grip->setCursor(Qt::SizeFDiagCursor);
    m_grip->setStyleSheet(QStringLiteral("background: #b9c4d6;"));
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    head->addWidget(rlDataCaption, 1);
    head->addWidget(rbbDataClose);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(sbSave);
    foot->addWidget(sbCancel);
    foot->addWidget(m_grip, 0, Qt::AlignBottom);
    auto *pl = new QVBoxLayout(rpDataShow);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addLayout(head);
    pl->addWidget(rpDataEdit, 1);
    pl->addLayout(foot);
    rpDataShow->hide();
    rlDataCaption->installEventFilter(this);
    m_grip->installEventFilter(this);

    ppMEdit = new QMenu(this);
    ppMEdit->setObjectName(QStringLiteral("ppMEdit"));
    auto item = [this](const char *name, const QString &caption, const QKeySequence &key, auto slot) {
        auto *a = ppMEdit->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // The shortcut has to work while the popup menu is closed, so the window itself also holds
        // the action.
        addAction(a);
        // The choice is made at compile time because connect() would not compile with a nullptr
        // slot.
        if constexpr (std::is_same_v<decltype(slot), std::nullptr_t>)
            a->setEnabled(false); // this template has no such command
        else
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("nAdd", QStringLiteral("增加 &N"), QKeySequence(Qt::CTRL | Qt::Key_N), &TfmDataBase::addClicked);
    item("nEdit", QStringLiteral("修改 &E"), QKeySequence(Qt::CTRL | Qt::Key_E), &TfmDataBase::editClicked);
    item("nDel", QStringLiteral("删除 &D"), QKeySequence(Qt::CTRL | Qt::Key_D), &TfmDataBase::deleteClicked);
    ppMEdit->addSeparator();
    item("nFind", QStringLiteral("查找... &F"), {}, nullptr);
    item("nAll", QStringLiteral("全部显示 &A"), {}, nullptr);
    ppMEdit->addSeparator();
    item("nPrintView", QStringLiteral("打印及预览 &Y"), {}, nullptr);
    ppMEdit->addSeparator();
    nExport = item("nImportExcel", QStringLiteral("导出到Excel &C"), QKeySequence(Qt::CTRL | Qt::Key_L), &TfmDataBase::exportClicked);
    item("nRefresh", QStringLiteral("刷新 &S"), QKeySequence(Qt::CTRL | Qt::Key_R), nullptr);

    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping; mapping through the view would shift the menu by frame and headers.
    connect(cxGridBrowse->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ppMEdit->popup(cxGridBrowse->view()->viewport()->mapToGlobal(pos)); });
    connect(sbAdd, &QPushButton::clicked, this, &TfmDataBase::addClicked);
    connect(sbEdit, &QPushButton::clicked, this, &TfmDataBase::editClicked);
    connect(sbDel, &QPushButton::clicked, this, &TfmDataBase::deleteClicked);
    connect(sbSave, &QPushButton::clicked, this, &TfmDataBase::saveClicked);
    connect(sbCancel, &QPushButton::clicked, this, &TfmDataBase::cancelClicked);
    connect(rbbDataClose, &QPushButton::clicked, this, &TfmDataBase::closePanel);
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, &TfmDataBase::updateButtons);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmDataBase::updateButtons);
    // Keeps the panel's caption equal to a title set later, for example by a derived constructor;
    // prepare() copies the title once more.
    connect(this, &QWidget::windowTitleChanged, rlDataCaption, &QLabel::setText);

    TfmDataEdit::guardWithRights(*this, *ADOQueryMaster);
    ADOQueryMaster->addBeforePost([this](RecordSet &) { return checkBeforePost(); });
    // No signal has come yet, so the buttons are set once by hand to match the record set before
    // it is opened.
    updateButtons();
}

// Gives each captioned column's text to its field as the label as well. A column with an empty
// caption leaves the field's label as it was.
void TfmDataBase::setColumns(const QList<GridColumn> &columns)
{
    for (const GridColumn &c : columns)
        if (!c.caption.isEmpty())
            ADOQueryMaster->setFieldLabel(c.field, c.caption);
    cxGridBrowse->setColumns(columns);
}

// Puts a label in column 0 and its control in column 1 of the panel. The control must not be null,
// and each row number should be used once, since a grid layout lays widgets of the same cell over
// each other. The order of the calls matters too: showPanel() looks for the first focusable
// control in child order, not by row number.
QLabel *TfmDataBase::addField(int row, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, rpDataEdit);
    label->setBuddy(control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AccessibleNames::giveCaption(control, caption);
    control->setParent(rpDataEdit);
    m_form->addWidget(label, row, 0);
    m_form->addWidget(control, row, 1);
    return label;
}

void TfmDataBase::prepare()
{
    ADOQueryMaster->open();
    rlDataCaption->setText(windowTitle());
}

// Row 0 is a valid row. With an open list and currentRow() at -1, only adding is enabled among the
// three grid commands.
void TfmDataBase::updateButtons()
{
    const bool browse = ADOQueryMaster->state() == RecordSet::State::Browse;
    const bool row = ADOQueryMaster->currentRow() >= 0;
    sbAdd->setEnabled(browse);
    sbEdit->setEnabled(browse && row);
    sbDel->setEnabled(browse && row);
    sbSave->setEnabled(ADOQueryMaster->isEditing());
    sbCancel->setEnabled(ADOQueryMaster->isEditing());
}

void TfmDataBase::showPanel(bool show)
{
    if (show) {
        // The window limit is applied last, so it wins over the 360 by 200 minimum in a small
        // window. In a 720 by 520 window a hint of 300 by 150 becomes 360 by 200, placed at x 180
        // and y 106. A panel already visible keeps the place and size the user gave it.
        const QSize s = rpDataShow->sizeHint().expandedTo(QSize(360, 200)).boundedTo(size() - QSize(20, 60));
        if (!rpDataShow->isVisible())
            rpDataShow->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 3), s));
        rpDataShow->show();
        rpDataShow->raise();
        afterResize();
        // The first control of the panel takes the typing.
        for (QWidget *w : rpDataEdit->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus) {
                w->setFocus();
                break;
            }
    } else {
        rpDataShow->hide();
        cxGridBrowse->view()->setFocus();
    }
}

// Must be called after each size change: a mask is a fixed pixel region, so a panel that grew
// would stay clipped to its old outline.
void TfmDataBase::afterResize()
{
    // The panel's rounded corners follow its size too.
    QPainterPath path;
    path.addRoundedRect(QRectF(rpDataShow->rect()), 5, 5);
    rpDataShow->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool TfmDataBase::addClicked()
{
    if (!TfmDataEdit::appendRow(*this, *ADOQueryMaster))
        return false;
    showPanel(true);
    return true;
}

bool TfmDataBase::editClicked()
{
    // Repeats the conditions of the edit button, because the menu item and Ctrl+E stay enabled
    // whatever updateButtons() decides.
    if (ADOQueryMaster->state() != RecordSet::State::Browse || ADOQueryMaster->currentRow() < 0)
        return false;
    if (!ADOQueryMaster->edit())
        return false;
    showPanel(true);
    return true;
}

bool TfmDataBase::saveClicked()
{
    if (!TfmDataEdit::postRow(*this, *ADOQueryMaster))
        return false; // the panel stays
    showPanel(false);
    return true;
}

// Drops the edit without asking; the question about unsaved changes belongs to closePanel(), which
// ends here.
void TfmDataBase::cancelClicked()
{
    ADOQueryMaster->cancel();
    showPanel(false);
}

void TfmDataBase::closePanel()
{
    // A hidden panel over a row still being edited would leave the user no way
    // to save or cancel it: closing it leaves the row, after asking when it changed.
    if (ADOQueryMaster->isModified()
        && ctx().prompter.MsgAskOKCancel(kUnsaved, QStringLiteral("操作提示")) != PromptButton::Ok)
        return;
    cancelClicked();
}

bool TfmDataBase::deleteClicked()
{
    return TfmDataEdit::deleteRow(*this, *ADOQueryMaster);
}

void TfmDataBase::exportClicked()
{
    // Export is governed by the print right and uses the list windows' message for it.
    if (!CanPrint) {
        ctx().prompter.MsgWarn(TfmBaseChildBrowse::kNoPrint);
        return;
    }
    GridExporter::run(ctx(), *cxGridBrowse, windowTitle(), this);
}

bool TfmDataBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rlDataCaption || watched == m_grip) {
        // The filter sees other kinds of event as well, so the pointer may be used only inside the
        // mouse cases below.
        auto *me = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                // 1 moves the panel by its caption, 2 resizes it by the grip, and 0 means no drag
                // is under way.
                m_dragging = watched == rlDataCaption ? 1 : 2;
                m_pressGlobal = me->globalPosition().toPoint();
                m_pressGeometry = rpDataShow->geometry();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                // The offset is taken from the press point and applied to the geometry saved then,
                // so steps do not add up. Global coordinates are needed because the watched widget
                // moves along with the panel. Dragging the grip of a 360 by 200 panel by (-200,
                // 30) gives 160 by 230, which the minimum raises to 240 by 230.
                const QPoint d = me->globalPosition().toPoint() - m_pressGlobal;
                if (m_dragging == 1)
                    rpDataShow->move(m_pressGeometry.topLeft() + d);
                else
                    rpDataShow->resize((m_pressGeometry.size() + QSize(d.x(), d.y())).expandedTo(QSize(240, 140)));
                afterResize();
                return true;
            }
            break;
        // Releasing any button ends the drag; the event then goes on to the base class.
        case QEvent::MouseButtonRelease: m_dragging = 0; break;
        default: break;
        }
    }
    return TFormNoarMal::eventFilter(watched, event);
}
