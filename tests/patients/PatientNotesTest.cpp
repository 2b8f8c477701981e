/*
 * Checks how the two notes of a patient record are typed, formatted, stored, reopened and printed.
 * A test usually opens a record on its notes page, moves the focus into a note and types; saving
 * writes the notes with the patient row, and the stored column is then read straight from the
 * database. The toolbar and the phrase panel act on the note that last had the focus, so the focus
 * helper waits until the toolbar has registered it. Browse mode keeps notes read-only, so tests
 * that write open the record for editing or switch to it first.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include "framework/Report.h"
#include "framework/RichNote.h"
#include "framework/RichNoteEdit.h"
#include "notation/PhrasePanel.h"
#include "notation/RichTextBar.h"
#include "notation/TfmpicGen.h"
#include "notation/TfmpicGenRuYa.h"
#include "patients/PatientNotesPage.h"
#include "patients/TfmHZ_infoEdit.h"
#include "pictures/PatientPicturesPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

using namespace WindowDriver;

namespace {

// The pictures a note shows, in order.
QList<QImage> picturesOf(const QTextDocument &doc)
{
    // Walks every text block and its fragments, since a picture is stored as a character whose
    // format is an image format. The order of the list is the order in the text.
    QList<QImage> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                QImage img = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                // If the document has no resource under that name, the picture is decoded from the
                // name itself. In "data:image/png;base64,AAAA", for instance, everything after the
                // first comma is the encoded image. One that cannot be decoded is still added, as
                // a null image, so the count stays right.
                if (img.isNull() && name.startsWith(QLatin1String("data:")))
                    img = QImage::fromData(QByteArray::fromBase64(name.section(u',', 1).toLatin1()));
                out.append(img);
            }
    return out;
}

QString textOf(const QTextEdit *edit)
{
    // In plain text a picture appears as the object replacement character. Removing it leaves just
    // the words, which can then be compared with what was typed.
    return edit->toPlainText().remove(QChar::ObjectReplacementCharacter);
}

} // namespace

// The patient record's notes page "口腔检查/简要治疗".
class PatientNotesTest : public QObject {
    Q_OBJECT

    static QString stored(TestEnv &env, const QString &column, qint64 id)
    {
        // Reads the database and not the open record, so it shows what a save really wrote. The
        // column name is put into the statement with arg because SQL cannot bind identifiers; the
        // ID is bound.
        return RichNote::fromColumn(env.db.scalar(QStringLiteral("SELECT %1 FROM Oral_Patient WHERE ID = ?").arg(column), {id}));
    }

    // Opens the notes page of a patient and puts the caret into a note.
    static std::unique_ptr<TfmHZ_infoEdit> openNotes(TestEnv &env, const QString &mode)
    {
        auto w = openRecord<TfmHZ_infoEdit>(env, mode);
        if (w)
            w->pcInfo->setCurrentWidget(w->tsExam);
        return w;
    }

    static void focus(TfmHZ_infoEdit *w, RichNoteEdit *note)
    {
        // Back from a modal window the record may not be active yet.
        w->activateWindow();
        // A failing check in this helper marks the test as failed but returns only from the
        // helper; the calling test runs on.
        QVERIFY(QTest::qWaitForWindowActive(w));
        note->setFocus();
        // The toolbar learns of the new note through the focus change, which may arrive later, so
        // the comparison is retried. The cast gives both sides the same pointer type, which the
        // macro needs.
        QTRY_COMPARE(w->pgNotes->bar->target(), static_cast<QTextEdit *>(note));
        // The caret goes to the end so that typing adds to an existing note instead of landing in
        // front of it.
        note->moveCursor(QTextCursor::End);
    }

private slots:
    // Typed text, a bold word and a tooth symbol are saved with the patient row
    // and come back as they were; a symbol window closed without "确定" adds nothing.
    void notesRoundTripWithSymbolAndFormatting()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("王芳"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")}});
        auto w = openNotes(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        QVERIFY(w);
        PatientNotesPage *page = w->pgNotes;
        QCOMPARE(w->pcInfo->tabText(w->pcInfo->indexOf(w->tsExam)), QStringLiteral("口腔检查/简要治疗"));

        focus(w.get(), page->reExam);
        typeText(page->reExam, QStringLiteral("龋坏"));
        page->reExam->selectAll();
        page->bar->btnBold->click();
        // Moving the caret drops the selection. The style change that follows then affects only
        // text typed later, and the two characters already there stay bold.
        page->reExam->moveCursor(QTextCursor::End);
        page->bar->setStyle(RichTextBar::Style::Bold); // off again for what follows
        typeText(page->reExam, QStringLiteral(" 位于"));
        // The handler has to be registered before the toolbar button is clicked, because the click
        // blocks while the symbol window is open.
        whenModal<TfmpicGen>([](TfmpicGen *s) {
            s->toothButton(ToothSymbols::ys, 1)->click();
            s->toothButton(ToothSymbols::zx, 6)->click();
            s->btnOK->click();
        });
        page->bar->btnTeeth->click();
        QCOMPARE(picturesOf(*page->reExam->document()).size(), 1);
        whenModal<TfmpicGenRuYa>([](TfmpicGenRuYa *s) { s->reject(); });
        page->bar->btnMilkTeeth->click();
        // Still one picture: the rejected window added none.
        QCOMPARE(picturesOf(*page->reExam->document()).size(), 1);

        focus(w.get(), page->reTreatment);
        typeText(page->reTreatment, QStringLiteral("充填"));
        w->edtName->setText(QStringLiteral("王芳芳"));
        // setText does not emit textEdited, as that signal is meant for typing by the user. It is
        // emitted by hand so that the record notices the new name.
        emit w->edtName->textEdited(w->edtName->text());
        QVERIFY(w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("数据已经成功保存!"));

        // One save wrote the name and both notes.
        QCOMPARE(stored(env, QStringLiteral("hz_Name"), id), QStringLiteral("王芳芳"));
        const QString exam = stored(env, QStringLiteral("hz_Oral_Inspection"), id);
        QCOMPARE(RichNote::formOf(exam), RichNote::Form::Html);
        // The picture travels inside the stored text as encoded PNG data, so the note needs no
        // separate file.
        QVERIFY(exam.contains(QStringLiteral("data:image/png;base64,")));
        QCOMPARE(RichNote::toPlainText(stored(env, QStringLiteral("hz_Oral_Treatment"), id)), QStringLiteral("充填"));

        auto again = openNotes(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        QTextDocument *doc = again->pgNotes->reExam->document();
        QCOMPARE(textOf(again->pgNotes->reExam), QStringLiteral("龋坏 位于"));
        const QList<QImage> pictures = picturesOf(*doc);
        QCOMPARE(pictures.size(), 1);
        // The expected symbol is drawn from the same two teeth, at the pixel ratio of the editor,
        // as the size in pixels depends on it. The sizes are compared, not the pixels.
        const QImage expected = ToothSymbols::draw(ToothSymbols::quadrantStrings([] {
            ToothSymbols::Selection s;
            s.set(ToothSymbols::ys, 1);
            s.set(ToothSymbols::zx, 6);
            return s;
        }()), page->reExam->devicePixelRatioF());
        QCOMPARE(pictures.at(0).size(), expected.size());
        QTextCursor c(doc);
        // A cursor reports the format of the character before it. Position 1 therefore tests the
        // first bold character, and position 4 the one after the space, typed with bold off.
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        c.setPosition(4);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
        QVERIFY(again->pgNotes->reExam->isReadOnly());

        // A new patient starts with empty notes.
        auto add = openNotes(env, TfmHZ_infoEdit::kAddMode);
        QVERIFY(add->pgNotes->reExam->document()->isEmpty());
        QVERIFY(add->pgNotes->reTreatment->document()->isEmpty());
    }

    // A note is turned into its stored form when it is left or the row is
    // stored, not at every key: whichever way the row is stored, it holds every
    // key typed, and unsaved typing is still guarded when the window closes.
    void noteIsStoredAsTypedOnEveryPath()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("王芳"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")}});
        auto w = openNotes(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        QVERIFY(w);
        PatientNotesPage *page = w->pgNotes;
        // Plain text of the note as it stands in the database, so each use below tells whether the
        // row was really stored.
        const auto note = [&](const char *column) { return RichNote::toPlainText(stored(env, QLatin1String(column), id)); };

        // Saved with the caret still in the note.
        focus(w.get(), page->reExam);
        typeText(page->reExam, QStringLiteral("龋坏深达牙本质"));
        // The record already counts as modified while the caret is in the note, although the typed
        // text is converted only later. Without this a change could be missed on closing.
        QVERIFY(w->ADOQueryMaster->isModified());
        QVERIFY(w->saveClicked());
        QCOMPARE(note("hz_Oral_Inspection"), QStringLiteral("龋坏深达牙本质"));

        // Stored together with a camera frame.
        QVERIFY(w->editClicked());
        focus(w.get(), page->reTreatment);
        typeText(page->reTreatment, QStringLiteral("开髓封药"));
        QImage frame(QSize(64, 48), QImage::Format_RGB32);
        frame.fill(Qt::blue);
        // Adding the frame stores the patient row as well. No save is clicked here, yet the text
        // just typed must be in the database afterwards.
        QVERIFY(w->pgPictures->addCapturedFrame(frame));
        QCOMPARE(note("hz_Oral_Treatment"), QStringLiteral("开髓封药"));

        // Left for the other note: the row holds it at once.
        QVERIFY(w->editClicked());
        focus(w.get(), page->reExam);
        typeText(page->reExam, QStringLiteral("，叩痛"));
        focus(w.get(), page->reTreatment);
        // Nothing has been saved at this point, so the value is taken from the open record and not
        // from the database.
        QCOMPARE(RichNote::toPlainText(RichNote::fromColumn(w->ADOQueryMaster->value(QStringLiteral("hz_Oral_Inspection")))),
                 QStringLiteral("龋坏深达牙本质，叩痛"));

        // Closing asks first; staying keeps every key for the save.
        typeText(page->reTreatment, QStringLiteral("，冠修复"));
        // Cancel answers the question about unsaved data, so close returns false and the record
        // stays open in editing; the save below needs no new edit command.
        env.prompter.buttons << PromptButton::Cancel;
        QVERIFY(!w->close());
        QCOMPARE(env.prompter.last(), QStringLiteral("尚有数据未储存，您确定要离开吗？"));
        QVERIFY(w->saveClicked());
        QCOMPARE(note("hz_Oral_Inspection"), QStringLiteral("龋坏深达牙本质，叩痛"));
        QCOMPARE(note("hz_Oral_Treatment"), QStringLiteral("开髓封药，冠修复"));

        // Every key undone changes nothing: the window closes without asking.
        QVERIFY(w->editClicked());
        focus(w.get(), page->reExam);
        typeText(page->reExam, QStringLiteral("松动"));
        QTextDocument *doc = page->reExam->document();
        // Undo is repeated until the document counts as unmodified. The second condition ends the
        // loop if the undo steps run out first.
        while (doc->isModified() && doc->isUndoAvailable())
            doc->undo();
        QVERIFY(!w->ADOQueryMaster->isModified());
        env.prompter.clear();
        // The prompter was cleared just before, so an empty log proves that closing asked nothing.
        QVERIFY(w->close());
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(note("hz_Oral_Inspection"), QStringLiteral("龋坏深达牙本质，叩痛"));
    }

    // A note an older installation stored as rich-edit RTF opens with its
    // text, formatting and picture, and keeps the picture when saved again.
    void olderInstallationNoteOpensInTheEditor()
    {
        TestEnv env;
        // CLINIC_SOURCE_DIR must point to the source tree. If it is unset, the path starts at the
        // root directory and the open below fails.
        QFile f(qEnvironmentVariable("CLINIC_SOURCE_DIR") + QStringLiteral("/tests/framework/fixtures/rich-edit-note.rtf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // As the control's stream was kept: the bytes, with its closing NUL.
        const QByteArray rtf = f.readAll();
        // The raw bytes go into the column unchanged, so the editor meets them as an existing
        // record would supply them.
        const qint64 id = addPatient(env.db, QStringLiteral("李四"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")},
                                                                    {QStringLiteral("hz_Oral_Inspection"), rtf}});
        auto w = openNotes(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        RichNoteEdit *note = w->pgNotes->reExam;
        QVERIFY(textOf(note).startsWith(QStringLiteral("牙周检查: 红肿")));
        QCOMPARE(picturesOf(*note->document()).size(), 2);
        QTextCursor c(note->document());
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        // Showing the note changed nothing: what is stored stays as it is until the note is edited.
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("hz_Oral_Inspection")).toByteArray(), rtf);

        focus(w.get(), note);
        // One typed character is enough to turn the whole note into HTML on saving. Both pictures
        // have to survive that change of form.
        typeText(note, QStringLiteral("。"));
        QVERIFY(w->saveClicked());
        const QString now = stored(env, QStringLiteral("hz_Oral_Inspection"), id);
        QCOMPARE(RichNote::formOf(now), RichNote::Form::Html);
        // The stored text is loaded into a separate document, so the result does not depend on
        // what the editor still holds in memory.
        QTextDocument back;
        RichNote::load(back, now);
        QCOMPARE(picturesOf(back).size(), 2);
        QVERIFY(back.toPlainText().startsWith(QStringLiteral("牙周检查: 红肿")));
    }

    // The commands say why when there is no note to work on, and the font and
    // colour go onto the selected text.
    void barCommandsAndTheirFailures()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("赵六"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")},
                                                                    {QStringLiteral("hz_Oral_Inspection"), QStringLiteral("上颌").toUtf8()}});
        // The first page has the focus: no note has had it yet.
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        RichTextBar *bar = w->pgNotes->bar;
        QVERIFY(!bar->target());
        const QString noNote = QStringLiteral("错误信息:光标可能不在编辑区域,\n请先单击要编辑的文本框。");
        const QString notEditing = QStringLiteral("错误信息:光标可能不在编辑区域,\n记录不在新增或修改状态,不能修改文本。");
        bar->btnFont->click();
        // The same text comes in two ways: the font button shows a plain message, the tooth button
        // a warning with its own title.
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::Message);
        QCOMPARE(env.prompter.last(), noNote);
        env.prompter.clear();
        bar->btnTeeth->click();
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::Warn);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
        QCOMPARE(env.prompter.last(), noNote);

        w->pcInfo->setCurrentWidget(w->tsExam);
        focus(w.get(), w->pgNotes->reExam);
        env.prompter.clear();
        // A note has the focus now but the record is only being browsed, so the command is refused
        // with the second text instead of the first.
        bar->btnItalic->click();
        QCOMPARE(env.prompter.texts_(), QStringList{notEditing});

        w->editClicked();
        RichNoteEdit *note = w->pgNotes->reExam;
        note->selectAll();
        // Both choosers are replaced by functions that return a fixed answer, so no dialog opens
        // and the commands run straight through.
        bar->fontChooser = [](const QFont &) { return std::optional<QFont>(QFont(QStringLiteral("Noto Sans CJK SC"), 16)); };
        bar->colourChooser = [](const QColor &) { return std::optional<QColor>(QColor(Qt::red)); };
        QVERIFY(bar->chooseFont());
        QVERIFY(bar->chooseColour());
        // Underline is applied last, so the single undo below takes back this step while font size
        // and colour stay, as the saved note confirms.
        QVERIFY(bar->setStyle(RichTextBar::Style::Underline));
        QTextCursor c(note->document());
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontPointSize(), 16.0);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
        QVERIFY(c.charFormat().fontUnderline());
        // The chosen font and the underline must not make the text bold as a side effect.
        QVERIFY(c.charFormat().fontWeight() <= int(QFont::Normal));
        bar->undo();
        c.setPosition(1);
        QVERIFY(!c.charFormat().fontUnderline());
        QVERIFY(w->saveClicked());
        QTextDocument back;
        RichNote::load(back, stored(env, QStringLiteral("hz_Oral_Inspection"), id));
        QTextCursor b(&back);
        b.setPosition(1);
        QCOMPARE(b.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(b.charFormat().fontPointSize(), 16.0);
    }

    // A phrase double-clicked in the panel goes into the note that last had the focus.
    void phrasesGoIntoTheNoteLastFocused()
    {
        TestEnv env;
        // Builds two levels of categories: the top one has parent 0 and the second points to it.
        // The phrases belong to the second through tid, with one phrase per line in the column.
        const qint64 top = env.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeParentID"), 0}, {QStringLiteral("TypeName"), QStringLiteral("牙体病")}});
        const qint64 sub = env.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeParentID"), top}, {QStringLiteral("TypeName"), QStringLiteral("龋病")}});
        env.db.insertRow(QStringLiteral("copy_info"), {{QStringLiteral("tid"), sub}, {QStringLiteral("治疗_充填"), QStringLiteral("树脂充填\n银汞充填")}});
        const qint64 id = addPatient(env.db, QStringLiteral("钱七"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")}});
        auto w = openNotes(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        PatientNotesPage *page = w->pgNotes;
        // This focus decides where the phrase goes: the later double-click is made in the panel,
        // outside both notes.
        focus(w.get(), page->reTreatment);
        page->btnPhrases->click();
        QVERIFY(page->pnlPhrases->isVisible());
        QCOMPARE(page->pnlPhrases->title(), QStringLiteral("类别编辑"));
        page->pnlPhrases->selectCategory(sub);
        // The lists are keyed by column name, so the phrases of this column are found without
        // knowing their position in the panel.
        QListWidget *list = page->pnlPhrases->lists.value(QStringLiteral("治疗_充填"));
        page->pnlPhrases->pcPhrases->setCurrentIndex(1);
        // Row 1 is the second line of the stored text. Had the column not been split into lines,
        // this row would not exist.
        QVERIFY(doubleClick(list, list->model()->index(1, 0)));
        QCOMPARE(textOf(page->reTreatment), QStringLiteral("银汞充填"));
        QVERIFY(textOf(page->reExam).isEmpty());
        // The phrase is also left on the clipboard, besides being inserted into the note.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("银汞充填"));
        QVERIFY(w->saveClicked());
        QCOMPARE(RichNote::toPlainText(stored(env, QStringLiteral("hz_Oral_Treatment"), id)), QStringLiteral("银汞充填"));
    }

    // The printed record shows both notes, the symbol as a picture.
    void printedRecordShowsNotesWithSymbols()
    {
        TestEnv env;
        QTextDocument note;
        QTextCursor c(&note);
        c.insertText(QStringLiteral("右上第一磨牙 "));
        // The unusual size of 57 by 27 serves as a mark by which the symbol can be recognised
        // among the pictures in the report.
        QImage symbol(57, 27, QImage::Format_RGB32);
        symbol.fill(Qt::white);
        RichNote::insertPicture(c, symbol);
        const qint64 id = addPatient(env.db, QStringLiteral("孙八"),
                                     {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")},
                                      {QStringLiteral("hz_Oral_Inspection"), RichNote::store(note).toUtf8()},
                                      {QStringLiteral("hz_Oral_Treatment"), QStringLiteral("根管治疗").toUtf8()}});
        // The record opens on its first page and the notes page is not brought to the front, so
        // the report must not depend on the notes having been shown.
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        std::unique_ptr<Report> report = w->patientReport();
        QVERIFY(report);
        // The report is loaded before its document is requested, and problems are checked after
        // the document has been built, so those found while building count too.
        QVERIFY(report->load());
        std::unique_ptr<QTextDocument> doc = report->document();
        QVERIFY(report->problems().isEmpty());
        const QString text = doc->toPlainText();
        QVERIFY(text.contains(QStringLiteral("右上第一磨牙")));
        QVERIFY(text.contains(QStringLiteral("根管治疗")));
        const QList<QImage> pictures = picturesOf(*doc);
        // One picture of the right size is enough, as the report may contain others, and their
        // number and order do not matter here.
        QVERIFY(std::any_of(pictures.begin(), pictures.end(), [](const QImage &p) { return p.size() == QSize(57, 27); }));
    }
};

CLINIC_TEST(PatientNotesTest)
#include "PatientNotesTest.moc"
