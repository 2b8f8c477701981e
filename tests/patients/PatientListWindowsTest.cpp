/*
 * Runs the patient list and the patient search against a fresh test environment and checks what
 * they show, search, group, delete and hand back. The tests fill the database before they open a
 * window, so the first reading already finds the patients. Search results are compared as names in
 * row order, or as a set of IDs where a direct SQL query supplies the reference. Handlers for
 * modal windows are registered before the call that opens them, because that call does not return
 * until the window closes. Questions and messages go to a scripted prompter, whose log the tests
 * then compare.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include "patients/TfmHZ_infoEdit.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "app/Commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <set>

using namespace WindowDriver;

// The patient list and the patient search.
class PatientListWindowsTest : public QObject {
    Q_OBJECT

    static QStringList names(const RecordSet *rs)
    {
        // Names are kept in row order, so comparing the result checks the sorting as well as the
        // matches.
        QStringList out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->value(r, QStringLiteral("hz_Name")).toString();
        return out;
    }

    static std::set<qint64> ids(const RecordSet *rs)
    {
        // A set drops the row order, so two results compare equal when they hold the same
        // patients, however each query sorted them.
        std::set<qint64> out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out.insert(rs->value(r, QStringLiteral("ID")).toLongLong());
        return out;
    }

    static std::set<qint64> scan(TestEnv &env, const QStringList &columns, const QString &text)
    {
        // Each column adds one LIKE term and one bound value, which keeps placeholders and values
        // in step. The telephone box, for example, gives two terms joined by OR with the same
        // pattern bound twice. The column list must not be empty, or WHERE would have no
        // condition.
        QStringList where;
        QVariantList values;
        for (const QString &c : columns) {
            where << env.db.dialect().like(c, QStringLiteral("?"));
            values << Dialect::containsPattern(text);
        }
        std::set<qint64> out;
        QSqlQuery q = env.db.query(QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + where.join(QStringLiteral(" OR ")), values);
        while (q.next())
            out.insert(q.value(0).toLongLong());
        return out;
    }

    // Four patients for the telephone and name searches.
    static void smallClinic(TestEnv &env)
    {
        // The spelling code holds "ZQ" but the name does not, and the number 0371-66012345 holds
        // "6601" in the hz_Tel column.
        addPatient(env.db, QStringLiteral("周全"), {{QStringLiteral("hz_SP"), QStringLiteral("ZQ")}, {QStringLiteral("hz_blh"), QStringLiteral("202435_1")},
                                                {QStringLiteral("hz_Tel"), QStringLiteral("0371-66012345")}});
        // The counterpart of the first patient: here the name holds "zq" and the spelling code
        // does not, and "6601" stands in the mobile number 13866012399. Together they show which
        // columns a search looks at.
        addPatient(env.db, QStringLiteral("小zq"), {{QStringLiteral("hz_SP"), QStringLiteral("X")}, {QStringLiteral("hz_blh"), QStringLiteral("202435_2")},
                                                {QStringLiteral("hz_Moblie"), QStringLiteral("13866012399")}});
        addPatient(env.db, QStringLiteral("王芳"), {{QStringLiteral("hz_SP"), QStringLiteral("WF")}, {QStringLiteral("hz_blh"), QStringLiteral("202436_3")},
                                                {QStringLiteral("hz_Moblie"), QStringLiteral("13912345678")}});
        // Has no telephone number at all, so telephone searches must pass over the row. The record
        // number 202436_4 shares "436" with the third patient.
        addPatient(env.db, QStringLiteral("秦琼"), {{QStringLiteral("hz_SP"), QStringLiteral("QQ")}, {QStringLiteral("hz_blh"), QStringLiteral("202436_4")}});
    }

private slots:
    void listColumnsAndCommands()
    {
        TestEnv env;
        smallClinic(env);
        auto w = openWindow<TfmHz_info>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("患者信息"));
        QCOMPARE(w->hint(), QStringLiteral("Oral_Patient"));
        // Captions are collected in column order, so a column that is moved, added or dropped
        // fails the comparison as surely as a renamed one.
        QStringList captions;
        for (int c = 0; c < w->cxGridBrowse->columnCount(); ++c)
            captions << w->cxGridBrowse->tableModel()->captionOf(c);
        QCOMPARE(captions, (QStringList{"病历号", "姓名", "性别", "年龄", "生日", "电话", "手机", "医生", "地址", "患者来源",
                                        "下次回访时间", "会员等级", "会员卡号", "备注", "初诊时间", "学历", "职业", "邮件",
                                        "身份证", "患者分类", "邮编", "民族", "口腔检查", "简要治疗过程"}));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 4"));
        // The notes and the photo are not read with the list.
        QVERIFY(!w->ADOQueryMaster->sql().contains(QStringLiteral("hz_Photo"), Qt::CaseInsensitive));
        QVERIFY(!w->findLabels().contains(QStringLiteral("口腔检查")));

        QStringList menu;
        // Separators are skipped and invisible entries get the suffix "(hidden)", so a single list
        // comparison covers order, wording and visibility.
        for (QAction *a : w->ppMEdit->actions())
            if (!a->isSeparator())
                menu << a->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
        // Only the entries after the refresh command are compared. If that command were missing,
        // indexOf would give -1, mid would start at 0 and the whole menu would be compared, which
        // fails the test too.
        QCOMPARE(menu.mid(menu.indexOf(QStringLiteral("刷新 &S")) + 1),
                 (QStringList{"查看添加复诊", "预付充值(hidden)", "简明收费", "明细项目收费"}));
        QVERIFY(w->nFuZhen->isEnabled());
        QCOMPARE(w->pmCharge->actions().size(), 3);
        QVERIFY(!w->nAdvance->isVisible());
        QVERIFY(w->btnAddPatient && w->btnChargeMenu);

        // The main menu opens the patient windows.
        for (const char *c : {"新患者登记", "患者信息查询", "全部患者信息"})
            QVERIFY2(Commands::standard().has(QString::fromUtf8(c)), c);
    }

    void deletingAPatientKeepsMoneyHistoryAndTakesTheRecords()
    {
        TestEnv env;
        smallClinic(env);
        // This patient gets one bill and one prepayment, the two kinds of money record that the
        // refusal counts. The next one gets a picture and a reservation, which do not prevent
        // deletion.
        const qint64 paid = addPatient(env.db, QStringLiteral("钱多"));
        addBill(env.db, QStringLiteral("D1"), paid);
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), paid}, {QStringLiteral("Yfk_je"), 50.0}});
        const qint64 gone = addPatient(env.db, QStringLiteral("孙丽"));
        env.db.insertRow(QStringLiteral("Oral_pic"), {{QStringLiteral("Patient_id"), gone}, {QStringLiteral("Oral_pic"), QByteArray("jpg")}});
        env.db.insertRow(QStringLiteral("Oral_Reservation"), {{QStringLiteral("Patient_ID"), gone}});
        auto w = openWindow<TfmHz_info>(env);
        QVERIFY(w);

        // Money history: refused before any question, nothing changes.
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), paid));
        env.prompter.buttons << PromptButton::Ok;
        w->nDel->trigger();
        // The log holds the refusal and nothing else, so no confirmation was asked although an Ok
        // stood ready for it.
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("该患者已有收费记录 1 条、预付款记录 1 条,不能删除!")});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient WHERE ID = ?"), {paid}).toInt(), 1);
        // Four patients from the small clinic plus the two added here.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 6);

        // Otherwise the listing says what goes with the patient.
        env.prompter.clear();
        QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), gone));
        env.prompter.buttons << PromptButton::Ok;
        w->nDel->trigger();
        // One entry means that the confirmation is the only prompt: a successful deletion is not
        // announced by a further message.
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.at(0).title, QStringLiteral("删除提醒"));
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("确定删除这笔数据吗?\n\r\n\r")));
        QVERIFY2(env.prompter.last().contains(QStringLiteral("患者姓名 [ 孙丽 ]")) || env.prompter.last().contains(QStringLiteral("姓名 [ 孙丽 ]")),
                 qPrintable(env.prompter.last()));
        QVERIFY(env.prompter.last().endsWith(QStringLiteral("\n\r同时删除该患者的图片 1 张、预约记录 1 条。")));
        // The whole tables are counted without a filter. That works because the deleted patient
        // owned the only row this test put into each of them.
        for (const char *table : {"Oral_pic", "Oral_Reservation"})
            QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1StringView(table))).toInt(), 0);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 5);
        QVERIFY(!names(w->ADOQueryMaster).contains(QStringLiteral("孙丽")));
    }

    void typingNarrowsTheList()
    {
        TestEnv env;
        smallClinic(env);
        auto w = openWindow<TfmHz_info>(env);
        QTreeView *grid = w->cxGridBrowse->view();
        // The keys go to the grid itself; the search box merely shows what was typed, so the grid
        // needs the focus and the box does not.
        grid->setFocus();
        // "zq": a spelling code holding it and a name holding it.
        QTest::keyClicks(grid, QStringLiteral("zq"));
        QVERIFY(w->reLocate->isVisible());
        QCOMPARE(w->reLocate->text(), QStringLiteral("zq"));
        // The first patient matches through the spelling code "ZQ", which also shows that case is
        // ignored, and the second through the name.
        QCOMPARE(names(w->ADOQueryMaster), (QStringList{"周全", "小zq"}));
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 2"));
        // Backspace hides the box; the list stays as it is.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QVERIFY(!w->reLocate->isVisible());
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        // A refresh keeps the search.
        w->nRefresh->trigger();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        // Typing after the box was hidden starts a new search. Had the character been added to the
        // earlier "zq", no patient would match.
        typeText(grid, QStringLiteral("秦"));
        QCOMPARE(names(w->ADOQueryMaster), QStringList{"秦琼"});
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!w->reLocate->isVisible());
        checkTypedQuotesAreCharacters(env, *w, 4);
    }

    void pickerHandsThePatientToItsCaller()
    {
        TestEnv env;
        smallClinic(env);
        const qint64 wang = env.db.scalar(QStringLiteral("SELECT ID FROM Oral_Patient WHERE hz_Name = ?"), {QStringLiteral("王芳")}).toLongLong();
        qint64 startedOn = -1;
        bool framed = true;
        // The handler must be in place before pickPatient runs, as that call blocks until the
        // window closes. What it sees is copied into locals and compared afterwards, because a
        // failing QCOMPARE inside a lambda would leave just the lambda, not the test.
        whenModal<TfmHz_info>([&](TfmHz_info *w) {
            startedOn = w->ADOQueryMaster->currentId();
            framed = w->pnlBottom->isVisible();
            QTest::keyClicks(w->cxGridBrowse->view(), QStringLiteral("qq"));
            // If the double-click cannot be made, the window is rejected so that pickPatient
            // returns and the test fails on the missing row instead of hanging.
            if (!doubleClickRecord(w->cxGridBrowse, 0))
                w->reject();
        });
        // The number in the middle of the parameter is the patient to start on. The handler then
        // searches for "qq", so the patient picked differs from the one the window opened with.
        const std::optional<PickedRow> row = TfmHz_info::pickPatient(env.context(), nullptr, QStringLiteral("hz_sp-%1-0").arg(wang));
        QCOMPARE(startedOn, wang);
        QVERIFY(!framed);
        QVERIFY(row);
        QCOMPARE(row->value(QStringLiteral("hz_Name")).toString(), QStringLiteral("秦琼"));
        QCOMPARE(row->value(QStringLiteral("hz_blh")).toString(), QStringLiteral("202436_4"));
        // The picked patient was inserted after the starting one and so has the higher ID. This
        // shows that the row comes from the double-click and not from the parameter.
        QVERIFY(row->id() > wang);

        whenModal<TfmHz_info>([](TfmHz_info *w) { w->reject(); });
        // Rejecting the window yields an empty optional, which callers have to tell apart from a
        // picked row.
        QVERIFY(!TfmHz_info::pickPatient(env.context(), nullptr));
    }

    void listOpensTheEditorAndShowsWhatWasSaved()
    {
        TestEnv env;
        smallClinic(env);
        auto w = openWindow<TfmHz_info>(env);
        QTest::keyClicks(w->cxGridBrowse->view(), QStringLiteral("z"));
        // "z" matches the spelling code "ZQ" of the first patient and the name of the second.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        QString mode;
        whenModal<TfmHZ_infoEdit>([&](TfmHZ_infoEdit *e) {
            mode = e->ModeParam();
            // Only the name is set here, and it has no letter z. The row can therefore match the
            // search in force only through another column that was filled along the way.
            e->ADOQueryMaster->setValue(QStringLiteral("hz_Name"), QStringLiteral("赵子龙"));
            e->saveClicked();
            e->close();
        });
        // The click returns after the handler has saved and closed the editor, so the list can be
        // checked directly below.
        w->btnAddPatient->click();
        QCOMPARE(mode, TfmHZ_infoEdit::kAddMode);
        // Read again: the new patient matches the search in force and is current.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("hz_Name")).toString(), QStringLiteral("赵子龙"));
        // Renamed out of the search in force, he leaves it.
        whenModal<TfmHZ_infoEdit>([&](TfmHZ_infoEdit *e) {
            // Both name and spelling code are replaced, since either could keep the patient in the
            // search for "z". Neither new value contains that letter.
            e->ADOQueryMaster->setValue(QStringLiteral("hz_Name"), QStringLiteral("钱多多"));
            e->ADOQueryMaster->setValue(QStringLiteral("hz_SP"), QStringLiteral("QDD"));
            e->saveClicked();
            e->close();
        });
        // The edit command works on the current row, which is the patient just added, as the check
        // above established.
        w->nEdit->trigger();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        QVERIFY(!names(w->ADOQueryMaster).contains(QStringLiteral("钱多多")));
        QVERIFY(!names(w->ADOQueryMaster).contains(QStringLiteral("赵子龙")));
        // Showing all patients lifts the search, which proves that the renamed record was filtered
        // out and not lost.
        w->nAll->trigger();
        QVERIFY(names(w->ADOQueryMaster).contains(QStringLiteral("钱多多")));

        bool readOnly = false;
        whenModal<TfmHZ_infoEdit>([&](TfmHZ_infoEdit *e) {
            // Mode and read-only state are copied while the editor is open; the checks follow once
            // the double-click has returned.
            mode = e->ModeParam();
            readOnly = e->edtName->isReadOnly();
            e->close();
        });
        QVERIFY(doubleClickRecord(w->cxGridBrowse, 0));
        QVERIFY(mode.startsWith(QStringLiteral("Browse-Oral_Patient-")));
        QVERIFY(readOnly);

        whenModal<TfmHZ_infoEdit>([&](TfmHZ_infoEdit *e) {
            mode = e->ModeParam();
            e->cancelClicked();
            e->close();
        });
        w->nEdit->trigger();
        // The mode string carries the ID of the row the command was used on. Cancelling leaves
        // that row current, so it can be compared with currentId afterwards.
        QCOMPARE(mode, QStringLiteral("Edit-Oral_Patient-%1").arg(w->ADOQueryMaster->currentId()));
    }

    void searchBoxes()
    {
        TestEnv env;
        smallClinic(env);
        auto w = openWindow<TfmHz_Find>(env);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("患者信息查询"));
        QCOMPARE(w->pcFind->tabText(0), QStringLiteral("常规查询"));
        QCOMPARE(w->pcFind->tabText(1), QStringLiteral("高级统计"));
        QVERIFY(w->cbInstant->isChecked());
        QCOMPARE(w->cxGridBrowse->tableModel()->captionOf(2), QStringLiteral("首拼"));

        // While typing, the telephone box finds a number in either column.
        w->edtTel->setFocus();
        // "6601" occurs in 0371-66012345 of the first patient and in 13866012399 of the second,
        // one in each telephone column.
        QTest::keyClicks(w->edtTel, QStringLiteral("6601"));
        QCOMPARE(names(w->ADOQueryMaster), (QStringList{"周全", "小zq"}));
        // "查询 &A" looks at the mobile numbers only.
        w->btnQuery->click();
        QCOMPARE(names(w->ADOQueryMaster), QStringList{"小zq"});

        // Entering another box empties the rest.
        w->edtBlh->setFocus();
        QVERIFY(w->edtTel->text().isEmpty());
        QTest::keyClicks(w->edtBlh, QStringLiteral("436"));
        // "436" is found inside 202436_3 and 202436_4, so the number is matched anywhere and not
        // just from its start.
        QCOMPARE(names(w->ADOQueryMaster), (QStringList{"王芳", "秦琼"}));
        w->edtSp->setFocus();
        QVERIFY(w->edtBlh->text().isEmpty());
        QTest::keyClicks(w->edtSp, QStringLiteral("q"));
        // The second patient has a q in the name but the spelling code "X", and stays out: this
        // box does not look at names.
        QCOMPARE(names(w->ADOQueryMaster), (QStringList{"周全", "秦琼"}));
        w->edtName->setFocus();
        QTest::keyClicks(w->edtName, QStringLiteral("ZQ"));
        // The reverse of the previous case: the first patient has the spelling code "ZQ" but is
        // not found, because this box searches the name, without regard to case.
        QCOMPARE(names(w->ADOQueryMaster), QStringList{"小zq"});

        // Without instant search, only "查询 &A" searches; the last box filled counts.
        w->cbInstant->setChecked(false);
        w->edtName->clear();
        typeText(w->edtName, QStringLiteral("王"));
        // The list still shows the result of the earlier search, as typing has no effect while
        // instant search is off.
        QCOMPARE(names(w->ADOQueryMaster), QStringList{"小zq"});
        w->btnQuery->click();
        QCOMPARE(names(w->ADOQueryMaster), QStringList{"王芳"});
        // setText moves no focus, so this does not count as entering the box. With the name still
        // applied as well, one patient would be left; four rows show that "2024" alone decided.
        w->edtBlh->setText(QStringLiteral("2024"));
        w->btnQuery->click();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        // All four empty: every patient.
        for (QLineEdit *b : {w->edtSp, w->edtName, w->edtTel, w->edtBlh})
            b->clear();
        // The list is first narrowed to one row, so that the return to four after clearing the box
        // is a visible change.
        w->edtName->setText(QStringLiteral("秦"));
        w->btnQuery->click();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
        w->edtName->clear();
        w->btnQuery->click();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        QVERIFY(env.prompter.log.isEmpty());

        // The two-condition find takes over until its panel is closed.
        w->btnAdvanced->click();
        QVERIFY(w->rpFind->isVisible());
        QVERIFY(!w->cbInstant->isEnabled() && !w->btnQuery->isEnabled());
        w->rpFind->btnClose->click();
        QVERIFY(!w->rpFind->isVisible());
        QVERIFY(w->cbInstant->isEnabled() && w->btnQuery->isEnabled());
    }

    void searchWindowShowsThePlainScansRows()
    {
        TestEnv env;
        // The fixed seed produces the same patients and the same probes on each run, so a failure
        // can be repeated.
        QRandomGenerator rng(99);
        const QString chars = QStringLiteral("张王李赵伟芳强敏zqwl");
        {
            // One transaction spans the 150 inserts and is committed within this block, before the
            // window opens and reads the table.
            Database::Transaction tx(env.db);
            for (int i = 0; i < 150; ++i) {
                QString name;
                // The upper bound of bounded is exclusive, so names have two or three characters.
                for (int k = rng.bounded(2, 4); k > 0; --k)
                    name += chars.at(rng.bounded(chars.size()));
                // The code is simply the last two characters of the name in capitals, for example
                // "伟Z" from "张伟z". It gives the search mixed material and is no real spelling.
                QVariantMap more{{QStringLiteral("hz_SP"), name.right(2).toUpper()},
                                 {QStringLiteral("hz_blh"), QStringLiteral("2024_%1").arg(i)}};
                // A mobile number goes to 100 of the 150 patients and a telephone number to 38,
                // some of whom have both. The remaining 37 have neither, so the search also runs
                // over rows without numbers.
                if (i % 3)
                    more.insert(QStringLiteral("hz_Moblie"), QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999)));
                if (i % 4 == 0)
                    more.insert(QStringLiteral("hz_Tel"), QStringLiteral("%1").arg(rng.bounded(1000000, 9999999)));
                addPatient(env.db, name, more);
            }
            tx.commit();
        }
        auto w = openWindow<TfmHz_Find>(env);
        struct Box {
            QLineEdit *edit;
            QStringList columns;
            QString alphabet;
        };
        // Each box is paired with the columns its search must cover and with characters likely to
        // occur there. The last alphabet includes the underscore, a wildcard in SQL LIKE that is
        // also part of every record number, so window and reference must treat it alike.
        const Box boxes[] = {{w->edtSp, {"hz_SP"}, QStringLiteral("ZQWLzqwl")},
                             {w->edtName, {"hz_Name"}, chars},
                             {w->edtTel, {"hz_Tel", "hz_Moblie"}, QStringLiteral("0123456789")},
                             {w->edtBlh, {"hz_blh"}, QStringLiteral("2024_1")}};
        // Forty probes taken in turn give each of the four boxes ten.
        for (int probe = 0; probe < 40; ++probe) {
            const Box &b = boxes[probe % 4];
            // Focusing the box empties the others and clear empties the box itself, so only the
            // text drawn below is in force.
            b.edit->setFocus();
            b.edit->clear();
            QString text;
            // Draws one to three characters. A text that matches nobody is a valid probe: both
            // sets are then empty.
            for (int k = rng.bounded(1, 4); k > 0; --k)
                text += b.alphabet.at(rng.bounded(b.alphabet.size()));
            typeText(b.edit, text);
            QCOMPARE(ids(w->ADOQueryMaster), scan(env, b.columns, text));
        }
    }

    void doctorColumnShowsTheName()
    {
        TestEnv env;
        const qint64 doctor = addDoctor(env.db, QStringLiteral("张医生"));
        addPatient(env.db, QStringLiteral("周全"), {{QStringLiteral("hz_Medical"), doctor}});
        addPatient(env.db, QStringLiteral("秦琼"));
        auto list = openWindow<TfmHz_info>(env);
        auto find = openWindow<TfmHz_Find>(env);
        for (GridView *grid : {list->cxGridBrowse, find->cxGridBrowse}) {
            RecordSetModel *m = grid->tableModel();
            // The column is looked up by field because the two windows arrange their columns
            // differently.
            const int c = m->columnOfField(PatientListRows::kDoctor);
            QCOMPARE(m->captionOf(c), QStringLiteral("医生"));
            QCOMPARE(m->data(m->index(0, c)).toString(), QStringLiteral("张医生"));
            // A patient without a doctor shows an empty cell. QString compares null and empty text
            // as equal, so either passes.
            QCOMPARE(m->data(m->index(1, c)).toString(), QString());
        }
        // The delete listing names the doctor, not his number.
        QVERIFY(list->ADOQueryMaster->locate(QStringLiteral("hz_Name"), QStringLiteral("周全")));
        const QString listing = RecordListing(*list->ADOQueryMaster, list->ADOQueryMaster->currentRow());
        QVERIFY2(listing.contains(QStringLiteral("医生 [ 张医生 ]")), qPrintable(listing));
        // The number is searched for together with its brackets, as the listing writes values that
        // way; the bare digits could also turn up inside another value.
        QVERIFY2(!listing.contains(QStringLiteral("[ %1 ]").arg(doctor)), qPrintable(listing));
    }

    // An input method commits its text in one event, without key presses; the
    // composition before it searches nothing.
    void inputMethodTextSearchesLikeTypedText()
    {
        TestEnv env;
        smallClinic(env);
        auto list = openWindow<TfmHz_info>(env);
        auto find = openWindow<TfmHz_Find>(env);
        struct Case {
            QWidget *target;
            RecordSet *rows;
            QString composing, committed;
            QStringList names;
        };
        // The first case sends the event to the grid of the list, the others to two boxes of the
        // search window. Composed and committed text differ on purpose: "qin" is composed, "秦"
        // committed.
        const Case cases[] = {
            {list->cxGridBrowse->view(), list->ADOQueryMaster, QStringLiteral("qin"), QStringLiteral("秦"), {"秦琼"}},
            {find->edtName, find->ADOQueryMaster, QStringLiteral("wang"), QStringLiteral("王"), {"王芳"}},
            {find->edtSp, find->ADOQueryMaster, QStringLiteral("z"), QStringLiteral("ZQ"), {"周全"}},
        };
        for (const Case &c : cases) {
            c.target->setFocus();
            // Counted after the focus has moved, so that a change caused by entering the box is
            // not blamed on the composition.
            const int before = c.rows->rowCount();
            QInputMethodEvent composing(c.composing, {});
            QApplication::sendEvent(c.target, &composing);
            QCOMPARE(c.rows->rowCount(), before);
            // A default event has no composition text, so sending it with a commit string ends the
            // composition and delivers the final text at once.
            QInputMethodEvent commit;
            commit.setCommitString(c.committed);
            QApplication::sendEvent(c.target, &commit);
            QCOMPARE(names(c.rows), c.names);
        }
        QCOMPARE(list->reLocate->text(), QStringLiteral("秦"));
        // sendEvent reaches the widget whether or not this attribute is set, but real input
        // methods need it. The cases above would not notice if it were missing, hence the separate
        // check.
        QVERIFY(list->cxGridBrowse->view()->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void statisticsGroupTheList()
    {
        TestEnv env;
        // The fixed day must agree with the one the window takes as today, because its default
        // date range is compared with it below.
        const QDate today(2024, 3, 5);
        const qint64 d1 = addDoctor(env.db, QStringLiteral("张医生"));
        const qint64 d2 = addDoctor(env.db, QStringLiteral("李医生"));
        // Patients 0 to 3 get the first doctor and 4 to 6 the second. First visits lie 0, 20, 40
        // up to 120 days back, and education alternates, giving four of one kind and three of the
        // other.
        for (int i = 0; i < 7; ++i)
            addPatient(env.db, QStringLiteral("患者%1").arg(i),
                       {{QStringLiteral("hz_Medical"), i < 4 ? d1 : d2}, {QStringLiteral("hz_firstDate"), today.addDays(-20 * i)},
                        {QStringLiteral("hz_Culture"), i % 2 ? QStringLiteral("本科") : QStringLiteral("大专")}});
        addPatient(env.db, QStringLiteral("无医生"));
        auto w = openWindow<TfmHz_Find>(env);
        w->pcFind->setCurrentIndex(1);
        w->btnByDoctor->click();
        GroupModel *g = w->cxGridBrowse->groupModel();
        QVERIFY(w->cxGridBrowse->isGrouped());
        QCOMPARE(g->rowCount(), 3); // no doctor, and one group per doctor, under the name (in pinyin order)
        QStringList groups;
        for (int r = 0; r < g->rowCount(); ++r)
            groups << g->groupText(g->index(r, 0));
        QCOMPARE(groups, (QStringList{"医生 : (空)  (1条)", "医生 : 李医生  (3条)", "医生 : 张医生  (4条)"}));
        // Each group ends in a footer with its count.
        const QModelIndex second = g->index(2, 0);
        // Four patients plus the footer make five child rows. The footer comes last, at row 4,
        // after the patients at rows 0 to 3.
        QCOMPARE(g->rowCount(second), 5);
        QCOMPARE(g->data(g->index(4, 0, second)).toString(), QStringLiteral("计数: 4"));
        QVERIFY(w->cxGridBrowse->view()->isExpanded(second));
        w->cbExpand->setChecked(false);
        QVERIFY(!w->cxGridBrowse->view()->isExpanded(second));
        w->cbExpand->setChecked(true);
        QVERIFY(w->cxGridBrowse->view()->isExpanded(second));

        w->btnByCulture->click();
        QCOMPARE(g->rowCount(), 3);
        // Group 0 holds the patient with no education entered. The other two groups must add up to
        // 4 + 3 = 7, whichever of them comes first.
        QCOMPARE(g->groupRecordCount(g->index(1, 0)) + g->groupRecordCount(g->index(2, 0)), 7);

        // Only the first visits of the last thirty days.
        QCOMPARE(w->dtFrom->date(), today.addDays(-30));
        QCOMPARE(w->dtTo->date(), today);
        w->cbDateRange->setChecked(true);
        // The visits 0 and 20 days back fall within thirty days; the one 40 days back does not. It
        // joins them when the start moves to 45 days below.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        w->dtFrom->setDate(today.addDays(-45));
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        w->cbDateRange->setChecked(false);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3); // unticking leaves the list
        w->dtFrom->setDate(today.addDays(-100));
        // The new start date would take in further visits, but with the box unticked it is not
        // applied.
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        // 按初诊日期 first shows every patient.
        w->btnByFirstDate->click();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 8);
        // The seven visits fall on seven different days, and the patient without a doctor forms
        // the eighth group.
        QCOMPARE(g->rowCount(), 8);

        // Back on the first tab there are no groups.
        w->pcFind->setCurrentIndex(0);
        // Leaving the statistics tab removes the grouping and hides the footers; coming back shows
        // the footers again.
        QVERIFY(!w->cxGridBrowse->isGrouped());
        QVERIFY(!g->groupFootersVisible());
        w->pcFind->setCurrentIndex(1);
        QVERIFY(g->groupFootersVisible());
    }
};

CLINIC_TEST(PatientListWindowsTest)
#include "PatientListWindowsTest.moc"
