/*
 * Joins a search box, a PatientListRows and a grid over one shared RecordSet. Each change of the
 * text narrows the record set through PatientListRows, and the grid shows what is left. Clicks and
 * closing go the other way: the row is turned into a patient ID and sent out as a signal, so
 * receivers never deal with row numbers.
 */
#include "patients/PatientPickPanel.h"

#include "common/WindowRoutines.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "data/Database.h"
#include "patients/PatientListRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

PatientPickPanel::PatientPickPanel(AppContext &ctx, QWidget *parent, const QString &nameCaption,
                                   const QString &mobileCaption)
    : FloatingPanel(QStringLiteral(" 选择患者"), parent)
{
    setObjectName(QStringLiteral("pnlPatient"));
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("姓名/首拼查询&F"), this);
    edtSearch = Named(new QLineEdit(this), QStringLiteral("edtPatientSearch"), QStringLiteral("姓名/首拼查询"));
    label->setBuddy(edtSearch);
    row->addWidget(label);
    row->addWidget(edtSearch, 1);
    body()->addLayout(row);

    patients = new RecordSet(ctx, this);
    m_rows = new PatientListRows(ctx, patients, this);
    grid = Named(new GridView(this), QStringLiteral("grdPatients"), QStringLiteral("患者"));
    grid->setRecordSet(patients);
    grid->setColumns({GridColumn(QStringLiteral("hz_Name"), nameCaption).count().wide(90),
                      GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(50),
                      GridColumn(QStringLiteral("hz_Moblie"), mobileCaption).wide(110)});
    grid->setFooterVisible(true);
    grid->setMinimumSize(300, 260);
    body()->addWidget(grid, 1);
    hide();

    connect(edtSearch, &QLineEdit::textChanged, this, &PatientPickPanel::search);
    connect(grid->view(), &QTreeView::clicked, this, [this](const QModelIndex &index) {
        const int record = grid->recordAt(index);
        if (record >= 0)
            emit clicked(patients->value(record, QStringLiteral("ID")).toLongLong());
    });
    // A double-click starts with an ordinary click, so receivers get clicked before chosen for the
    // same patient.
    connect(grid, &GridView::recordDoubleClicked, this, [this](int record) {
        if (record < 0)
            return;
        // Hidden first, so whatever the receiver opens does not appear with this panel still
        // showing.
        hide();
        emit chosen(patients->value(record, QStringLiteral("ID")).toLongLong());
    });
    // The close button hides the panel; where closing chooses, the current row is taken.
    connect(closeButton(), &QToolButton::clicked, this, [this] {
        // The constructor does not open the record set, and a search may leave no current row; in
        // both cases closing chooses nobody.
        if (m_closeChooses && patients->isOpen() && patients->currentRow() >= 0)
            emit chosen(patients->currentId());
    });
}

// Searches explicitly because textChanged fires only when the text differs: text left from the
// last time would otherwise keep its old rows, and fields set since by setSearchFields would not
// take effect.
void PatientPickPanel::open()
{
    search(edtSearch->text());
    popUp();
    raise();
    edtSearch->setFocus();
}

void PatientPickPanel::search(const QString &text)
{
    // Runs as a slot on each text change, and Qt does not allow exceptions to leave a slot.
    try {
        m_rows->search(text, m_fields);
    } catch (const DbError &) {
        // A failed search leaves the patients shown as they were.
    }
}
