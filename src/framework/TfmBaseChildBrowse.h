#pragma once

#include "framework/FindPanel.h"
#include "framework/GridColumn.h"
#include "framework/GridPrinter.h"
#include "framework/GridView.h"
#include "framework/PrintPanel.h"
#include "framework/RecordSet.h"
#include "framework/TfmBaseChild.h"
#include "framework/TfmDataEdit.h"

#include <QVariantMap>
#include <optional>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;

// The row a picker handed back; fields are looked up ignoring case.
class PickedRow {
public:
    explicit PickedRow(const QVariantMap &values = {}) : m_values(values) {}
    QVariant value(const QString &field) const;
    qint64 id() const;
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

// The base of every list window: a read-only grid over the master RecordSet,
// the command menu, the rights, the find panel, the print panel, export,
// refresh, and a picker mode in which the window chooses a row for its caller.
//
// A derived window, in its constructor: sets its title, setHint(table),
// setListSql(statement), setColumns(...), adds its bottom buttons; and
// overrides addRecord(), editRecord() and openRecord() (double-click).
// It is opened with TfmBase::openModal<W>(ctx, owner), or as a picker with
// TfmBaseChildBrowse::pick<W>(ctx, owner, "field-id-x").
class TfmBaseChildBrowse : public TfmBaseChild {
    Q_OBJECT
public:
    TfmBaseChildBrowse(AppContext &ctx, QWidget *owner);
    ~TfmBaseChildBrowse() override;

    // Messages of the commands, as the users know them.
    static inline const QString kNoAppend = QStringLiteral("您没有增加数据的权限,请联系管理员!");
    static inline const QString kNoEdit = QStringLiteral("您没有修改数据的权限,请联系管理员!");
    static inline const QString kNoDelete = QStringLiteral("您没有删除数据的权限。请与管理员联系!");
    static inline const QString kNoPrint = QStringLiteral("您没有打印数据的权限,请联系管理员!");
    static inline const QString kFindIncomplete = QStringLiteral("您没有填写完相关内容!");
    static inline const QString kFindError = QStringLiteral("    查询出现错误,请更新查询项目!   ");
    static inline const QString kShowAllError = QStringLiteral("    查询出现错误,请更新查询项目!错误信息为: ");
    static inline const QString kRefreshError = QStringLiteral("出错信息:您要刷新数据,请关闭该窗口重新打开一次即可!");
    static inline const QString kNoPrinter = QStringLiteral("没有找到可用的打印机,请先安装打印机!");

    // Opens a window as a picker; nullptr when refused. pickParam: "field-id-x":
    // the field type-to-locate searches, the ID to start on, a part for the caller.
    template <class W>
    static W *CreateForPick(AppContext &ctx, QWidget *owner, const QString &pickParam)
    {
        return createWith<W>(ctx, owner, [&](W *w) { w->setPickParam(pickParam); });
    }
    // Runs a picker modally; the chosen row, or nothing when the user closed it
    // without choosing (or may not open it).
    template <class W>
    static std::optional<PickedRow> pick(AppContext &ctx, QWidget *owner, const QString &pickParam = QStringLiteral("0-0-0"))
    {
        W *w = CreateForPick<W>(ctx, owner, pickParam);
        return runPicker(w);
    }
    static std::optional<PickedRow> runPicker(TfmBaseChildBrowse *w);

    RecordSet *ADOQueryMaster = nullptr;
    GridView *cxGridBrowse = nullptr;
    QMenu *ppMEdit;
    QAction *nAdd;
    QAction *nEdit;
    QAction *nDel;
    QAction *nFind;
    QAction *nAll;
    QAction *nPrintView;
    QAction *nImportExcel;
    QAction *nRefresh;
    FindPanel *rpFind;
    PrintPanel *rzPrint;
    QLineEdit *reLocate;
    QFrame *pnlTop;
    QFrame *pnlBottom;
    QToolButton *btnEdit; // "编辑 &E": drops the command menu

    QString hint() const { return m_hint; }
    QString PickParam() const { return m_pickParam; }
    bool isPicker() const { return !m_pickParam.isEmpty(); }
    QString InitialSQL() const { return m_initialSql; }
    // Fields the find lists offer: their names, types and labels, in field order.
    const QStringList &findFields() const { return m_findFields; }
    QStringList findLabels() const;

    // The commands; the menu items and buttons call these. A window whose
    // command is its own (its own rights message, a whole bill) overrides it.
    virtual void addClicked();
    virtual void editClicked();
    virtual void deleteClicked();
    void findClicked();
    void showAllClicked();
    void printViewClicked();
    void exportClicked();
    virtual void refreshClicked();
    // The find panel's buttons.
    void runFind();
    void findShowAll();
    // The print panel's buttons and the printing they share.
    void previewClicked();
    void printClicked();
    // A statistics window adds its chart as a last page.
    virtual void printTo(QPrinter *printer);
    PageTexts pageTexts() const { return rzPrint->texts(); }
    // Chooses the current row in picker mode and closes.
    void choose();

protected:
    void setPickParam(const QString &p) { m_pickParam = p; }
    // The table the list shows and deletes from (a schema table).
    void setHint(const QString &table);
    void setListSql(const QString &sql, const QVariantList &values = {});
    void setColumns(const QList<GridColumn> &columns);
    QPushButton *addBottomButton(const QString &caption, const QString &objectName, const std::function<void()> &action);
    // A bottom button that drops the command menu at the mouse (the derived windows' "编辑").
    QPushButton *addMenuButton(const QString &caption = QStringLiteral("编辑"));
    // Puts the grid in a row of its own where it stood (it keeps the row's spare
    // width), so a window can set panels beside it.
    QHBoxLayout *gridRow();
    // Closes and reopens the list on the same row; shows the refresh error when that fails.
    bool reopenList();
    // Puts another statement under the list; on a store error shows errorPrefix + the
    // store's message and keeps the rows shown before.
    bool reopenWith(const QString &sql, const QVariantList &values, const QString &errorPrefix);

    // The list's rows are edited in Editor, a TfmDataEdit window over the hint()
    // table: 增加 opens it in Add mode, 修改 in Edit mode and a double-click in
    // Browse mode on the current row (noRecord is said when there is none);
    // afterwards the list is reopened on the row the editor ended on.
    template <class Editor>
    void setRecordEditor(const QString &noRecord)
    {
        m_noRecord = noRecord;
        m_makeEditor = [this](const QString &mode) -> TfmDataEdit * {
            return TfmDataEdit::CreateWithMode<Editor>(ctx(), this, mode);
        };
    }
    // Runs the record editor with a mode text ("Add-Oral_Medical-none").
    void runRecordEditor(const QString &mode);
    // Runs it in Edit or Browse mode on the current row.
    void editCurrentRow(const QString &mode);

    // Hooks of the derived windows; by default they use the record editor.
    virtual void addRecord();
    virtual void editRecord() { editCurrentRow(QStringLiteral("Edit")); }
    virtual void openRecord() { editCurrentRow(QStringLiteral("Browse")); }
    // "全部显示 &A": the list statement again, unfiltered.
    virtual void ShowAll();
    // Whether typed letters go to the search echo; pickers always, others when they say so.
    virtual bool typeToSearch() const { return isPicker(); }
    // The echo's text changed: locate the first row whose pick field starts with it.
    virtual void searchTyped(const QString &text);
    void clearSearch();

    bool checksRights() const override { return true; }
    void prepare() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildFindLists();
    void showPrintPanel(bool show);
    void placeOverlays();
    bool gridKey(QKeyEvent *e);
    // Text typed on the grid (keys or an input method's commit) extends the search.
    void typedOnGrid(const QString &text);
    // Printing and export take every row: the rest are read first, and a list
    // whose reading failed is refused rather than passed off as the whole list.
    bool wholeListOrRefuse();

    QString m_hint;
    QString m_noRecord;
    std::function<TfmDataEdit *(const QString &mode)> m_makeEditor;
    QString m_pickParam;
    QString m_initialSql;
    QVariantList m_initialValues;
    QStringList m_findFields;
    QList<ColumnType> m_findTypes;
    QStringList m_findLabels;
    QWidget *m_cover = nullptr;
    QLabel *m_title = nullptr;
    bool m_shownOnce = false;
    bool m_incomplete = false; // an error stopped the reading: only the rows before it are listed
};
