#pragma once

#include "framework/TFormNoarMal.h"
#include "notation/PhraseSets.h"

#include <QHash>

class FloatingPanel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "选择性信息维护": the disease categories and, for each category below the
// top level, its phrase set (23 lists of stock phrases on seven pages).
class TrmJB_typeNew : public TFormNoarMal {
    Q_OBJECT
public:
    TrmJB_typeNew(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("选择性信息维护");
    static inline const QString kNoData = QStringLiteral("请添加数据,当前对应数据不存在!");
    // The permission check callers make first (no exemption for the administrator).
    static void openWindow(AppContext &ctx, QWidget *owner);

    // Fills a tree with the categories: siblings in descending order of id,
    // each node holding its id in Qt::UserRole. The phrase panels use it too.
    static void FillPhraseTree(QTreeWidget *tree, const QList<PhraseSets::Node> &nodes);

    QTreeWidget *tvJB;
    QTabWidget *pcPages;
    QHash<QString, QPlainTextEdit *> memos; // by copy_info column
    QPushButton *btnAddData;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QLabel *lblWarn;
    QMenu *pmTree;
    QAction *actAddTop;
    QAction *actAddChild;
    QAction *actRename;
    QAction *actDelete;
    FloatingPanel *pnlEdit;
    QWidget *pnlCover;
    QLineEdit *edtParentName;
    QLineEdit *edtParentId;
    QLineEdit *edtName;
    QPushButton *btnPanelSave;
    QPushButton *btnPanelCancel;

    QTreeWidgetItem *nodeOf(qint64 id) const;
    qint64 categoryId() const { return m_categoryId; }
    bool isModified() const { return m_dirty; }

    void selectCategory(QTreeWidgetItem *item);
    void addData();
    void save();
    void cancel();
    enum class PanelMode { AddTop, AddChild, Rename };
    void openPanel(PanelMode mode);
    void panelSave();
    void deleteSelected();

    void reject() override;

protected:
    void prepare() override;
    bool previewKey(QKeyEvent *event) override;

private:
    QWidget *makePage(const QList<QPair<QString, QString>> &boxes);
    void fillTree();
    void showRow();
    void setDirty(bool dirty);
    void closePanel();
    // Asks before unsaved phrases are dropped; true when they may go.
    bool mayLeave();

    PhraseSets m_sets;
    qint64 m_categoryId = -1;
    bool m_hasRow = false;
    bool m_dirty = false;
    bool m_loading = false;
    PanelMode m_mode = PanelMode::AddTop;
    qint64 m_panelId = 0;
    QTimer *m_blink;
};
