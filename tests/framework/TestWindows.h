/*
 * Small concrete windows on the framework's list, edit and template bases, for tests to open and
 * drive. The constructors hand the base its title, SQL and columns, or create the input widgets,
 * place them with addField() and bind them to database columns. The overridden hooks then count
 * calls or check the input, and public members let a test read the counters and reach the widgets.
 * columnValues() reads back what a record set holds.
 */
#pragma once

#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataBase.h"
#include "framework/TfmDataEdit.h"

#include <QComboBox>
#include <QLineEdit>

// Small windows on the framework bases, as the subsystems will declare theirs.
// The drivers (openWindow, typeText, whenModal, ...) come from support/WindowDriver.h.

class TestItemList : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TestItemList(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
    {
        setWindowTitle(QStringLiteral("收费项目"));
        setHint(QStringLiteral("Oral_ChargeItem"));
        // The names given to GridColumn below must match the fields selected here. ID is selected
        // without a column of its own, and ordering by it gives tests a fixed row order.
        setListSql(QStringLiteral("SELECT ID, Charge_Name, Charge_Price, Charge_Unit, CREATEDATE FROM Oral_ChargeItem ORDER BY ID"));
        setColumns({GridColumn(QStringLiteral("Charge_Name"), QStringLiteral("收费项目名称")).countAll(),
                    GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(QStringLiteral("0.00")).sumAll(),
                    GridColumn(QStringLiteral("Charge_Unit"), QStringLiteral("单位")),
                    GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("建立日期"))});
    }
    // Raised by the overrides below, which do nothing else, so a test can tell which action the
    // list called without another window opening.
    int added = 0, edited = 0, opened = 0;

protected:
    void addRecord() override { ++added; }
    void editRecord() override { ++edited; }
    void openRecord() override { ++opened; }
};

// A list over a join: patients with their doctor's name.
class TestPatientList : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TestPatientList(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
    {
        setWindowTitle(QStringLiteral("患者信息"));
        setHint(QStringLiteral("Oral_Patient"));
        // The LEFT JOIN keeps patients whose doctor is missing; their doctor field is null. The
        // alias doctor is the field name that the second column uses.
        setListSql(QStringLiteral("SELECT p.ID, p.hz_Name, p.hz_Medical, m.Medical_Name AS doctor, p.hz_firstDate "
                                  "FROM Oral_Patient p LEFT JOIN Oral_Medical m ON m.ID = p.hz_Medical ORDER BY p.ID"));
        setColumns({GridColumn(QStringLiteral("hz_Name"), QStringLiteral("姓名")).count(),
                    GridColumn(QStringLiteral("doctor"), QStringLiteral("医生")),
                    GridColumn(QStringLiteral("hz_firstDate"), QStringLiteral("初诊时间"))});
    }
};

class TestItemEdit : public TfmDataEdit {
    Q_OBJECT
public:
    // The widgets get pnlData as parent, so the base constructor must have created it, as well as
    // binder, before this body runs.
    TestItemEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
    {
        setWindowTitle(QStringLiteral("收费项目"));
        name = new QLineEdit(pnlData);
        name->setObjectName(QStringLiteral("edtName"));
        price = new QLineEdit(pnlData);
        unit = new QComboBox(pnlData);
        // Editable, so that a unit outside the two suggestions can be entered too.
        unit->setEditable(true);
        unit->addItems({QStringLiteral("次"), QStringLiteral("颗")});
        addField(0, 0, QStringLiteral("收费项目名称"), name);
        addField(1, 0, QStringLiteral("单价"), price);
        addField(2, 0, QStringLiteral("单位"), unit);
        binder->bind(name, QStringLiteral("Charge_Name"));
        binder->bind(price, QStringLiteral("Charge_Price"));
        binder->bind(unit, QStringLiteral("Charge_Unit"));
    }
    QLineEdit *name;
    QLineEdit *price;
    QComboBox *unit;
    int saves = 0;

protected:
    bool checkBeforePost() override
    {
        // Reads the record and not the edit box, so the typed name must have reached
        // ADOQueryMaster before this runs. A null name reads as an empty string and is refused as
        // well.
        if (ADOQueryMaster->value(QStringLiteral("Charge_Name")).toString().isEmpty()) {
            ctx().prompter.MsgWarn(QStringLiteral("您没有填写项目信息!"));
            return false;
        }
        return true;
    }
    void afterSave() override { ++saves; }
    QWidget *firstField() const override { return name; }
};

class TestGroupTemplate : public TfmDataBase {
    Q_OBJECT
public:
    TestGroupTemplate(AppContext &ctx, QWidget *owner) : TfmDataBase(ctx, owner)
    {
        setWindowTitle(QStringLiteral("用户组信息"));
        setTable(QStringLiteral("user_group"));
        setListSql(QStringLiteral("SELECT * FROM user_group ORDER BY ID"));
        setColumns({GridColumn(QStringLiteral("user_groupName"), QStringLiteral("用户组名")).count()});
        name = new QLineEdit;
        addField(0, QStringLiteral("用户组名:"), name);
        binder->bind(name, QStringLiteral("user_groupName"));
    }
    QLineEdit *name;

protected:
    bool checkBeforePost() override
    {
        // Unlike TestItemEdit this looks at the edit box itself and trims it, so a name of blanks
        // counts as empty.
        if (name->text().trimmed().isEmpty()) {
            ctx().prompter.MsgWarn(QStringLiteral("请填写组名!"));
            return false;
        }
        return true;
    }
};

// One string for each row, in the record set's order. A null value becomes an empty string, so the
// list stays in line with the rows. rs must not be null.
inline QStringList columnValues(const RecordSet *rs, const QString &field)
{
    QStringList out;
    for (int r = 0; r < rs->rowCount(); ++r)
        out << rs->value(r, field).toString();
    return out;
}
