/*
 * Checks that a form class has at most one open window: asking for it again restores and returns
 * the existing one. The factory passed to ShowOrCreateForm counts its calls, which tells a new
 * form from a found one. One test runs inside the main window, where forms become MDI children,
 * and the other passes no main window, where they are windows of their own.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "app/TfmMain.h"
#include "common/WindowRoutines.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// Q_OBJECT gives this class and OtherForm a meta-object each, which Qt needs to tell them apart at
// run time.
class SampleForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class OtherForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class WindowRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void showOrCreateFindsTheOpenWindow()
    {
        TestEnv env;
        TfmMain main(env.context());
        main.show();
        int created = 0;
        const std::function<SampleForm *(QWidget *)> make = [&](QWidget *) {
            // Grows only when a form is really made, so it must still be 1 after the second
            // request.
            ++created;
            return new SampleForm;
        };
        SampleForm *first = ShowOrCreateForm<SampleForm>(&main, QStringLiteral("none-none"), make);
        QVERIFY(first);
        QCOMPARE(created, 1);
        QCOMPARE(first->property("hint").toString(), QStringLiteral("none-none"));
        // A child window of the main window.
        auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        QVERIFY(sub);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(first->isVisible());

        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        SampleForm *again = ShowOrCreateForm<SampleForm>(&main, QStringLiteral("other"), make);
        QCOMPARE(again, first);
        QCOMPARE(created, 1);
        QVERIFY(!sub->isMinimized());
        QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
        // The second request passed "other", but the text is applied only on creation, so the
        // first one stays.
        QCOMPARE(first->property("hint").toString(), QStringLiteral("none-none"));

        // Another class is another window.
        OtherForm *other = ShowOrCreateForm<OtherForm>(&main, QString(), [](QWidget *) { return new OtherForm; });
        QVERIFY(other);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(FindOpenForm<SampleForm>(&main), first);
    }

    void showOrCreateWithoutAFrame()
    {
        int created = 0;
        auto make = [&](QWidget *) {
            ++created;
            return new SampleForm;
        };
        SampleForm *w = ShowOrCreateForm<SampleForm>(nullptr, QStringLiteral("x"), make);
        QVERIFY(w->isWindow() && w->isVisible());
        // With no main window to search, the open top-level window must still be found.
        QCOMPARE(ShowOrCreateForm<SampleForm>(nullptr, QStringLiteral("x"), make), w);
        QCOMPARE(created, 1);
        // The form has no parent to delete it, so the test does, and the lookup must then return
        // null.
        delete w;
        QVERIFY(!FindOpenForm<SampleForm>(nullptr));
    }
};

CLINIC_TEST(WindowRoutinesTest)
#include "WindowRoutinesTest.moc"
