/*
 * Compares the message constants of the patient editor with their full texts, one table row per
 * constant. The constants are read straight from the class, so no editor window and no database
 * are needed.
 */
#include "support/TestMain.h"

#include "patients/TfmHZ_infoEdit.h"

#include <QTest>

// The patient editor's messages as the user reads them; its tests compare with
// the editor's names for them, this table pins each name to its text.
class MessageTextsTest : public QObject {
    Q_OBJECT
private slots:
    // The texts are written out again here on purpose: a changed constant then fails its row, and
    // a wanted change has to be made in both places.
    void textsAsTheUserReadsThem_data()
    {
        // The first column takes the editor's constant, the second the literal it must equal.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("no name") << TfmHZ_infoEdit::kNoName << QStringLiteral("您没有填写患者姓名!");
        QTest::newRow("duplicate name") << TfmHZ_infoEdit::kDuplicate << QStringLiteral("您录入的姓名已经存在!,请更名或加一个识别符号:如张强2");
        QTest::newRow("saved") << TfmHZ_infoEdit::kSaved << QStringLiteral("数据已经成功保存!");
        QTest::newRow("no print") << TfmHZ_infoEdit::kNoPrint << QStringLiteral("您没有打印数据的权限,请联系管理员!");
        QTest::newRow("ask renumber") << TfmHZ_infoEdit::kAskRenumber << QStringLiteral("病历号已经是设置好了的,您确定要再次设置!");
        QTest::newRow("renumbered") << TfmHZ_infoEdit::kRenumbered << QStringLiteral("重设操作成功!");
        QTest::newRow("already appended") << TfmHZ_infoEdit::kAlreadyAppended << QStringLiteral("您目前已经是在病历号后加_123的形式了,操作取消");
        QTest::newRow("sequence only") << TfmHZ_infoEdit::kSequenceOnly << QStringLiteral("目前病历号为顺序号不能在其后加_123的形式了,操作取消");
        QTest::newRow("setting saved") << TfmHZ_infoEdit::kSettingSaved << QStringLiteral("设置已经成功保存!");
        // The five spaces on each side belong to the message and are compared too.
        QTest::newRow("input method saved") << TfmHZ_infoEdit::kImeSaved << QStringLiteral("     设置成功!     ");
        QTest::newRow("photo failed") << TfmHZ_infoEdit::kPhotoFailed << QStringLiteral("图片载入失败,请保存后关闭该窗再重新进入该窗执行载入!");
        QTest::newRow("pick list: empty") << TfmHZ_infoEdit::kPickEmpty << QStringLiteral("您没有在文本框里填定值!");
        QTest::newRow("pick list: exists") << TfmHZ_infoEdit::kPickExists << QStringLiteral("您录入的文本已经存在!");
        QTest::newRow("pick list: none chosen") << TfmHZ_infoEdit::kPickNoneChosen << QStringLiteral("您没有选中要删除的条目!");
        QTest::newRow("pick list: ask delete") << TfmHZ_infoEdit::kPickAskDelete << QStringLiteral("您确认要删除选中的条目吗?");
        // The program's own wording (the paste of old had no message).
        QTest::newRow("no picture to paste") << TfmHZ_infoEdit::kNoClipboardPicture << QStringLiteral("剪贴板中没有图片!");
    }
    void textsAsTheUserReadsThem()
    {
        QFETCH(QString, shown);
        QFETCH(QString, text);
        // The comparison is exact, so a different punctuation mark or a lost space fails the row,
        // and the row's name tells which message it was.
        QCOMPARE(shown, text);
    }
};

CLINIC_TEST(MessageTextsTest)
#include "MessageTextsTest.moc"
