/*
 * Puts members into groups by dragging rows of a grid onto a tree. An event filter on both
 * viewports does the work: a press and a long enough move over the grid start a drag that carries
 * the member's ID and this window's address, and a drop on the tree leads to dropMember, which
 * stores the assignment and rebuilds the tree. The queries, columns and assign function come from
 * m_source, so the drag code knows no table.
 */
#include "users/GroupAssignWindow.h"

#include "common/StoreGuard.h"
#include "users/GroupTree.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

GroupAssignWindow::GroupAssignWindow(AppContext &ctx, QWidget *owner, const QString &heading, Source source)
    : TfmBase(ctx, owner), m_source(std::move(source))
{
    resize(760, 520);
    auto *title = new QLabel(heading, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #2b4a7a;"));
    lbHint = new QLabel(kHint, this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    rtvGroup = new QTreeWidget(this);
    rtvGroup->setObjectName(QStringLiteral("rtvGroup"));
    rtvGroup->setHeaderHidden(true);
    rtvGroup->setAcceptDrops(true);
    rtvGroup->viewport()->setAcceptDrops(true);
    rtvGroup->viewport()->installEventFilter(this);

    qyMembers = new RecordSet(ctx, this);
    qyMembers->setObjectName(QStringLiteral("qyMembers"));
    // The source parameter was moved into the member, so only m_source may be read from here on.
    qyMembers->setSql(m_source.gridSql);
    cxGrid = new GridView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setRecordSet(qyMembers);
    cxGrid->setColumns(m_source.columns);
    cxGrid->view()->viewport()->installEventFilter(this);

    btnGroups = new QPushButton(this);
    btnGroups->setObjectName(QStringLiteral("btnGroups"));
    btnMembers = new QPushButton(this);
    btnMembers->setObjectName(QStringLiteral("btnMembers"));

    auto *left = new QVBoxLayout;
    left->addWidget(lbHint);
    left->addWidget(rtvGroup, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(cxGrid, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGroups);
    buttons->addWidget(btnMembers);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addLayout(body, 1);
    lay->addLayout(buttons);
}

void GroupAssignWindow::prepare()
{
    // Not guarded here, so a DbError from buildTree goes on to the caller of prepare.
    qyMembers->open();
    buildTree();
}

void GroupAssignWindow::buildTree()
{
    GroupTree::fill(rtvGroup, m_source.tree(ctx().db));
}

void GroupAssignWindow::reload()
{
    runGuarded(ctx().prompter, [&] {
        qyMembers->refresh();
        buildTree();
    });
}

qint64 GroupAssignWindow::groupOf(const QTreeWidgetItem *item)
{
    return GroupTree::groupOf(item);
}

void GroupAssignWindow::dropMember(qint64 memberId, const QPoint &pos)
{
    // The group is worked out before buildTree deletes the tree's items. If assign throws,
    // buildTree is skipped and the old nodes stay.
    const qint64 group = groupOf(rtvGroup->itemAt(pos));
    runGuarded(ctx().prompter, [&] {
        if (group >= 0)
            m_source.assign(ctx().db, memberId, group);
        buildTree();
    });
}

QMimeData *GroupAssignWindow::dragData(int record) const
{
    auto *mime = new QMimeData;
    mime->setData(kMimeType, QByteArray::number(qyMembers->value(record, QStringLiteral("id")).toLongLong()));
    // Two windows of this shape use the same MIME type, so the address tells their drags apart.
    mime->setData(kSourceType, QByteArray::number(quintptr(this)));
    return mime;
}

bool GroupAssignWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Also called as the application's filter while the window is still being built.
    if (!cxGrid || !rtvGroup)
        return TfmBase::eventFilter(watched, event);
    if (watched == cxGrid->view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Distance is the sum of both axes: with a start distance of 10, a move of 6 across
            // and 4 down starts the drag, 6 and 3 does not.
            if ((me->buttons() & Qt::LeftButton)
                && (me->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // The row is looked up where the button went down, since the pointer may have
                // reached another row by now.
                const int record = cxGrid->recordAt(cxGrid->view()->indexAt(m_pressAt));
                if (record >= 0) {
                    qyMembers->setCurrentRow(record);
                    auto *drag = new QDrag(cxGrid);
                    drag->setMimeData(dragData(record));
                    // exec returns only after the drop, so dropMember has already run by then when
                    // the row lands on this tree.
                    drag->exec(Qt::MoveAction);
                    return true;
                }
            }
        }
    } else if (watched == rtvGroup->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(event);
            // Only rows of this window's own grid are taken.
            if (de->mimeData()->data(kSourceType) == QByteArray::number(quintptr(this))) {
                de->acceptProposedAction();
                dropMember(de->mimeData()->data(kMimeType).toLongLong(), de->position().toPoint());
            }
            // Foreign drops are swallowed too, so the tree's own drop handling never sees them.
            return true;
        }
        default:
            break;
        }
    }
    return TfmBase::eventFilter(watched, event);
}
