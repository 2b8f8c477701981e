#include "support/TestMain.h"

#include <QDate>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What Qt's own dialogs show, with the look the program installs at start.
class AppLookTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogSpeaksChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QFileSystemModel model;
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        const QModelIndex root = model.setRootPath(dir.path());
        QVERIFY(loaded.wait(5000) || model.rowCount(root) > 0);
        QTRY_COMPARE(model.rowCount(root), 1);
        const QModelIndex folder = model.index(0, 0, root);
        // The type column and the modification time, as the save dialog lists them.
        QCOMPARE(model.data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
        const QString when = model.data(folder.siblingAtColumn(3)).toString();
        QVERIFY2(when.startsWith(QString::number(QDate::currentDate().year()) + QLatin1Char('/')), qPrintable(when));
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QCOMPARE(QLocale().dayName(1), QStringLiteral("星期一"));
    }
};

CLINIC_TEST(AppLookTest)
#include "AppLookTest.moc"
