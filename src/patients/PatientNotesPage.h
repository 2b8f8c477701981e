#pragma once

#include <QWidget>

struct AppContext;
class FieldBinder;
class PhrasePanel;
class QPushButton;
class RichNoteEdit;
class RichTextBar;

// The patient record's page "口腔检查/简要治疗": the two notes of the patient
// row (hz_Oral_Inspection, hz_Oral_Treatment), bound to the record like its
// other fields, so they are stored with the patient row in its one save. The
// bar's commands, the tooth symbols and the stock phrases go into the note
// that last had the focus.
class PatientNotesPage : public QWidget {
    Q_OBJECT
public:
    PatientNotesPage(AppContext &ctx, FieldBinder *binder, QWidget *parent = nullptr);

    RichTextBar *bar;
    QPushButton *btnPhrases; // "插入专业术语"
    RichNoteEdit *reExam;      // "口腔检查"
    RichNoteEdit *reTreatment; // "简要治疗过程"
    PhrasePanel *pnlPhrases;

    // "插入专业术语": the phrase panel over the page (its tree read afresh).
    void showPhrases();
};
