#pragma once

#include "common/FloatingPanel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

struct AppContext;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The stock-phrase panel "类别编辑" of the note windows: the disease categories
// on the left ("疾病分类", siblings in descending order of id), the category's
// phrase lists on the right, one tab per group of lists. Double-clicking a
// phrase puts it on the clipboard and pastes it into the text box the owner
// names as its target, so the box's own paste (and undo) applies.
//
// The panel knows nothing of the window it floats in: the owner gives the
// pages and the target.
class PhrasePanel : public FloatingPanel {
    Q_OBJECT
public:
    // A tab and its lists, each list a copy_info column; a list's caption is
    // the part of the column name after "_".
    struct Page {
        QString caption;
        QStringList columns;
    };
    // The examination notes' pages: "检查项目" and "治疗项目", four lists each.
    static QList<Page> examPages();

    PhrasePanel(AppContext &ctx, const QList<Page> &pages, QWidget *parent);

    // The box a chosen phrase goes into (a QTextEdit, QPlainTextEdit or QLineEdit);
    // asked at each double-click, so it may follow the focus.
    void setTarget(std::function<QWidget *()> target) { m_target = std::move(target); }

    // Reads the categories again (the tree keeps the chosen category when it is still there).
    void reload();
    // Shows the phrases of a category (nothing for a top-level one).
    void selectCategory(qint64 id);
    qint64 categoryId() const { return m_categoryId; }
    // Pastes a phrase into the target; false when there is no target to take it.
    bool choosePhrase(const QString &phrase);
    // "添加/修改": the maintenance window behind its permission check, then the tree again.
    void editCategories();

    QTreeWidget *tvJB;               // "疾病分类"
    QLabel *lblEdit;                 // "添加/修改"
    QTabWidget *pcPhrases;
    QHash<QString, QListWidget *> lists; // by copy_info column

    // Small enough to float over a note page; the lists share what there is.
    QSize sizeHint() const override { return {700, 340}; }

signals:
    // A phrase went into the target box.
    void phraseChosen(const QString &phrase);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearLists();
    QTreeWidgetItem *nodeOf(qint64 id) const;

    AppContext &m_ctx;
    std::function<QWidget *()> m_target;
    qint64 m_categoryId = -1;
};
