/*
 * Drives the patient editor window with clicks, typed keys and scripted answers, and checks the
 * outcome both in its widgets and in the Oral_Patient rows behind them. Each test builds its own
 * TestEnv, adds the patients it needs and opens the window with a mode string: kAddMode, or
 * "Edit-" or "Browse-" followed by table and ID. Answers are queued in env.prompter before the
 * call that asks for them. The messages shown are read back from the same object, so its log is
 * cleared between steps where the exact list of texts is compared.
 */
#include "support/Builders.h"
#include "support/ReportFixtures.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "catalogues/TfmYSinfo.h"
#include "charging/ChargeParts.h"
#include "charging/Tfm_JmsfNew.h"
#include "common/FloatingPanel.h"
#include "common/IniFile.h"
#include "framework/AmountEdit.h"
#include "framework/Report.h"
#include "patients/TfmHZ_infoEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QGroupBox>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace WindowDriver;

namespace {

// Makes a picture file of one flat colour in the test's own folder and returns its path, ready to
// be queued as the user's file choice. The tests look at size and format, not at the content.
QString picture(TestEnv &env, const QString &name, QSize size, const char *format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString file = env.path(name);
    // The format is passed explicitly, so the encoding follows the argument and not the file
    // name's extension.
    img.save(file, format);
    return file;
}

} // namespace

// The patient record editor's first page.
class PatientEditorTest : public QObject {
    Q_OBJECT

    static QVariant stored(TestEnv &env, const QString &column, qint64 id)
    {
        // A column name cannot be a bound parameter, so it is put into the text with arg(), while
        // the ID is bound. The value comes straight from the table, past the window's record set,
        // so it shows what was really saved.
        return env.db.scalar(QStringLiteral("SELECT %1 FROM Oral_Patient WHERE ID = ?").arg(column), {id});
    }

    // Switches the parts of the record number's prefix on or off before a window is opened. "-1"
    // stands for a ticked part and "0" for an unticked one, as the settings panel test shows.
    static void setPrefix(TestEnv &env, const char *year, const char *month, const char *day)
    {
        env.context().setSetting(QStringLiteral("blhqz"), QStringLiteral("年"), QString::fromLatin1(year));
        env.context().setSetting(QStringLiteral("blhqz"), QStringLiteral("月"), QString::fromLatin1(month));
        env.context().setSetting(QStringLiteral("blhqz"), QStringLiteral("日"), QString::fromLatin1(day));
    }

private slots:
    void newPatientGetsNumberAndDefaults()
    {
        // The fixed date explains the number expected below: 2024, 3 and 5 are joined to 202435,
        // then "_" and the first sequence number, 1.
        TestEnv env; // today is 2024-03-05
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("患者信息"));
        // No settings: year, month and day, no leading zeros; nobody registered yet.
        QCOMPARE(w->edtSample->text(), QStringLiteral("202435_1"));
        QCOMPARE(w->edtBlh->text(), QStringLiteral("202435_1"));
        QCOMPARE(w->cbSex->currentText(), QStringLiteral("男"));
        QCOMPARE(w->dtFirst->nullableDate(), QDate(2024, 3, 5));
        QCOMPARE(w->dtReturn->nullableDate(), QDate(2024, 3, 5));
        QCOMPARE(w->dtFirst->text(), QStringLiteral("2024/03/05"));
        QVERIFY(w->dtBirthday->nullableDate().isNull());
        // The window opens on the first page.
        QCOMPARE(w->pcInfo->currentWidget(), w->tsBase);
        QCOMPARE(w->pcInfo->count(), 3);
        QCOMPARE(w->pcInfo->tabText(1), QStringLiteral("口腔检查/简要治疗"));
        QCOMPARE(w->pcInfo->tabText(2), QStringLiteral("图像信息采集"));
        QVERIFY(w->pcInfo->isTabEnabled(1));
        QVERIFY(w->pcInfo->isTabEnabled(2)); // the pictures page opens (and refuses while the patient is new)
        QCOMPARE(w->imgPhoto->text(), QStringLiteral("请上传患者相片"));

        // The sequence carries on from the most recently created patient, under today's prefix.
        addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("2024304_7")}});
        // The pending new record was numbered before this patient existed. It is given up first,
        // so that adding again works out a fresh number.
        w->cancelClicked();
        QVERIFY(w->addClicked());
        QCOMPARE(w->edtBlh->text(), QStringLiteral("202435_8"));

        // With all three parts off, the separator goes too. The cancelled record was not stored,
        // so the highest number to follow is still 7 and the new one is a bare 8.
        setPrefix(env, "0", "0", "0");
        auto plain = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QCOMPARE(plain->edtSample->text(), QString());
        QCOMPARE(plain->edtBlh->text(), QStringLiteral("8"));
    }

    // A new user opened a new patient and closed it at once: no question, as
    // nothing was typed (the number, sex and dates are the window's own defaults).
    void closingAnUntouchedPatientAsksNothing()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("王芳"), {{QStringLiteral("hz_blh"), QStringLiteral("202435_1")}});
        // Both kinds of opening are tried, a new record and an existing one, because each puts the
        // record set into an editing state by itself.
        for (const QString &mode : {TfmHZ_infoEdit::kAddMode, QStringLiteral("Edit-Oral_Patient-%1").arg(id)}) {
            auto w = openRecord<TfmHZ_infoEdit>(env, mode);
            QVERIFY(w);
            // The record is being edited from the start, so this state alone must not trigger the
            // question on closing; a change by the user has to.
            QVERIFY(w->ADOQueryMaster->isEditing());
            QVERIFY(w->edtName->hasFocus());
            QVERIFY2(w->close(), qPrintable(mode));
            QVERIFY2(env.prompter.log.isEmpty(), qPrintable(env.prompter.last()));
        }
        // Still only the patient added above: closing the untouched new record did not store an
        // empty one.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt(), 1);

        // A name typed is unsaved work.
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        typeText(w->edtName, QStringLiteral("李"));
        // The answer is queued before close() is called, since the question is put during that
        // call. Cancel keeps the window open with the typed name, and Ok further down lets it go.
        env.prompter.buttons << PromptButton::Cancel;
        QVERIFY(!w->close());
        QCOMPARE(env.prompter.last(), QStringLiteral("尚有数据未储存，您确定要离开吗？"));
        env.prompter.buttons << PromptButton::Ok;
        QVERIFY(w->close());
        // Ok means leaving without saving, so the typed name has not reached the table.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt(), 1);
    }

    void savingChecksTheNameAndFillsTheSpellingCode()
    {
        TestEnv env;
        // The apostrophe would end a string literal if the name were pasted into SQL, so it tests
        // the duplicate check as well as the typing.
        const QString quoted = QStringLiteral("O'Brien 张");
        const qint64 first = addPatient(env.db, quoted);
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        // The window is new and the name still empty, so the save is refused with one message and
        // nothing else is asked.
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kNoName});
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));

        // A name with a quote is found exactly; a second patient cannot have it.
        w->edtName->setFocus();
        typeText(w->edtName, quoted);
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), TfmHZ_infoEdit::kDuplicate);
        // A refused save must leave the new record pending with the typed text in place, so the
        // user can correct the name and save again.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        QCOMPARE(w->edtName->text(), quoted);

        // Leaving the name makes the spelling code, replacing what was there.
        w->ADOQueryMaster->setValue(QStringLiteral("hz_SP"), QStringLiteral("XX"));
        // Selects the old name first; otherwise the new one would be typed in beside it.
        QTest::keyClick(w->edtName, Qt::Key_A, Qt::ControlModifier);
        typeText(w->edtName, QStringLiteral("张强"));
        // Return moves the focus on, and leaving the field is what makes the code: the initials of
        // Zhang Qiang give ZQ.
        QTest::keyClick(w->edtName, Qt::Key_Return);
        QCOMPARE(w->edtSp->text(), QStringLiteral("ZQ"));
        // Click focus only: Tab passes over the spelling code, which is why it is missing from the
        // list in tabOrderFollowsTheForm.
        QVERIFY(w->edtSp->focusPolicy() == Qt::ClickFocus);
        w->edtTel->setFocus();
        typeText(w->edtTel, QStringLiteral("0371-1234567"));
        w->mmMemo->setPlainText(QStringLiteral("青霉素过敏"));
        env.prompter.clear();
        QVERIFY(w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kSaved});
        QVERIFY(w->isVisible()); // the window stays for printing and charging
        QVERIFY(w->changedData());
        // After the save the record set stands on the stored row, so its current ID is the new
        // patient's key and can be used to read the table.
        const qint64 id = w->ADOQueryMaster->currentId();
        QCOMPARE(w->savedId(), id);
        QCOMPARE(stored(env, QStringLiteral("hz_SP"), id).toString(), QStringLiteral("ZQ"));
        QCOMPARE(stored(env, QStringLiteral("hz_blh"), id).toString(), QStringLiteral("202435_2"));
        QCOMPARE(stored(env, QStringLiteral("hz_sex"), id).toString(), QStringLiteral("男"));
        QCOMPARE(stored(env, QStringLiteral("hz_Memo"), id).toString(), QStringLiteral("青霉素过敏"));
        QCOMPARE(stored(env, QStringLiteral("CREATEMAN"), id).toString(), QStringLiteral("管理员"));
        // The raw column value is converted as a date and time first, so that the comparison is
        // between two dates and not between storage forms.
        QCOMPARE(RecordSet::convert(stored(env, QStringLiteral("hz_firstDate"), id), ColumnType::DateTime).toDate(),
                 QDate(2024, 3, 5));

        // Renaming an existing patient to a name in use is allowed.
        auto edit = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        // The duplicate check that stopped the new patient above does not apply here. The count of
        // 2 is the first patient plus this renamed one.
        edit->ADOQueryMaster->setValue(QStringLiteral("hz_Name"), quoted);
        QVERIFY(edit->saveClicked());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient WHERE hz_Name = ?"), {quoted}).toInt(), 2);
        Q_UNUSED(first);

        // A name saved without leaving the field still gets its code.
        auto quick = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        // Setting the value in the record skips the name box, so no focus change can make the
        // code. The save itself has to fill it in: Li Si gives LS.
        quick->ADOQueryMaster->setValue(QStringLiteral("hz_Name"), QStringLiteral("李四"));
        QVERIFY(quick->saveClicked());
        QCOMPARE(stored(env, QStringLiteral("hz_SP"), quick->ADOQueryMaster->currentId()).toString(), QStringLiteral("LS"));
    }

    void numberSettingsPanelKeepsTheTicksNested()
    {
        // The three ticks are nested: a day needs a month and a month needs a year. The clicks
        // below walk through the combinations and compare the sample number after each one.
        TestEnv env;
        setPrefix(env, "-1", "-1", "0");
        // The stored number ends in 4, so the next real number ends in 5. The sample nevertheless
        // shows 1, as it illustrates the form and not the next free number.
        const qint64 id = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("20243_4")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        QVERIFY(!w->pnlBlh->isVisible());
        w->btnBlhSet->click();
        QVERIFY(w->pnlBlh->isVisible());
        QCOMPARE(w->pnlBlh->title(), QStringLiteral("病历号设置"));
        QVERIFY(w->cbYear->isChecked() && w->cbMonth->isChecked() && !w->cbDay->isChecked());
        // The separator is ticked but greyed out: the user sees it but cannot change it here.
        QVERIFY(w->cbSeparator->isChecked() && !w->cbSeparator->isEnabled());
        QVERIFY(w->edtSample->isReadOnly());
        QCOMPARE(w->edtSample->text(), QStringLiteral("20243_1"));
        // Neither way of renumbering is chosen beforehand, so the user has to pick one.
        QVERIFY(!w->rbSequence->isChecked() && !w->rbAppend->isChecked());

        // Ticking the day adds to the year and month already set, giving 2024, 3 and 5 in the
        // sample.
        QTest::mouseClick(w->cbDay, Qt::LeftButton);
        QVERIFY(w->cbYear->isChecked() && w->cbMonth->isChecked() && w->cbDay->isChecked());
        QCOMPARE(w->edtSample->text(), QStringLiteral("202435_1"));
        // Taking the month away also unticks the day, since a day without its month would break
        // the nesting. Only 2024 is left before the separator.
        QTest::mouseClick(w->cbMonth, Qt::LeftButton);
        QVERIFY(w->cbYear->isChecked() && !w->cbMonth->isChecked() && !w->cbDay->isChecked());
        QCOMPARE(w->edtSample->text(), QStringLiteral("2024_1"));
        // Ticking the month again does not bring back the day that was lost with it, so the sample
        // is 20243_1 and not 202435_1.
        QTest::mouseClick(w->cbMonth, Qt::LeftButton);
        QCOMPARE(w->edtSample->text(), QStringLiteral("20243_1"));
        // Without the year, the month cannot stay either. Nothing is left of the prefix but the
        // separator.
        QTest::mouseClick(w->cbYear, Qt::LeftButton);
        QVERIFY(!w->cbYear->isChecked() && !w->cbMonth->isChecked() && !w->cbDay->isChecked());
        QCOMPARE(w->edtSample->text(), QStringLiteral("_1"));

        // Used at once, before it is saved.
        QVERIFY(w->addClicked());
        QCOMPARE(w->edtBlh->text(), QStringLiteral("_5"));
        w->cancelClicked();

        w->btnSaveSetting->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kSettingSaved});
        QVERIFY(!w->pnlBlh->isVisible());
        // Read from the file on disk, so the check does not depend on what the window or the
        // context holds in memory.
        for (const char *key : {"年", "月", "日"})
            QCOMPARE(IniFile::read(env.folder.dentraFile(), QStringLiteral("blhqz"), QString::fromUtf8(key)), QStringLiteral("0"));
        // Opened again, the numbers have no prefix.
        auto again = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        // With three saved zeros a newly opened window drops the separator as well: the sample is
        // empty and the number is 5, not _5.
        QCOMPARE(again->edtSample->text(), QString());
        QCOMPARE(again->edtBlh->text(), QStringLiteral("5"));
    }

    void renumberingFromThePanel()
    {
        // Renumbering is a chain of question, check and change. The messages are compared as whole
        // lists, to show how far each attempt got.
        TestEnv env;
        // Both numbers are plain, without a "_", which is the state in which appending is refused.
        const qint64 a = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("15")}});
        addPatient(env.db, QStringLiteral("乙"), {{QStringLiteral("hz_blh"), QStringLiteral("16")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(a));
        w->showNumberSettings();

        // Cancel changes nothing and says nothing more.
        env.prompter.buttons << PromptButton::Cancel;
        w->btnRenumber->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kAskRenumber});

        // Appending to plain sequence numbers is refused.
        env.prompter.clear();
        w->rbAppend->click();
        // The question comes before the check, so it has to be answered with Ok for the refusal to
        // be reached. Both texts are expected, in that order.
        env.prompter.buttons << PromptButton::Ok;
        QVERIFY(!w->renumberClicked());
        QCOMPARE(env.prompter.texts_(), (QStringList{TfmHZ_infoEdit::kAskRenumber, TfmHZ_infoEdit::kSequenceOnly}));

        // Plain sequence numbers for everybody; the patient shown gets his at once.
        env.db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_blh = ? WHERE ID = ?"), {QStringLiteral("2011415_9"), a});
        env.prompter.clear();
        w->rbSequence->click();
        // The two choices exclude each other, so picking the sequence clears the earlier choice.
        QVERIFY(!w->rbAppend->isChecked());
        env.prompter.buttons << PromptButton::Ok;
        QVERIFY(w->renumberClicked());
        QCOMPARE(env.prompter.texts_(), (QStringList{TfmHZ_infoEdit::kAskRenumber, TfmHZ_infoEdit::kRenumbered}));
        QCOMPARE(stored(env, QStringLiteral("hz_blh"), a).toString(), QStringLiteral("1"));
        QCOMPARE(w->edtBlh->text(), QStringLiteral("1"));

        // Appending when the numbers hold "_" already is refused with the other message.
        env.db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_blh = ? WHERE ID = ?"), {QStringLiteral("2011415_3"), a});
        env.prompter.clear();
        w->rbAppend->click();
        env.prompter.buttons << PromptButton::Ok;
        QVERIFY(!w->renumberClicked());
        QCOMPARE(env.prompter.last(), TfmHZ_infoEdit::kAlreadyAppended);

        // Without the right to change records nobody is renumbered.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("患者信息"), QStringLiteral("True|True|False|True|True|True|True")}});
        auto limited = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(a));
        env.prompter.clear();
        // No answer is queued, because the right is checked before the question: kNoEdit is the
        // only text.
        QVERIFY(!limited->renumberClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmDataEdit::kNoEdit});
    }

    void pickListsFillTheFields()
    {
        TestEnv env;
        QFile f(env.folder.configFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each entry of a pick list is a key with an empty value, and the section name is the one
        // pickButton takes. The file is written before the window opens.
        f.write("[Zy]\n教师=\n工人=\n[Age]\n30岁=\n");
        f.close();
        const qint64 id = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("1")},
                                                                   {QStringLiteral("hz_Professional"), QStringLiteral("工人")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        // Only while the record is being changed.
        QVERIFY(!w->pickButton(QStringLiteral("Zy"))->isEnabled());
        QVERIFY(w->editClicked());
        QToolButton *zy = w->pickButton(QStringLiteral("Zy"));
        QVERIFY(zy->isEnabled());
        QCOMPARE(zy->toolTip(), QStringLiteral("点击选择更多..."));
        // The section name is passed on as the failure message, so a missing button can be told
        // from the other eight.
        for (const char *s : {"Age", "Address", "Hz_source", "Hy_dj", "Hz_type", "Zy", "GJ", "Mz", "whcd"})
            QVERIFY2(w->pickButton(QString::fromLatin1(s)), s);

        zy->click();
        QVERIFY(w->pnlPick->isVisible());
        QCOMPARE(w->pnlPick->title(), QStringLiteral(" 选择所需信息/添加修改信息"));
        QCOMPARE(w->lstPick->count(), 2);
        QCOMPARE(w->lstPick->currentItem()->text(), QStringLiteral("工人")); // the field's own entry is chosen
        // Placed just below the field.
        QCOMPARE(w->pnlPick->y(), w->edtProfessional->mapTo(w->tsBase, QPoint(0, 0)).y() + 20);

        w->btnPickAdd->click();
        QCOMPARE(env.prompter.last(), TfmHZ_infoEdit::kPickEmpty);
        // The leading space is deliberate: the text is trimmed before it is compared, so this
        // counts as the entry already there and is not added twice.
        w->edtPickText->setText(QStringLiteral(" 教师"));
        w->btnPickAdd->click();
        QCOMPARE(env.prompter.last(), TfmHZ_infoEdit::kPickExists);
        w->edtPickText->setText(QStringLiteral("护士"));
        w->btnPickAdd->click();
        QCOMPARE(w->lstPick->count(), 3);
        QCOMPARE(w->lstPick->item(2)->text(), QStringLiteral("护士"));
        QVERIFY(w->edtPickText->text().isEmpty());
        // The new entry is written to the file at once, after the existing ones, without a
        // separate save.
        QCOMPARE(IniFile(env.folder.configFile()).keys(QStringLiteral("Zy")), (QStringList{"教师", "工人", "护士"}));

        env.prompter.clear();
        w->lstPick->clearSelection();
        // Clearing the selection leaves a current item behind, so that is reset as well to get a
        // list with nothing chosen.
        w->lstPick->setCurrentItem(nullptr);
        w->btnPickDelete->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kPickNoneChosen});
        // Row 0 is 教师. Cancel must keep all three entries; Ok removes this one from both the list
        // and the file.
        w->lstPick->setCurrentRow(0);
        env.prompter.buttons << PromptButton::Cancel;
        w->btnPickDelete->click();
        QCOMPARE(w->lstPick->count(), 3);
        env.prompter.buttons << PromptButton::Ok;
        w->btnPickDelete->click();
        QCOMPARE(env.prompter.log.last().text, TfmHZ_infoEdit::kPickAskDelete);
        QCOMPARE(w->lstPick->count(), 2);
        QCOMPARE(IniFile(env.folder.configFile()).keys(QStringLiteral("Zy")), (QStringList{"工人", "护士"}));

        // A double-click puts the entry into the field and closes the panels.
        w->showNumberSettings();
        QListWidgetItem *item = w->lstPick->item(1);
        // The signal is sent directly, so the test does not depend on where the item is drawn. Row
        // 1 is 护士, since 教师 was deleted above.
        emit w->lstPick->itemDoubleClicked(item);
        QVERIFY(!w->pnlPick->isVisible());
        QVERIFY(!w->pnlBlh->isVisible());
        QCOMPARE(w->edtProfessional->text(), QStringLiteral("护士"));
        QVERIFY(w->saveClicked());
        QCOMPARE(stored(env, QStringLiteral("hz_Professional"), id).toString(), QStringLiteral("护士"));

        // Near the bottom of the page the panel opens upwards.
        w->editClicked();
        // A lower window brings the nation field near the bottom edge. The pending events are then
        // handled, so that the layout is settled before the position is measured.
        w->resize(1000, 560);
        QApplication::processEvents();
        const int top = w->edtNation->mapTo(w->tsBase, QPoint(0, 0)).y();
        w->pickButton(QStringLiteral("Mz"))->click();
        // Opening upwards is required only if the panel would not fit below the field, which
        // depends on the style and fonts. Staying inside the page is required in either case.
        if (top + w->pnlPick->height() > w->tsBase->height())
            QVERIFY(w->pnlPick->y() < top);
        QVERIFY(w->pnlPick->geometry().bottom() <= w->tsBase->height());
    }

    void photoIsScaledPastedAndCleared()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("1")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        QCOMPARE(w->gbPhoto->title(), QStringLiteral("相片处理"));
        // This is the width limit for a new picture, and the sizes expected below follow from it.
        QCOMPARE(w->edtPhotoSize->text(), QStringLiteral("200"));
        QVERIFY(!w->btnLoadPhoto->isEnabled());
        QVERIFY(!w->loadPhoto());
        w->editClicked();
        QVERIFY(w->btnLoadPhoto->isEnabled() && w->btnClearPhoto->isEnabled() && w->btnPastePhoto->isEnabled());

        // No file chosen: nothing, silently.
        QVERIFY(!w->loadPhoto());
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Warn) + env.prompter.count(ScriptedPrompter::Kind::Error), 0);

        // 150 pixels is under the limit of 200, so the picture keeps its size; small ones are not
        // enlarged.
        env.prompter.files << picture(env, QStringLiteral("narrow.jpg"), QSize(150, 100), "JPG");
        QVERIFY(w->loadPhoto());
        QCOMPARE(w->imgPhoto->image().size(), QSize(150, 100));
        // 1600 is cut to 200, an eighth, and the height follows in proportion: 1200 / 8 = 150.
        env.prompter.files << picture(env, QStringLiteral("big.png"), QSize(1600, 1200), "PNG");
        QVERIFY(w->loadPhoto());
        QCOMPARE(w->imgPhoto->image().size(), QSize(200, 150));
        QVERIFY(w->saveClicked());
        // The scaled picture is stored, not the original file, and it is stored as JPEG although a
        // PNG was loaded.
        const QByteArray bytes = stored(env, QStringLiteral("hz_Photo"), id).toByteArray();
        QCOMPARE(QImage::fromData(bytes).size(), QSize(200, 150));
        QVERIFY(bytes.startsWith("\xFF\xD8")); // JPEG

        // A file that is no picture.
        w->editClicked();
        // The extension promises a picture but the content is plain text, so the failure comes
        // from reading the file and not from its name.
        QFile junk(env.path(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        env.prompter.files << junk.fileName();
        env.prompter.clear();
        env.prompter.files << junk.fileName();
        QVERIFY(!w->loadPhoto());
        QCOMPARE(env.prompter.last(), TfmHZ_infoEdit::kPhotoFailed);
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Warn), 1);
        // A failed load leaves the earlier picture in place.
        QCOMPARE(w->imgPhoto->image().size(), QSize(200, 150));

        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::red);
        // The clipboard takes the place of a file here. At 64 pixels wide the picture is under the
        // limit and stays as it is.
        QGuiApplication::clipboard()->setImage(shot);
        QVERIFY(w->pastePhoto());
        QCOMPARE(w->imgPhoto->image().size(), QSize(64, 48));
        QGuiApplication::clipboard()->clear();
        env.prompter.clear();
        QVERIFY(!w->pastePhoto());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kNoClipboardPicture});
        // Clearing brings back the invitation text at once, but the column becomes NULL only with
        // the save.
        w->btnClearPhoto->click();
        QCOMPARE(w->imgPhoto->text(), QStringLiteral("请上传患者相片"));
        QVERIFY(w->saveClicked());
        QVERIFY(stored(env, QStringLiteral("hz_Photo"), id).isNull());
    }

    void doctorIsPicked()
    {
        TestEnv env;
        const qint64 zhang = addDoctor(env.db, QStringLiteral("张医生"), {{QStringLiteral("Medical_sp"), QStringLiteral("ZYS")}});
        const qint64 li = addDoctor(env.db, QStringLiteral("李医生"), {{QStringLiteral("Medical_sp"), QStringLiteral("LYS")}});
        const qint64 id = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("1")},
                                                                   {QStringLiteral("hz_Medical"), zhang}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        QCOMPARE(w->edtDoctor->text(), QStringLiteral("张医生"));
        QVERIFY(!w->btnDoctor->isEnabled());
        w->editClicked();
        QVERIFY(w->btnDoctor->isEnabled());

        // No real key is -1, so the comparison below fails if the list never opened and the
        // handler never ran.
        qint64 startedOn = -1;
        // The handler is registered before pickDoctor() is called, because that call does not
        // return until the list is closed.
        whenModal<TfmYSinfo>([&](TfmYSinfo *list) {
            startedOn = list->ADOQueryMaster->currentId();
            list->ADOQueryMaster->locate(QStringLiteral("ID"), li);
            // If the double-click finds no row, the list is closed anyway. pickDoctor() then
            // returns false and the test fails instead of waiting on an open window.
            if (!doubleClickRecord(list->cxGridBrowse, list->ADOQueryMaster->currentRow()))
                list->reject();
        });
        QVERIFY(w->pickDoctor());
        QCOMPARE(startedOn, zhang); // the list starts on the patient's doctor
        QCOMPARE(w->edtDoctor->text(), QStringLiteral("李医生"));

        // Closing the list without choosing keeps the doctor.
        whenModal<TfmYSinfo>([](TfmYSinfo *list) { list->reject(); });
        QVERIFY(!w->pickDoctor());
        // The record holds the doctor's key, while the box shows the name belonging to it, so both
        // are checked.
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("hz_Medical")).toLongLong(), li);
        QVERIFY(w->saveClicked());
        QCOMPARE(stored(env, QStringLiteral("hz_Medical"), id).toLongLong(), li);
    }

    void commandsFollowTheRecordState()
    {
        TestEnv env;
        const qint64 id = addPatient(env.db, QStringLiteral("甲"), {{QStringLiteral("hz_blh"), QStringLiteral("1")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        QVERIFY(w->btnPrint->isEnabled() && w->btnDesign->isEnabled() && w->btnCharge->isEnabled());
        // Prepayment is offered only while an existing patient is being changed: hidden when
        // browsing, shown after editing starts, and hidden again for a new patient.
        QVERIFY(!w->btnPrepay->isVisible());
        for (QAction *a : {w->nAdvance, w->nSimpleCharge, w->nItemCharge, w->nArrears})
            QVERIFY(a->isEnabled());
        QCOMPARE(w->pmCharge->actions().size(), 5);
        // The charging windows open for the patient shown.
        QString billed;
        // The handler notes the name shown in the charging window and closes it again, so that
        // trigger() can return.
        whenModal<Tfm_JmsfNew>([&](Tfm_JmsfNew *j) {
            billed = j->band->lblName->text();
            j->reject();
        });
        w->nSimpleCharge->trigger();
        QCOMPARE(billed, QStringLiteral("甲"));
        w->editClicked();
        // Printing and charging are locked during a change, when the window may differ from what
        // is stored.
        QVERIFY(!w->btnPrint->isEnabled() && !w->btnCharge->isEnabled());
        QVERIFY(w->btnPrepay->isVisible());
        w->cancelClicked();
        auto add = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QVERIFY(!add->btnPrepay->isVisible());
        QVERIFY(!add->btnPrint->isEnabled());
    }

    void printsThePatientRecord()
    {
        TestEnv env;
        const qint64 doctor = addDoctor(env.db, QStringLiteral("李明华"));
        QImage photo(90, 120, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QByteArray jpeg;
        // The buffer writes the encoded JPEG into the byte array, so the photo goes into the table
        // in the form the editor itself saves.
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        photo.save(&buf, "JPG");
        const qint64 id = addPatient(env.db, QStringLiteral("张三丰"),
                                     {{QStringLiteral("hz_blh"), QStringLiteral("202435_12")},
                                      {QStringLiteral("hz_Medical"), doctor}, {QStringLiteral("hz_Photo"), jpeg},
                                      {QStringLiteral("hz_Address"), QStringLiteral("本市人民路1号")}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        std::unique_ptr<Report> report = w->patientReport();
        QVERIFY(report);
        QCOMPARE(report->templateName(), Report::kPatientRecord);
        const QString pdf = env.path(QStringLiteral("patient.pdf"));
        // The report is exported and its text read back from the PDF, so the check covers what is
        // printed and not only the values handed to the template.
        QVERIFY(report->exportPdf(pdf));
        QVERIFY(report->problems().isEmpty());
        const ReportFixtures::PdfText read = ReportFixtures::readPdf(pdf);
        QCOMPARE(read.pages, 1);
        const QString text = read.all();
        for (const QString &t : {QStringLiteral("张三丰"), QStringLiteral("202435_12"), QStringLiteral("李明华"),
                                 QStringLiteral("本市人民路1号")})
            QVERIFY2(text.contains(t), qPrintable(t));

        // Nothing to print while the record is being changed, nor without the right to.
        w->editClicked();
        QVERIFY(!w->printClicked());
        w->cancelClicked();
        // This time the fifth flag is off, and it is printing that is refused. Opened for
        // browsing, the window would otherwise allow it.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("患者信息"), QStringLiteral("True|True|True|True|False|True|True")}});
        auto limited = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
        env.prompter.clear();
        QVERIFY(!limited->printClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kNoPrint});
    }

    void inputMethodNameIsKept()
    {
        TestEnv env;
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QCOMPARE(w->cbIme->currentText(), QString());
        QVERIFY(w->cbIme->toolTip().startsWith(QStringLiteral("如果您觉得自己懒就设置一下吧!")));
        // The name is typed into the box and need not be one of its entries.
        w->cbIme->setEditText(QStringLiteral("搜狗拼音输入法"));
        w->btnImeDefault->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmHZ_infoEdit::kImeSaved});
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::Message);
        QCOMPARE(env.context().setting(QStringLiteral("Imes"), QStringLiteral("Imes")), QStringLiteral("搜狗拼音输入法"));
        // A second window shows that the name comes back from the settings and not from the first
        // window's box.
        auto again = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QCOMPARE(again->cbIme->currentText(), QStringLiteral("搜狗拼音输入法"));
    }

    // The record keeps the recall interval and shows the next recall it gives.
    void recallIntervalAndNextRecall()
    {
        TestEnv env; // 2024-03-05
        const qint64 id = env.db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("张三")},
                                                                           {QStringLiteral("hz_firstDate"), QDate(2023, 1, 10)}});
        // The follow-up is later than the first visit, so the interval is counted from it. Six
        // months after 2023-08-31 would be February 31, which is cut back to the 29th in the leap
        // year 2024. From the first visit the result would be 2023-07-10.
        env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), id}, {QStringLiteral("fz_date"), QDate(2023, 8, 31)}});
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
        // No interval is stored yet, so there is no next recall to show.
        QVERIFY(w->lblNextRecall->text().isEmpty());
        w->edtRecallMonths->setFocus();
        typeText(w->edtRecallMonths, QStringLiteral("6个"));
        // The text begins with a digit but is not a whole number. The save is refused altogether,
        // and the column stays NULL rather than taking the 6.
        QVERIFY(!w->saveClicked()); // not a count
        QVERIFY(stored(env, QStringLiteral("hz_RecallMonths"), id).isNull());
        w->edtRecallMonths->clear();
        typeText(w->edtRecallMonths, QStringLiteral("6"));
        QVERIFY(w->saveClicked());
        QCOMPARE(stored(env, QStringLiteral("hz_RecallMonths"), id).toInt(), 6);
        // The date lies before the test's today, 2024-03-05; a recall already missed is shown all
        // the same.
        QCOMPARE(w->lblNextRecall->text(), QStringLiteral("下次复诊: 2024-02-29"));
    }

    void tabOrderFollowsTheForm()
    {
        TestEnv env;
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        // The expected path through the page. Each neighbouring pair is checked in turn, starting
        // from the number box.
        const QList<QWidget *> order{w->edtBlh,     w->edtName,   w->cbSex,      w->edtAge,      w->edtTel,
                                     w->edtMobile,  w->edtAddress, w->edtSource, w->edtDoctor,   w->edtMember,
                                     w->edtMemberNo, w->edtType,  w->dtFirst,    w->dtReturn,    w->edtCulture,
                                     w->edtProfessional, w->edtCountry, w->dtBirthday, w->edtZip, w->edtNation,
                                     w->edtIdCard,  w->edtEmail,  w->edtRecallMonths, w->mmMemo};
        w->edtBlh->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            // A date box takes Tab from one part of the date to the next first.
            QWidget *f = QApplication::focusWidget();
            // Tab is repeated while the focus is still in the previous box or in a child of it.
            // The limit of 8 ends the loop if a box never lets the focus go, and the check below
            // then fails.
            for (int k = 0; k < 8 && (f == order.at(i - 1) || order.at(i - 1)->isAncestorOf(f)); ++k) {
                // The key goes to the widget that really has the focus, which can be an editor
                // inside the box named in the list.
                QTest::keyClick(f, Qt::Key_Tab);
                f = QApplication::focusWidget();
            }
            // A box with an inner editor counts as reached when the focus is on that editor. The
            // message names the box left and the widget where the focus ended up.
            QVERIFY2(f == order.at(i) || order.at(i)->isAncestorOf(f),
                     qPrintable(order.at(i - 1)->objectName() + QStringLiteral(" -> ") + (f ? f->objectName() : QString())));
        }
    }
};

// Q_OBJECT is used in a .cpp file here, so the code moc generates has to be included after the
// class.
CLINIC_TEST(PatientEditorTest)
#include "PatientEditorTest.moc"
