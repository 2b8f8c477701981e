/*
 * Lays out the two notes side by side under one command bar and binds each editor to its column
 * through the FieldBinder. The bar follows both editors, and its target() also tells the phrase
 * panel where to insert. Nothing here loads or saves the text itself.
 */
#include "patients/PatientNotesPage.h"

#include "common/WindowRoutines.h"
#include "framework/FieldBinder.h"
#include "framework/RecordSet.h"
#include "framework/RichNoteEdit.h"
#include "notation/PhrasePanel.h"
#include "notation/RichTextBar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adding edit to the box's layout makes the box its parent, in place of the page it was created
// with. The caller still has to place the returned box.
QGroupBox *noteBox(QWidget *parent, const QString &caption, RichNoteEdit *edit)
{
    auto *box = new QGroupBox(caption, parent);
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(edit);
    return box;
}

} // namespace

PatientNotesPage::PatientNotesPage(AppContext &ctx, FieldBinder *binder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsExam"));
    bar = new RichTextBar(ctx, this);
    btnPhrases = Named(new QPushButton(QStringLiteral("插入专业术语"), this), QStringLiteral("btnPhrases"),
                       QStringLiteral("插入专业术语"));
    btnPhrases->setFocusPolicy(Qt::NoFocus); // the note keeps its caret
    reExam = Named(new RichNoteEdit(this), QStringLiteral("reExam"), QStringLiteral("口腔检查"));
    reTreatment = Named(new RichNoteEdit(this), QStringLiteral("reTreatment"), QStringLiteral("简要治疗过程"));
    bar->follow(reExam);
    bar->follow(reTreatment);
    binder->bind(reExam, QStringLiteral("hz_Oral_Inspection"));
    binder->bind(reTreatment, QStringLiteral("hz_Oral_Treatment"));

    auto *top = new QHBoxLayout;
    top->addWidget(bar, 1);
    top->addWidget(btnPhrases);
    auto *notes = new QHBoxLayout;
    notes->setSpacing(10);
    notes->addWidget(noteBox(this, QStringLiteral("口腔检查"), reExam));
    notes->addWidget(noteBox(this, QStringLiteral("简要治疗过程"), reTreatment));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->addLayout(top);
    // The stretch gives spare height to the notes, not to the bar's row.
    lay->addLayout(notes, 1);

    // Kept out of the layouts: showPhrases places it over the page.
    pnlPhrases = new PhrasePanel(ctx, PhrasePanel::examPages(), this);
    // A function rather than a fixed widget, because the target changes as the user moves between
    // the notes.
    pnlPhrases->setTarget([this]() -> QWidget * { return bar->target(); });
    connect(btnPhrases, &QPushButton::clicked, this, &PatientNotesPage::showPhrases);
}

void PatientNotesPage::showPhrases()
{
    // Reloaded before it is shown, so the panel does not appear with an old tree.
    pnlPhrases->reload();
    pnlPhrases->popUp(rect(), Qt::AlignRight | Qt::AlignBottom);
    pnlPhrases->raise();
}
