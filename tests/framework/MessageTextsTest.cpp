/*
 * Compares message constants of several framework classes with literals written out here. QTest
 * runs the slot ending in _data first, and the slot with the same base name then runs once for
 * each row of that table. A row carries the constant and the expected text, and its name shows in
 * the report which message differs.
 */
#include "support/TestMain.h"

#include "access/Authority.h"
#include "framework/GridExporter.h"
#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataEdit.h"

#include <QTest>

// The texts the framework shows, stated as the user reads them. The window
// tests compare with the framework's names for them; this table pins each name
// to its text, so a wrong text fails here.
class MessageTextsTest : public QObject {
    Q_OBJECT
private slots:
    void textsAsTheUserReadsThem_data()
    {
        // QFETCH finds these columns by name and type. The values in a row are streamed in the
        // order the columns were added: constant first, literal second.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("leaving unsaved work") << TfmBase::kUnsaved << QStringLiteral("尚有数据未储存，您确定要离开吗？");
        QTest::newRow("no right to run") << kNoRunRightMessage << QStringLiteral("您没有运行该模块的权限,请联系管理员!");
        QTest::newRow("record: no append") << TfmDataEdit::kNoAppend << QStringLiteral("您无新增数据的权限。请与管理员联系!");
        QTest::newRow("record: no edit") << TfmDataEdit::kNoEdit << QStringLiteral("您无修改数据的权限。请与管理员联系!");
        QTest::newRow("record: no delete") << TfmDataEdit::kNoDelete << QStringLiteral("您没有删除数据的权限。请与管理员联系!");
        QTest::newRow("record: ask delete") << TfmDataEdit::kAskDelete << QStringLiteral("您确认要删除该记录吗?");
        QTest::newRow("list: no append") << TfmBaseChildBrowse::kNoAppend << QStringLiteral("您没有增加数据的权限,请联系管理员!");
        QTest::newRow("list: no edit") << TfmBaseChildBrowse::kNoEdit << QStringLiteral("您没有修改数据的权限,请联系管理员!");
        // Same wording as the record window's refusal to delete, unlike the other list refusals,
        // which use a half-width comma.
        QTest::newRow("list: no delete") << TfmBaseChildBrowse::kNoDelete << QStringLiteral("您没有删除数据的权限。请与管理员联系!");
        QTest::newRow("list: no print") << TfmBaseChildBrowse::kNoPrint << QStringLiteral("您没有打印数据的权限,请联系管理员!");
        // The blanks before and after are part of the text, since QCOMPARE compares strings
        // exactly; trimming them on one side alone fails the row.
        QTest::newRow("find: error") << TfmBaseChildBrowse::kFindError << QStringLiteral("    查询出现错误,请更新查询项目!   ");
        QTest::newRow("find: incomplete") << TfmBaseChildBrowse::kFindIncomplete << QStringLiteral("您没有填写完相关内容!");
        QTest::newRow("export: done") << GridExporter::kExported << QStringLiteral(" 数据已经成功被导出!   ");
        QTest::newRow("export: no file name") << GridExporter::kNoFileName << QStringLiteral("    您没有指定文件名,不能继续!    ");
        QTest::newRow("export: nothing") << GridExporter::kNothingToExport << QStringLiteral("   没有数据需要导出!    ");
    }
    void textsAsTheUserReadsThem()
    {
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QCOMPARE(shown, text);
    }
};

CLINIC_TEST(MessageTextsTest)
#include "MessageTextsTest.moc"
