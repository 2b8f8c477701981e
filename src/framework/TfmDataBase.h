#pragma once

#include "framework/FieldBinder.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "framework/TFormNoarMal.h"

class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;

// The data editing template ("数据编辑模板") for small code tables: all rows in a
// read-only grid, and a floating edit panel over it for the row being added or
// edited. Rights, audit columns, the delete listing and export as in the other
// bases.
//
// A derived window, in its constructor: sets its title, setTable(), setListSql(),
// setColumns(), and puts its controls on the panel with addField() and
// binder->bind(); overrides checkBeforePost() for its checks. Opened with
// TfmBase::openModal<W>(ctx, owner).
class TfmDataBase : public TFormNoarMal {
    Q_OBJECT
public:
    TfmDataBase(AppContext &ctx, QWidget *owner);

    RecordSet *ADOQueryMaster;
    FieldBinder *binder;
    GridView *cxGridBrowse;
    QMenu *ppMEdit;
    QPushButton *sbAdd;
    QPushButton *sbEdit;
    QPushButton *sbDel;
    QFrame *rpDataShow;     // the floating edit panel
    QLabel *rlDataCaption = nullptr;
    QPushButton *rbbDataClose;
    QWidget *rpDataEdit;    // the derived window's controls
    QPushButton *sbSave;
    QPushButton *sbCancel;
    QAction *nExport;

    bool addClicked();
    bool editClicked();
    bool saveClicked();
    void cancelClicked();
    bool deleteClicked();
    void exportClicked();
    // The panel's close button: leaves the row, asking first when it has changes.
    void closePanel();

protected:
    void setTable(const QString &table) { ADOQueryMaster->setTable(table); }
    void setListSql(const QString &sql, const QVariantList &values = {}) { ADOQueryMaster->setSql(sql, values); }
    void setColumns(const QList<GridColumn> &columns);
    QLabel *addField(int row, const QString &caption, QWidget *control);

    virtual bool checkBeforePost() { return true; }

    bool checksRights() const override { return true; }
    void prepare() override;
    void afterResize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPanel(bool show);
    void updateButtons();

    QGridLayout *m_form;
    QWidget *m_grip = nullptr;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    int m_dragging = 0; // 1 moving the panel, 2 resizing it
};
