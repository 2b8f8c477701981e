#pragma once

#include "framework/TfmBase.h"
#include "notation/TermDictionary.h"

class FieldBinder;
class FloatingPanel;
class GridView;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecordSet;

// "专业术语数据选择/维护": the term categories on the left (right-click to add,
// rename or delete one), the terms of the selected category and of its leaf
// descendants on the right, edited below the grid.
class TfmZySy : public TfmBase {
    Q_OBJECT
public:
    TfmZySy(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("专业术语数据选择/维护");
    static inline const QString kNoCategory = QStringLiteral("请先在左框中点击术语分类!");
    static void openWindow(AppContext &ctx, QWidget *owner);

    QTreeWidget *tvType;
    GridView *cxGrid;
    RecordSet *ADOQueryMaster;
    QLineEdit *edtTypeId;
    QLineEdit *edtTypeName;
    QLineEdit *edtTerm;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnCancel;
    QPushButton *btnDelete;
    QPushButton *btnSave;
    QMenu *pmType;
    QAction *actAddNode;
    QAction *actRenameNode;
    QAction *actDeleteNode;
    FloatingPanel *pnlNewNode;
    QLineEdit *edtNewNode;
    QPushButton *btnNewNodeOK;

    // The node with that category id, or nullptr.
    QTreeWidgetItem *nodeOf(qint64 id) const;
    qint64 categoryId() const { return m_categoryId; }
    // Selects a category and lists its terms.
    void selectCategory(QTreeWidgetItem *item);
    // The node the category commands act on (the one last right-clicked).
    void setTarget(QTreeWidgetItem *item);

    void addTerm();
    void editTerm();
    void cancelTerm();
    void deleteTerm();
    void saveTerm();

    void addNodeConfirmed();
    void startRename();
    void deleteNode();

protected:
    void prepare() override;
    bool previewKey(QKeyEvent *event) override;

private:
    void fillTree();
    void listTerms(qint64 id, const QString &name);
    void updateButtons();
    void showCategoryOf();
    void renameCommitted(QTreeWidgetItem *item);
    void endRename();

    TermDictionary m_dict;
    FieldBinder *m_binder;
    QList<TermDictionary::Category> m_categories;
    qint64 m_categoryId = -1;
    QTreeWidgetItem *m_target = nullptr;
    QTreeWidgetItem *m_renaming = nullptr;
    QString m_oldName;
};
