#include "support/TestMain.h"

#include "catalogues/TfmUnitInfo.h"
#include "catalogues/TfmUnitInfoEdit.h"
#include "catalogues/TfmYSinfo.h"
#include "catalogues/TfmYsinfo_Edit.h"

#include <QTest>

// The clinic and doctor windows' messages as the user reads them; their tests
// compare with the windows' names for them, this table pins each name to its text.
class MessageTextsTest : public QObject {
    Q_OBJECT
private slots:
    void textsAsTheUserReadsThem_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("clinic: placeholder name") << TfmUnitInfoEdit::kPlaceholder
                                                  << QStringLiteral("请您及时更新自己的门店数据,即企业名称不能为澄穗软件!");
        // The program's own wording where the old windows said nothing.
        QTest::newRow("clinic: no name") << TfmUnitInfoEdit::kNoName << QStringLiteral("您没有填写企业名称!");
        QTest::newRow("clinic: last row") << TfmUnitInfo::kLastRow << QStringLiteral("企业单位信息至少要保留一条,不能删除!");
        QTest::newRow("doctors: no record") << TfmYSinfo::kNoRecord << QStringLiteral("目前没有记录,请添加新记录!");
        QTest::newRow("doctor: no name") << TfmYsinfo_Edit::kNoName << QStringLiteral("您没有填写医生姓名!");
        QTest::newRow("doctor: duplicate") << TfmYsinfo_Edit::kDuplicate
                                           << QStringLiteral("您录入的医生姓名已经存在!,请更名或加一个识别符号:如张强2");
        QTest::newRow("doctor: saved") << TfmYsinfo_Edit::kSaved << QStringLiteral("数据已经成功保存!");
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
