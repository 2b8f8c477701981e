// clinic_screens <outdir> [window names...]
// Builds windows over a demo clinic in a temporary folder and saves each as
// <outdir>/<name>.png. Without names it saves every window it knows.
// To add a window: one entry in screens() below.

#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include "charging/TfmSFxmEdit.h"
#include "charging/TfmSfXmInfo.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmJGDX_edit.h"
#include "denture/TfmSeHaoEdit.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJGInfo.h"
#include "denture/TfmYCjg_Edit.h"
#include "maintenance/TfmUnitInfo.h"
#include "maintenance/TfmUnitInfoEdit.h"

#include "maintenance/TfmDataBak.h"
#include "patients/TfmHZ_infoEdit.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "common/AppLook.h"
#include "common/DateFormats.h"
#include "common/Startup.h"
#include "app/DemoClinic.h"
#include "app/TfmAbout.h"
#include "app/TfmMain.h"
#include "users/TfmLogin.h"
#include "users/TfmUpdatePass.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// "Edit-<table>-<first ID>": an editor on the table's first row.
QString editFirst(AppContext &c, const QString &table)
{
    return QStringLiteral("Edit-%1-%2").arg(table, c.db.scalar(QStringLiteral("SELECT min(ID) FROM ") + table).toString());
}

struct Screen {
    QString name;
    // Builds the window; it is shown, given a moment to settle, then grabbed.
    std::function<QWidget *(AppContext &)> make;
    // Runs after the window is shown (open a panel, pick a row...).
    std::function<void(QWidget *)> afterShow = {};
};

const std::vector<Screen> &screens()
{
    static const std::vector<Screen> list{
        {QStringLiteral("login"),
         [](AppContext &c) {
             c.login = LoginContext{};
             return new TfmLogin(c);
         }},
        {QStringLiteral("main"),
         [](AppContext &c) {
             auto *w = new TfmMain(c);
             w->resize(1280, 800);
             return w;
         }},
        {QStringLiteral("main-panels"),
         [](AppContext &c) {
             auto *w = new TfmMain(c);
             w->resize(1280, 800);
             return w;
         },
         [](QWidget *w) {
             auto *main = static_cast<TfmMain *>(w);
             main->showSettingsPanel();
             if (auto *grid = main->findChild<QTableView *>(QStringLiteral("yyGrid")); grid && grid->model()->rowCount())
                 emit grid->doubleClicked(grid->model()->index(0, 0));
         }},
        {QStringLiteral("password"), [](AppContext &c) { return new TfmUpdatePass(c); }},
        {QStringLiteral("backup"), [](AppContext &c) { return new TfmDataBak(c); }},
        {QStringLiteral("about"), [](AppContext &c) { return new TfmAbout(c); }},
        {QStringLiteral("charge-items"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSfXmInfo>(c, nullptr); }},
        {QStringLiteral("charge-item-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmSFxmEdit>(c, nullptr, QStringLiteral("Add-Oral_ChargeItem-none"));
         },
         [](QWidget *w) { WindowDriver::typeText(static_cast<TfmSFxmEdit *>(w)->edtName, QStringLiteral("冠")); }},
        {QStringLiteral("clinic"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmUnitInfo>(c, nullptr); }},
        {QStringLiteral("clinic-edit"),
         [](AppContext &c) -> QWidget * { return TfmDataEdit::CreateWithMode<TfmUnitInfoEdit>(c, nullptr, editFirst(c, QStringLiteral("COMPANY"))); }},
        {QStringLiteral("laboratories"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYCJGInfo>(c, nullptr); }},
        {QStringLiteral("laboratory-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmYCjg_Edit>(c, nullptr, editFirst(c, QStringLiteral("Oral_ProcessUnit")));
         }},
        {QStringLiteral("objects"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmJGDX>(c, nullptr); }},
        {QStringLiteral("object-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmJGDX_edit>(c, nullptr, editFirst(c, QStringLiteral("Oral_ProcessObject")));
         }},
        {QStringLiteral("shades"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSehao>(c, nullptr); }},
        {QStringLiteral("shade-edit"),
         [](AppContext &c) -> QWidget * { return TfmDataEdit::CreateWithMode<TfmSeHaoEdit>(c, nullptr, editFirst(c, QStringLiteral("Oral_Color"))); }},
        {QStringLiteral("shade-picker"),
         [](AppContext &c) -> QWidget * {
             return TfmBaseChildBrowse::CreateForPick<TfmSehao>(c, nullptr, QStringLiteral("color_sp-") + editFirst(c, QStringLiteral("Oral_Color")).section(u'-', 2));
         }},
        {QStringLiteral("patient-editor"),
         [](AppContext &c) -> QWidget * {
             const qint64 id = c.db.scalar(QStringLiteral("SELECT max(ID) FROM Oral_Patient")).toLongLong();
             return TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(c, nullptr, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
         },
         [](QWidget *w) { static_cast<TfmHZ_infoEdit *>(w)->showPickList(QStringLiteral("Zy")); }},
        {QStringLiteral("patient-number-settings"),
         [](AppContext &c) -> QWidget * { return TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(c, nullptr, TfmHZ_infoEdit::kAddMode); },
         [](QWidget *w) { static_cast<TfmHZ_infoEdit *>(w)->showNumberSettings(); }},
        {QStringLiteral("patient-list"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmHz_info>(c, nullptr); }},
        {QStringLiteral("patient-search-by-doctor"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmHz_Find>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmHz_Find *>(w);
             f->pcFind->setCurrentIndex(1);
             f->btnByDoctor->click();
         }},
    };
    return list;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::nameApplication();
    AppLook::install(app);
    DateFormats::install();
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        err << "usage: clinic_screens <outdir> [window names...]\nwindows:";
        for (const Screen &s : screens())
            err << ' ' << s.name;
        err << '\n';
        return 2;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());
    QStringList wanted = args.mid(1);
    for (const QString &n : wanted)
        if (std::none_of(screens().begin(), screens().end(), [&](const Screen &s) { return s.name == n; })) {
            err << "unknown window: " << n << '\n';
            return 2;
        }

    TestEnv::Options o;
    o.forceSqlite = true;
    TestEnv env(o);
    DemoClinic::Options demo;
    demo.patients = 150;
    demo.today = env.clock.today();
    DemoClinic::generate(env.db, demo);

    int failures = 0;
    for (const Screen &s : screens()) {
        if (!wanted.isEmpty() && !wanted.contains(s.name))
            continue;
        env.loginAsAdministrator();
        std::unique_ptr<QWidget> w(s.make(env.context()));
        w->show();
        settle(300);
        if (s.afterShow) {
            s.afterShow(w.get());
            settle(300);
        }
        const QString file = out.filePath(s.name + QStringLiteral(".png"));
        if (w->grab().save(file)) {
            QTextStream(stdout) << file << '\n';
        } else {
            err << "could not write " << file << '\n';
            ++failures;
        }
        w->hide();
    }
    return failures ? 1 : 0;
}
