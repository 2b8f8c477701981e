/*
 * Drives a real list window, TestItemList, over the database of a fresh TestEnv and checks what
 * the user would see, what the prompts said and what the database or the written file holds. Each
 * test usually inserts its rows first, since an open list shows new rows only after it reads
 * again. Answers to prompts and file dialogs are queued in env.prompter before the command that
 * asks for them, and handlers for modal windows are likewise registered before the call that opens
 * the window.
 */
#include "support/TestMain.h"
#include "TestWindows.h"

#include "access/Authority.h"
#include "framework/GridExporter.h"
#include "framework/WaitNotice.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace WindowDriver;

// The list window base: its menu, rights, delete listing, printing, export and picker.
class BrowseWindowTest : public QObject {
    Q_OBJECT

    static void addItems(TestEnv &env, int count)
    {
        // The first three rows have fixed names and prices, and row i after that is named 项目i and
        // costs 10 + i, so six rows cost 100, 150.5, 80, 13, 14 and 15. Numbering restarts on each
        // call: a second call with count 1 adds another 洗牙. Several tests below have totals that
        // rest on these figures.
        const QStringList names{QStringLiteral("洗牙"), QStringLiteral("补牙"), QStringLiteral("Fluoride 涂氟")};
        const QList<double> prices{100, 150.5, 80};
        for (int i = 0; i < count; ++i)
            env.db.insertRow(QStringLiteral("Oral_ChargeItem"),
                             {{QStringLiteral("Charge_Name"), i < 3 ? names.at(i) : QStringLiteral("项目%1").arg(i)},
                              {QStringLiteral("Charge_Price"), i < 3 ? prices.at(i) : 10.0 + i},
                              {QStringLiteral("Charge_Unit"), QStringLiteral("次")},
                              {QStringLiteral("CREATEDATE"), QDate(2024, 3, 5)}});
    }

    static QByteArray unzip(const QString &file, const QString &member)
    {
        // With -p the member's bytes go to standard output and nothing is unpacked to disk. If the
        // program cannot start or the member is not there, the result is empty, which
        // exportsAWorkbook checks before it looks at the contents.
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }

private slots:
    void menuHasItsCommands()
    {
        TestEnv env;
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        QStringList captions, keys;
        for (QAction *a : w->ppMEdit->actions()) {
            // A separator adds a "-" here but still adds its empty shortcut to keys, so both lists
            // have eleven entries and the same position means the same menu line.
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
            keys << a->shortcut().toString();
        }
        QCOMPARE(captions, (QStringList{"增加 &N", "修改 &E", "删除 &D", "-", "查找... &F", "全部显示 &A", "-",
                                        "打印及预览 &Y", "-", "导出到Excel &C", "刷新 &S"}));
        QCOMPARE(keys, (QStringList{"Ctrl+N", "Ctrl+E", "Ctrl+D", "", "", "", "", "", "", "Ctrl+L", "Ctrl+R"}));
        QCOMPARE(w->btnEdit->menu(), w->ppMEdit);
        // Page texts start from the clinic, the title and the date.
        const PageTexts t = w->pageTexts();
        QCOMPARE(t.headerCenter, env.context().login.CurrentCompanyName + QStringLiteral("收费项目"));
        QCOMPARE(t.headerLeft, QStringLiteral("打印日期 2024-03-05 "));
        // The bracketed marks are still plain text at this stage. They turn into numbers on
        // printing, where printsPagesWithTheirTexts finds 第1页 in their place.
        QCOMPARE(t.headerRight, QStringLiteral("第[页 #]页 共[总页数]页   "));

        w->nAdd->trigger();
        QCOMPARE(w->added, 1);
        // The key goes to the grid's inner view, not to the window, so this also proves that F12
        // closes the window while the list has the focus.
        QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_F12);
        QVERIFY(!w->isVisible());
    }

    void deleteShowsTheRecordFirst()
    {
        TestEnv env;
        addItems(env, 2);
        auto w = openWindow<TestItemList>(env);
        // Queued first because the question is asked and answered inside trigger. The count after
        // it shows that Cancel left both rows in place.
        env.prompter.buttons << PromptButton::Cancel;
        w->nDel->trigger();
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.at(0).kind, ScriptedPrompter::Kind::AskOKCancel);
        QCOMPARE(env.prompter.log.at(0).title, QStringLiteral("删除提醒"));
        QCOMPARE(env.prompter.log.at(0).text, QStringLiteral("确定删除这笔数据吗?\n\r\n\r收费项目名称 [ 洗牙 ]\n\r单价 [ 100 ]\n\r"
                                                             "单位 [ 次 ]\n\r"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 2);

        env.prompter.buttons << PromptButton::Ok;
        w->nDel->trigger();
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 1);
        // No refresh is triggered here: the delete itself must bring the list and its footer up to
        // date. 洗牙 was the current row, so 补牙 is the one left.
        QCOMPARE(columnValues(w->ADOQueryMaster, QStringLiteral("Charge_Name")), QStringList{QStringLiteral("补牙")});
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: 1"));
    }

    // A list longer than the first batch arrives in pieces while the window is
    // shown: sorted and grouped before the rest came, its footers, groups and
    // order are those of every row once the last piece is in.
    void rowsArrivingInPiecesEndInTheRightTotals()
    {
        TestEnv env;
        const int count = 6000;
        {
            // All 6000 inserts share one transaction, and it is committed before the window opens
            // so that the list's query finds every row.
            Database::Transaction tx(env.db);
            addItems(env, count);
            tx.commit();
        }
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        RecordSet *rs = w->ADOQueryMaster;
        GroupModel *groups = w->cxGridBrowse->groupModel();
        // Sorting and grouping are asked for straight after opening, without waiting for the
        // reading to end, so rows that come later have to be fitted into an order and a group that
        // already exist.
        groups->sort(1, Qt::DescendingOrder);
        w->cxGridBrowse->groupBy(QStringLiteral("Charge_Unit"));
        QTRY_VERIFY_WITH_TIMEOUT(!rs->isReading(), 20000);
        // Lets events still queued when the reading ended run before the totals are compared.
        QCoreApplication::processEvents();

        QCOMPARE(rs->rowCount(), count);
        // The expected figures are worked out from the prices addItems gives, not read from the
        // grid. The highest price is that of the last row, 10 + 5999 = 6009, well above the three
        // fixed ones.
        double sum = 100 + 150.5 + 80;
        double top = 0;
        for (int i = 3; i < count; ++i) {
            sum += 10.0 + i;
            top = std::max(top, 10.0 + i);
        }
        QCOMPARE(w->cxGridBrowse->footerText(0), QStringLiteral("计数: %1").arg(count));
        QCOMPARE(w->cxGridBrowse->footerText(1), QString::number(sum, 'f', 2));
        // One group (every item is counted in 次), its rows in price order, highest first.
        QCOMPARE(groups->rowCount({}), 1);
        const QModelIndex group = groups->index(0, 0);
        QCOMPARE(groups->rowCount(group), count + 1); // and the group's footer
        QCOMPARE(rs->value(w->cxGridBrowse->recordAt(groups->index(0, 0, group)), QStringLiteral("Charge_Price")).toDouble(),
                 top);
        // The lowest price is 13, from row 3, as the fixed prices are all higher. It sits at count
        // - 1 because the group's last child, at count, is the footer and not a record.
        QCOMPARE(rs->value(w->cxGridBrowse->recordAt(groups->index(count - 1, 0, group)), QStringLiteral("Charge_Price")).toDouble(),
                 10.0 + 3);
    }

    void rightsRefuseEachCommand()
    {
        TestEnv env;
        addItems(env, 2);
        // Only the first flag is True, which is enough to open the window, while each of the five
        // commands tried below is refused.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("收费项目"), QStringLiteral("True|False|False|False|False|False|False")}});
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        QVERIFY(env.prompter.log.isEmpty());
        w->nAdd->trigger();
        w->nEdit->trigger();
        w->nDel->trigger();
        w->nPrintView->trigger();
        w->nImportExcel->trigger();
        // The log keeps the order of the triggers. Printing and export answer to the same refusal,
        // which is why kNoPrint stands there twice.
        QCOMPARE(env.prompter.texts_(), (QStringList{TfmBaseChildBrowse::kNoAppend, TfmBaseChildBrowse::kNoEdit,
                                                     TfmBaseChildBrowse::kNoDelete, TfmBaseChildBrowse::kNoPrint,
                                                     TfmBaseChildBrowse::kNoPrint}));
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Warn), 5);
        QCOMPARE(w->added + w->edited, 0);
        QVERIFY(!w->rzPrint->isVisible());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 2);

        // Without the Run right the window is never shown.
        env.prompter.clear();
        // The reverse of the flags above: the other six being True does not make up for the first
        // being False.
        env.loginAsUser(QStringLiteral("访客"), {{QStringLiteral("收费项目"), QStringLiteral("False|True|True|True|True|True|True")}});
        QVERIFY(!TfmBase::create<TestItemList>(env.context(), nullptr));
        QCOMPARE(env.prompter.texts_(), QStringList{kNoRunRightMessage});
        // A refused window gives -1, which differs from QDialog's own results for rejected (0) and
        // accepted (1), so a caller can tell a refusal from a cancel.
        QCOMPARE(TfmBase::openModal<TestItemList>(env.context(), nullptr), -1);

        // The administrator may do everything.
        env.loginAsAdministrator();
        auto admin = openWindow<TestItemList>(env);
        admin->nPrintView->trigger();
        QVERIFY(admin->rzPrint->isVisible());
    }

    void printsPagesWithTheirTexts()
    {
        TestEnv env;
        // Enough rows to run past one page, which the checks on the last page and on the repeated
        // headers need.
        addItems(env, 90);
        auto w = openWindow<TestItemList>(env);
        w->nPrintView->trigger();
        QCOMPARE(w->rzPrint->columnList->count(), 4);
        w->rzPrint->dZ->setText(QStringLiteral("页脚中文字"));
        // Unticking a column hides it in the grid and in the printout.
        w->rzPrint->columnList->item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(!w->cxGridBrowse->isColumnVisible(2));

        const QString pdf = env.path(QStringLiteral("list.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Counted with the same printer, grid and texts as the printout that follows, since the
        // number of pages depends on all of them. It comes after the column was hidden and the
        // footer text set, so both counts describe the same layout.
        const int pages = GridPrinter(*w->cxGridBrowse, w->pageTexts()).pageCount(&printer);
        QVERIFY(pages >= 2);
        w->printTo(&printer);

        QPdfDocument doc;
        QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), pages);
        const QString first = doc.getAllText(0).text();
        const QString last = doc.getAllText(pages - 1).text();
        auto has = [](const QString &text, const QString &part) {
            // Text read back from a PDF may break lines anywhere: compare without blanks. The
            // font shares some glyphs with the CJK radicals, which the PDF may name instead.
            QString t = text.normalized(QString::NormalizationForm_KC), p = part;
            t.replace(QChar(0x2EDA), QChar(0x9875)); // ⻚ -> 页
            t.remove(QRegularExpression(QStringLiteral("\\s")));
            p.remove(QRegularExpression(QStringLiteral("\\s")));
            return t.contains(p);
        };
        QVERIFY2(has(first, QStringLiteral("打印日期 2024-03-05")), qPrintable(first));
        QVERIFY(has(first, env.context().login.CurrentCompanyName + QStringLiteral("收费项目")));
        QVERIFY(has(first, QStringLiteral("第1页 共%1页").arg(pages)));
        QVERIFY(has(first, QStringLiteral("页脚中文字")));
        QVERIFY(has(first, QStringLiteral("收费项目名称")));
        QVERIFY(has(first, QStringLiteral("洗牙")));
        QVERIFY(!has(first, QStringLiteral("单位")));
        // arg fills both %1 marks with the same number, so a printout of 3 pages must end with 第3页
        // 共3页.
        QVERIFY(has(last, QStringLiteral("第%1页 共%1页").arg(pages)));
        QVERIFY(has(last, QStringLiteral("计数: 90")));
        QVERIFY(has(last, QStringLiteral("收费项目名称"))); // the headers are repeated on each page
    }

    void alignmentCommandsActOnColumns()
    {
        TestEnv env;
        auto w = openWindow<TestItemList>(env);
        w->nPrintView->trigger();
        // The commands are reached by position below, so a change in their order breaks this test:
        // 1 and 4 centre headers, 6 and 11 align contents, and 4 and 11 act on every column.
        QCOMPARE(w->rzPrint->alignmentActions().size(), 12);
        RecordSetModel *m = w->cxGridBrowse->tableModel();
        w->rzPrint->columnList->item(1)->setSelected(true);
        w->rzPrint->alignmentActions().at(1)->trigger(); // 列头居中对齐
        QCOMPARE(m->column(1).headerAlignment, Qt::AlignHCenter);
        QCOMPARE(m->column(0).headerAlignment, Qt::AlignLeft);
        w->rzPrint->alignmentActions().at(11)->trigger(); // 所有内容右对齐
        for (int c = 0; c < m->columnCount(); ++c)
            QVERIFY(m->alignmentOf(c) & Qt::AlignRight);
        // Column 1 is still selected from above, so only it goes back to the left. Column 0 keeps
        // the right alignment that the command for all columns gave it.
        w->rzPrint->alignmentActions().at(6)->trigger(); // 内容左对齐
        QVERIFY(m->alignmentOf(1) & Qt::AlignLeft);
        QVERIFY(m->alignmentOf(0) & Qt::AlignRight);
        QCOMPARE(w->rzPrint->alignmentActions().at(4)->text(), QStringLiteral("所有列头居中对齐"));
    }

    void exportsAWorkbook()
    {
        TestEnv env;
        addItems(env, 3);
        auto w = openWindow<TestItemList>(env);
        const QString file = env.path(QStringLiteral("导出"));
        // The name is given without an ending, and the chosen filter decides that .xlsx is added
        // to it.
        env.prompter.files << file;
        env.prompter.filters << QStringLiteral("Excel文件(*.xlsx)");
        w->nImportExcel->trigger();
        QCOMPARE(env.prompter.last(), GridExporter::kExported);
        QVERIFY(QFile::exists(file + QStringLiteral(".xlsx")));
        const QString sheet = QString::fromUtf8(unzip(file + QStringLiteral(".xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")));
        const QString shared = QString::fromUtf8(unzip(file + QStringLiteral(".xlsx"), QStringLiteral("xl/sharedStrings.xml")));
        QVERIFY2(!sheet.isEmpty(), "unzip could not read the workbook");
        QCOMPARE(sheet.count(QStringLiteral("<row ")), 1 + 3 + 1); // header, rows, totals
        // A workbook may hold its texts in the sheet or in the shared table, so both are searched
        // together and the test does not depend on which one is used.
        const QString texts = sheet + shared;
        QVERIFY(texts.contains(QStringLiteral("收费项目名称")));
        QVERIFY(texts.contains(QStringLiteral("Fluoride 涂氟")));
        QVERIFY(texts.contains(QStringLiteral("计数: 3")));
        // Prices are numbers, not texts: a cell B3 without a text type holding 150.5.
        const QRegularExpression price(QStringLiteral("<c r=\"B3\"(?![^>]*t=\")[^>]*><v>150.5</v></c>"));
        // Row 1 holds the headers, so the first item is in row 2 and 补牙, the second, is in row 3:
        // B3 is its price, and D2 below is the first item's date.
        QVERIFY2(price.match(sheet).hasMatch(), qPrintable(sheet.left(2000)));
        // Dates are numbers too (days since 1900): 2024-03-05 is 45356.
        QVERIFY(QRegularExpression(QStringLiteral("<c r=\"D2\"(?![^>]*t=\")[^>]*><v>45356</v></c>")).match(sheet).hasMatch());
    }

    void exportsCsvAndHtmlWhenChosen()
    {
        TestEnv env;
        addItems(env, 3);
        auto w = openWindow<TestItemList>(env);
        env.prompter.files << env.path(QStringLiteral("list"));
        env.prompter.filters << QStringLiteral("CSV文本文件(*.csv)");
        w->nImportExcel->trigger();
        QFile csv(env.path(QStringLiteral("list.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The byte order mark is taken off so that the first header compares equal, and empty
        // parts are skipped so that a line break at the end does not count as a line. Five lines
        // remain: headers, three rows and totals.
        const QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("收费项目名称,单价,单位,建立日期"));
        QCOMPARE(lines.at(2), QStringLiteral("补牙,150.50,次,2024-03-05"));
        // 100 + 150.5 + 80 gives 330.50. The two commas at the end are the empty totals of the
        // unit and date columns.
        QCOMPARE(lines.at(4), QStringLiteral("计数: 3,330.50,,"));

        env.prompter.files << env.path(QStringLiteral("list.html"));
        env.prompter.filters << QStringLiteral("网页文件(*.html)");
        w->nImportExcel->trigger();
        QFile html(env.path(QStringLiteral("list.html")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        QVERIFY(page.contains(QStringLiteral("<th>收费项目名称</th>")));
        QVERIFY(page.contains(QStringLiteral("Fluoride 涂氟")));
        // The prompter was not cleared in between, so this counts one message for each of the two
        // exports.
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Message), 2);
        QCOMPARE(env.prompter.last(), GridExporter::kExported);
    }

    void exportRefusals()
    {
        TestEnv env;
        auto w = openWindow<TestItemList>(env);
        w->nImportExcel->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{GridExporter::kNothingToExport});
        // An empty list is refused before any file name is asked for.
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::SaveFile), 0);

        addItems(env, 1);
        // The row went straight into the database, so the open window learns of it only by reading
        // again.
        w->nRefresh->trigger();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
        env.prompter.clear();
        w->nImportExcel->trigger(); // the save dialog is cancelled
        QCOMPARE(env.prompter.last(), GridExporter::kNoFileName);
        QVERIFY(QDir(env.folder.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    }

    void pickerHandsBackTheChosenRow()
    {
        TestEnv env;
        addItems(env, 5);
        const qint64 second = env.db.scalar(QStringLiteral("SELECT ID FROM Oral_ChargeItem WHERE Charge_Name=?"), {QStringLiteral("补牙")}).toLongLong();
        bool checked = false;
        // Registered before pick, which returns only once the window has closed. The checked flag
        // proves that the handler really ran, as a handler that was never called would fail
        // nothing by itself.
        whenModal<TestItemList>([&](TestItemList *w) {
            checked = true;
            QCOMPARE(w->size(), QSize(500, 300));
            QVERIFY(!w->pnlTop->isVisible() && !w->pnlBottom->isVisible());
            QVERIFY(!w->nFind->isVisible() && !w->nPrintView->isVisible() && !w->nDel->isVisible());
            QVERIFY(!w->cxGridBrowse->isFooterVisible());
            QCOMPARE(w->ADOQueryMaster->currentId(), second); // started on the id given
            // Typing searches the names without regard to case, so FLU moves to Fluoride 涂氟. A
            // single Backspace then ends the search and hides its box, but the row found stays
            // current, and that is the row Return hands back.
            QTest::keyClicks(w->cxGridBrowse->view(), QStringLiteral("FLU"));
            QVERIFY(w->reLocate->isVisible());
            QCOMPARE(w->reLocate->text(), QStringLiteral("FLU"));
            QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("Charge_Name")).toString(), QStringLiteral("Fluoride 涂氟"));
            QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_Backspace);
            QVERIFY(!w->reLocate->isVisible());
            QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_Return); // chooses
        });
        const std::optional<PickedRow> row =
            TfmBaseChildBrowse::pick<TestItemList>(env.context(), nullptr, QStringLiteral("Charge_Name-%1-0").arg(second));
        QVERIFY(checked);
        QVERIFY(row);
        // The field is asked for in lower case on purpose: names are matched whatever their case.
        QCOMPARE(row->value(QStringLiteral("charge_name")).toString(), QStringLiteral("Fluoride 涂氟"));
        QVERIFY(row->id() > 0);

        // Closed without choosing: nothing is handed back.
        whenModal<TestItemList>([](TestItemList *w) { QTest::keyClick(w->cxGridBrowse->view(), Qt::Key_F12); });
        QVERIFY(!TfmBaseChildBrowse::pick<TestItemList>(env.context(), nullptr));
        // A double-click chooses too.
        whenModal<TestItemList>([](TestItemList *w) {
            QTreeView *v = w->cxGridBrowse->view();
            // Lays the rows out now, so that the row has a place on screen for the double-click to
            // land on.
            v->doItemsLayout();
            const QModelIndex third = w->cxGridBrowse->groupModel()->indexOfRecord(2);
            if (!doubleClick(v, third))
                w->reject(); // fails below rather than hanging
        });
        const auto dbl = TfmBaseChildBrowse::pick<TestItemList>(env.context(), nullptr);
        QVERIFY(dbl);
        QCOMPARE(dbl->value(QStringLiteral("Charge_Name")).toString(), QStringLiteral("Fluoride 涂氟"));
    }

    void showAllAndRefresh()
    {
        TestEnv env;
        addItems(env, 3);
        auto w = openWindow<TestItemList>(env);
        w->findClicked();
        QVERIFY(w->rpFind->isVisible());
        w->rpFind->rzCBFields->setCurrentIndex(w->rpFind->rzCBFields->findText(QStringLiteral("收费项目名称")));
        w->rpFind->rzCBGX->setCurrentText(QStringLiteral("="));
        w->rpFind->rzEdValue->setText(QStringLiteral("补牙"));
        w->runFind();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
        // This adds a second 洗牙, which the search for 补牙 does not match. The count therefore stays
        // at 1 after a refresh that kept the search, where one that dropped it would show 4.
        addItems(env, 1);
        w->nRefresh->trigger(); // refresh keeps the search
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
        w->nAll->trigger();
        QCOMPARE(w->ADOQueryMaster->rowCount(), 4);
        QVERIFY(env.prompter.log.isEmpty());
    }

    void grouping()
    {
        TestEnv env;
        addItems(env, 6);
        auto w = openWindow<TestItemList>(env);
        w->cxGridBrowse->groupBy(QStringLiteral("charge_unit"));
        QVERIFY(w->cxGridBrowse->isGrouped());
        const QModelIndex g = w->cxGridBrowse->groupModel()->index(0, 0);
        QCOMPARE(w->cxGridBrowse->groupModel()->data(g).toString(), QStringLiteral("单位 : 次  (6条)"));
        // Six records and the group's footer. The footer is child 6, and its price column holds
        // 100 + 150.5 + 80 + 13 + 14 + 15 = 372.50.
        QCOMPARE(w->cxGridBrowse->groupModel()->rowCount(g), 7);
        QCOMPARE(w->cxGridBrowse->groupModel()->data(w->cxGridBrowse->groupModel()->index(6, 1, g)).toString(),
                 QStringLiteral("%1").arg(100 + 150.5 + 80 + 13 + 14 + 15, 0, 'f', 2));
        // An unknown field name groups nothing (names are looked up in the columns, never used as SQL).
        w->cxGridBrowse->groupBy(QStringLiteral("1; DROP TABLE Oral_ChargeItem"));
        // The list was grouped by unit just before, so this also shows that an unknown name
        // removes the grouping already there.
        QVERIFY(!w->cxGridBrowse->isGrouped());
    }

    void waitNoticeShowsWhileWorking()
    {
        QWidget *seen = nullptr;
        {
            WaitNotice wait;
            seen = wait.widget();
            QVERIFY(seen->isVisible());
            QVERIFY(seen->findChild<QLabel *>()->text() == QStringLiteral("数据处理中..."));
        }
        // The notice ended with the block above, so seen may point to a widget that is gone. It is
        // only compared with the pointers in the list and must not be used to reach the widget.
        QVERIFY(!QApplication::topLevelWidgets().contains(seen));
    }
};

CLINIC_TEST(BrowseWindowTest)
#include "BrowseWindowTest.moc"
