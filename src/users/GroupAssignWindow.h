#pragma once

#include "framework/GridView.h"
#include "framework/TfmBase.h"
#include "users/UserGroups.h"

class QLabel;
class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The shape both assignment windows share: groups with their members in a tree
// on the left, every member in a grid on the right; dragging a row of the grid
// onto a group (or onto one of its members) puts it into that group.
class GroupAssignWindow : public TfmBase {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("  从右边表格往左树里拖拽!");
    static inline const QString kMimeType = QStringLiteral("application/x-clinic-member-id");
    static inline const QString kSourceType = QStringLiteral("application/x-clinic-drag-source");

    QLabel *lbHint = nullptr;
    QTreeWidget *rtvGroup = nullptr;
    GridView *cxGrid = nullptr;
    RecordSet *qyMembers = nullptr;
    QPushButton *btnGroups = nullptr;
    QPushButton *btnMembers = nullptr;

    // Rebuilds the tree from the store, fully expanded. Throws DbError.
    void buildTree();
    // Reads the grid and the tree again (after the group or member windows
    // changed them); shows the store's message when that fails.
    void reload();
    // A grid row dropped at pos (viewport coordinates of the tree): the group
    // under it, or the group of the member under it, gets the row. Nothing under
    // pos changes nothing. The tree is rebuilt unless the store refused.
    void dropMember(qint64 memberId, const QPoint &pos);

    // What a drag of a grid row carries: the row's id and which window it left.
    QMimeData *dragData(int record) const;

    // Group of a tree node (its own for a group, its parent's for a member); -1 for none.
    static qint64 groupOf(const QTreeWidgetItem *item);

protected:
    struct Source {
        QList<UserGroups::Group> (*tree)(Database &); // the groups with their members
        QString gridSql;                               // every member, with an "id" column
        QList<GridColumn> columns;
        bool (*assign)(Database &, qint64 member, qint64 group);
    };
    GroupAssignWindow(AppContext &ctx, QWidget *owner, const QString &heading, Source source);

    bool checksRights() const override { return true; }
    void prepare() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Source m_source;
    QPoint m_pressAt;
};
