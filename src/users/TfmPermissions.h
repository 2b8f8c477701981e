#pragma once

#include "framework/RecordSet.h"
#include "framework/TFormNoarMal.h"
#include "users/Permissions.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// "权限管理": users under their groups, programs under their program groups,
// and the matching rights rows as check boxes. Rights can be kept for a whole
// group (under its pseudo id) and copied onto a member.
class TfmPermissions : public TFormNoarMal {
    Q_OBJECT
public:
    TfmPermissions(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("权限管理");
    static inline const QString kChooseUser = QStringLiteral("请先最左侧选择用户!");
    static inline const QString kDone = QStringLiteral("权限操作成功!");
    static inline const QString kGroupNode = QStringLiteral("顶级分类无需进行此操作!");
    static inline const QString kAskInherit = QStringLiteral("继承权限是用组的权限设置来替代用户现有的权限,您确定吗?");
    static inline const QString kInherited = QStringLiteral("权限继承操作成功!");
    static inline const QString kNoPseudoId = QStringLiteral("该用户组编号超过9,不能保存组权限!");

    QTreeWidget *rtvUserGroup = nullptr;
    QTreeWidget *rtvProGroup = nullptr;
    QLabel *lbRefreshUsers;    // "[刷新树]"
    QLabel *lbRefreshPrograms; // "[刷新树]"
    RecordSet *ado_Qx;
    QScrollArea *sbRights;
    QMenu *ppUser;
    QPushButton *btnUserGroups;    // "用户组管理"
    QPushButton *btnProgramGroups; // "程序组管理"

    // One panel of the rights grid, for row i of ado_Qx.
    struct RowPanel {
        QWidget *frame;
        QLabel *name;
        QCheckBox *checks[5]; // 查看 添加 修改 删除 打印
        QLabel *selectAll;    // "全选"
        QLabel *clearAll;     // "全清"
    };
    const QList<RowPanel> &rowPanels() const { return m_panels; }

    static void openWindow(AppContext &ctx, QWidget *owner);

    // Builds both trees again, fully expanded.
    void buildUserTree();
    void buildProgramTree();
    // A mouse button pressed on a node of the user tree or of the program tree.
    void pressUserNode(QTreeWidgetItem *item);
    void pressProgramNode(QTreeWidgetItem *item);
    // A check box of a row panel clicked: the row is edited; stored when the
    // selection moves, a tree is pressed or the window closes.
    void checkClicked(int row, Rights::Element right, bool checked);
    // "全选" / "全清" of a row panel: all five set and stored at once.
    void setWholeRow(int row, bool value);
    // Stores a check-box change not yet stored; false when the store refused.
    bool storePending();
    // The pop-up commands of the user tree.
    void grantAllClicked(bool value);
    void grantRightClicked(Rights::Element right, bool value);
    void inheritClicked();

    // A node pressed last: a group or a member (its group in parent).
    struct Node {
        qint64 id = -1;
        bool group = false;
        qint64 parent = -1;
    };
    static std::optional<Node> nodeOf(const QTreeWidgetItem *item);
    // The subject of a user-tree node: the user's id, or the group's pseudo id.
    static std::optional<qint64> subjectOf(const Node &node);
    QTreeWidgetItem *userNode(const QString &name) const;
    QTreeWidgetItem *programNode(const QString &name) const;

    void reject() override;

protected:
    bool checksRights() const override { return true; }
    void prepare() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows(qint64 subject);
    void openRows(const Permissions::RowsQuery &q);
    void buildPanels();
    void showRowValues(int row);
    std::optional<qint64> selectedSubject();
    // A pop-up grant on the selected user or group; the rows are shown again.
    void grantToSelected(const std::function<void(Database &, qint64 subject, qint64 company)> &grant);

    // What the user pressed last in each tree (kept apart from the trees'
    // own current item, which focus alone may set).
    std::optional<Node> m_user;
    std::optional<Node> m_program;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<RowPanel> m_panels;
};
