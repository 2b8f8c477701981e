#include "support/TestMain.h"

#include "FitCheck.h"
#include "ScreenTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <memory>

// Every window of the screenshot table, at 1280×800 over the demo clinic: no
// label, button, tab, header, footer or value cell is cut, and every control a
// person operates is named as a person reads it, never by its object name.
class WindowFitTest : public QObject {
    Q_OBJECT
    static constexpr QSize kScreen{1280, 800};
private slots:
    void everyWindowFits()
    {
        TestEnv::Options o;
        o.forceSqlite = true;
        TestEnv env(o);
        seedDemoClinic(env);
        QStringList problems;
        for (const Screen &s : screens()) {
            env.loginAsAdministrator();
            std::unique_ptr<QWidget> w(s.make(env.context()));
            w->resize(w->size().boundedTo(kScreen));
            w->show();
            settle(100);
            if (s.afterShow) {
                s.afterShow(w.get());
                settle(100);
            }
            w->resize(w->size().boundedTo(kScreen));
            w->grab(); // paints once, as a person's screen would
            settle(50);
            if (w->width() > kScreen.width() || w->height() > kScreen.height())
                problems << QStringLiteral("%1: %2×%3 is larger than the screen").arg(s.name).arg(w->width()).arg(w->height());
            for (const QString &p : FitCheck::problems(w.get()))
                problems << s.name + QStringLiteral(": ") + p;
            w->hide();
        }
        for (const QString &p : problems)
            fprintf(stderr, "%s\n", qPrintable(p)); // the whole list: a failure message is cut short
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, first: ").arg(problems.size()) + problems.value(0)));
    }

    // The check itself: a cut label, a cut cell and an object name are found.
    void findsWhatIsWrong()
    {
        QWidget w;
        w.resize(200, 100);
        auto *label = new QLabel(QStringLiteral("很长很长很长很长的标签文字"), &w);
        label->setGeometry(0, 0, 40, 20);
        auto *edit = new QLineEdit(&w);
        edit->setObjectName(QStringLiteral("edtAmount"));
        edit->setAccessibleName(QStringLiteral("edtAmount"));
        edit->setGeometry(0, 30, 100, 20);
        w.show();
        settle(20);
        const QStringList p = FitCheck::problems(&w);
        QCOMPARE(p.size(), 2);
        QVERIFY2(p.join(u'\n').contains(QStringLiteral("很长")), qPrintable(p.join(u'\n')));
        QVERIFY2(p.join(u'\n').contains(QStringLiteral("edtAmount")), qPrintable(p.join(u'\n')));
    }
};

CLINIC_TEST(WindowFitTest)
#include "WindowFitTest.moc"
