/*
 * Builds a table of named windows over a demo clinic, together with the sample data they need and
 * two helpers for the caller: one seeds the clinic, the other lets the event loop run. A table
 * entry pairs a maker, which may insert rows and then returns a new window, with an optional step
 * for the window once it is shown; that step casts the widget back to the type its own maker
 * returned. The makers work on whatever database the AppContext holds, so rows inserted for one
 * window are still there for the windows made after it. The clinic has to be seeded first, because
 * many makers look up existing rows by lowest or highest ID.
 */
#include "ScreenTable.h"

#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include "appointments/TfmAddYY.h"
#include "appointments/TfmDoctorDay.h"
#include "appointments/TfmRecallList.h"
#include "appointments/TfmYYTotal.h"
#include "appointments/TfmYYinfo.h"
#include "charging/TfmHzSf.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "charging/TfmSF_Find.h"
#include "charging/TfmSFxmEdit.h"
#include "charging/TfmZCFind.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"
#include "charging/Tfmhz_cwwlUniot.h"
#include "catalogues/TfmYSinfo.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "charging/TfmSfXmInfo.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmProcessSteps.h"
#include "denture/TfmJGDX_edit.h"
#include "denture/TfmYCJGGL.h"
#include "denture/TfmYCJGGL_Edit.h"
#include "denture/TfmYCJG_FIND.h"
#include "denture/TfmSeHaoEdit.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJGInfo.h"
#include "denture/TfmYCjg_Edit.h"
#include "catalogues/TfmUnitInfo.h"
#include "catalogues/TfmUnitInfoEdit.h"

#include "maintenance/TfmDataBak.h"
#include "revisits/TfmFuZheng.h"
#include "patients/TfmHZ_infoEdit.h"
#include "pictures/PatientPictures.h"
#include "pictures/PatientPicturesPage.h"
#include "pictures/PictureOps.h"
#include "notation/ToothSymbols.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "pictures/TfmBigPic.h"
#include "pictures/TfmImageTZ.h"
#include "notation/TfmZySy.h"
#include "notation/TfmpicGen.h"
#include "notation/TfmpicGenRuYa.h"
#include "notation/TrmJB_typeNew.h"
#include "pictures/PictureView.h"
#include "common/AppLook.h"
#include "common/DateFormats.h"
#include "common/Startup.h"
#include "app/DemoClinic.h"
#include "app/TfmAbout.h"
#include "app/TfmMain.h"
#include "app/TfmNave.h"
#include "users/TfmLogin.h"
#include "users/Permissions.h"
#include "users/UserGroups.h"
#include "users/TfmAuthorUser.h"
#include "users/TfmPermissions.h"
#include "users/TfmProGroup.h"
#include "users/TfmProToProGroup.h"
#include "users/TfmProgram.h"
#include "users/TfmUpdatePass.h"
#include "users/TfmUserGroup.h"
#include "users/TfmUserMange.h"
#include "users/TfmUserMangeEdit.h"
#include "users/TfmUserToGroup.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A picture with something to see: sky, gum and a row of teeth.
QByteArray samplePicture()
{
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient spans the full 768 pixels of height, so the picture has no flat band at the top
    // or bottom.
    QLinearGradient g(0, 0, 0, 768);
    g.setColorAt(0, QColor(0xf4, 0xd6, 0xd0));
    g.setColorAt(1, QColor(0xb8, 0x55, 0x5a));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(0xfb, 0xf8, 0xef));
    p.setPen(QPen(QColor(0xc9, 0xbf, 0xa8), 4));
    // Eight boxes 110 pixels apart and 95 wide leave gaps of 15. The last starts at 80 + 7 * 110 =
    // 850 and ends at 945, inside the 1024 pixels of the image.
    for (int i = 0; i < 8; ++i)
        p.drawRoundedRect(QRect(80 + i * 110, 250, 95, 230), 30, 30);
    // p lives until the function returns, so painting is ended by hand before the image is read
    // for encoding.
    p.end();
    // The picture windows take encoded bytes, not a QImage.
    return PictureOps::toJpeg(img);
}

// Symbols as the notes get them, at 1x and 2x.
QWidget *symbolSamples()
{
    // Has no parent, so whoever calls the maker owns it. The layout and the labels belong to w and
    // go with it.
    auto *w = new QWidget;
    // Puts the symbols on plain white whatever the application style uses as window colour.
    w->setStyleSheet(QStringLiteral("background: white;"));
    auto *lay = new QHBoxLayout(w);
    using namespace ToothSymbols;
    // Four selections from sparse to full: a has three teeth under two keys, b has six with a run
    // of three and a gap, c switches to the deciduous set, d has sixteen.
    Selection a;
    a.set(ys, 1); a.set(ys, 2); a.set(zx, 6);
    Selection b;
    for (int t : {1, 2, 5, 6, 7}) b.set(zs, t);
    b.set(yx, 8);
    Selection c;
    // The other selections keep the default dentition. Tooth numbers here stay within 1 to 5, the
    // number of deciduous teeth in a quadrant.
    c.dentition = Dentition::Deciduous;
    for (int t : {1, 2, 3}) c.set(zs, t);
    c.set(yx, 5);
    Selection d;
    // Fills 1 to 8 under both keys, the fullest of the samples and so the hardest test of spacing.
    for (int t = 1; t <= 8; ++t) { d.set(zs, t); d.set(yx, t); }
    // Gives eight labels in one row: each selection at 1x, directly followed by the same one at
    // 2x, so the two can be compared side by side.
    for (const Selection &s : {a, b, c, d})
        for (qreal dpr : {1.0, 2.0}) {
            auto *l = new QLabel;
            QImage img = draw(s, dpr);
            // QLabel divides a pixmap's size by its pixel ratio. With the ratio put back to 1.0,
            // one image pixel takes one logical pixel, so the 2x sample appears larger instead of
            // merely sharper.
            img.setDevicePixelRatio(1.0); // show the device pixels as they are
            l->setPixmap(QPixmap::fromImage(img));
            lay->addWidget(l);
        }
    return w;
}

// "Edit-<table>-<first ID>": an editor on the table's first row.
QString editFirst(AppContext &c, const QString &table)
{
    // A table name can't be a bound SQL parameter, so it is joined into the text; pass only
    // literal names. With 3 as the lowest ID in COMPANY the result is "Edit-COMPANY-3". The table
    // must have a row, because min(ID) is NULL on an empty one and the mode string would lack its
    // ID.
    return QStringLiteral("Edit-%1-%2").arg(table, c.db.scalar(QStringLiteral("SELECT min(ID) FROM ") + table).toString());
}

// The demo patient with the most bills: the charge windows open on him.
qint64 busiestPatient(AppContext &c)
{
    // Ties go to the lowest ID, so the same data picks the same patient on each run. With 9 bills
    // for patient 7, 9 for patient 4 and 5 for patient 3, the order is 4, 7, 3 and the answer is
    // 4.
    return c.db.scalar(QStringLiteral("SELECT Patient_id FROM Oral_ChargeMain GROUP BY Patient_id ORDER BY count(*) DESC, Patient_id LIMIT 1"))
        .toLongLong();
}

// Staff, groups and rights for the user windows (once).
AppContext &withStaff(AppContext &c)
{
    // Any row in user_group counts as "already done". Several windows call this on the same
    // database, and without the check each call would add the groups and staff again. It returns c
    // in both cases, so a maker can use the call directly as its context argument.
    if (c.db.scalar(QStringLiteral("SELECT count(*) FROM user_group")).toLongLong() > 0)
        return c;
    // insertRow hands back the new row's ID; the two group IDs are needed below as the GroupID of
    // the staff.
    const qint64 doctors = c.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("医生组")}});
    const qint64 desk = c.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("前台组")}});
    // Columns are name, sex, phone and group. The last one is not stored: it only chooses between
    // the two group IDs. The literals are plain char strings, hence fromUtf8 on each.
    const char *staff[][4] = {{"李明", "男", "13800001111", "医生"}, {"王芳", "女", "13900002222", "医生"},
                              {"赵丽", "女", "13700003333", "前台"}, {"陈静", "女", "13600004444", "前台"}};
    // Remembers the ID of the first person inserted, who gets personal rights below. Zero means
    // "not set yet", which works because real IDs are not zero.
    qint64 first = 0;
    for (const auto &s : staff) {
        const qint64 id = c.db.insertRow(QStringLiteral("USER_INFO"),
                                         {{QStringLiteral("USERNAME"), QString::fromUtf8(s[0])}, {QStringLiteral("SEX"), QString::fromUtf8(s[1])},
                                          {QStringLiteral("PHONE"), QString::fromUtf8(s[2])},
                                          {QStringLiteral("ADDRESS"), QStringLiteral("杭州市西湖区文三路")},
                                          {QStringLiteral("GroupID"), QString::fromUtf8(s[3]) == QStringLiteral("医生") ? doctors : desk}});
        if (!first)
            first = id;
    }
    // Program groups are separate from the user groups above: they gather programs, not people.
    // The permissions window later looks for this one by its name.
    const qint64 charging = c.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("收费")}});
    const qint64 patients = c.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("患者")}});
    // The first placeholder takes the group ID, the other four the program names. Programs are
    // matched by exact name, so one that is renamed elsewhere is left out of the group without an
    // error.
    c.db.exec(QStringLiteral("UPDATE PROGRAM SET pro_uid = ? WHERE PROGRAM_NAME IN (?, ?, ?, ?)"),
              {charging, QStringLiteral("收费项目"), QStringLiteral("简明收费"), QStringLiteral("价目表明细收费"), QStringLiteral("收缴欠费")});
    // Same pattern with three names. Programs in neither list keep the pro_uid they had.
    c.db.exec(QStringLiteral("UPDATE PROGRAM SET pro_uid = ? WHERE PROGRAM_NAME IN (?, ?, ?)"),
              {patients, QStringLiteral("患者信息"), QStringLiteral("患者信息查询"), QStringLiteral("全部患者信息")});
    // Rights for the doctors as a group are stored under the group's pseudo user ID, not under its
    // row ID in user_group, so the ID has to be translated first.
    Permissions::grantAll(c.db, *UserGroups::pseudoUserId(doctors), true, 1);
    // These rights are the first staff member's own, in addition to those of the group.
    Permissions::grantOnce(c.db, first, Permissions::allPrograms(c.db), true, 1);
    // Comes after the grant above, which covers all programs: passing false for the delete right
    // leaves this person with a mix of set and unset rights for the permission windows to show.
    Permissions::grantRight(c.db, first, Rights::Delete, false, 1);
    return c;
}

// The main window with the navigation window on one of its pages.
Screen navigationPage(const char *name, int page)
{
    // The lambdas outlive this call inside the static table, so page is captured by value. The
    // cast holds because the maker next to it returns a TfmMain. The navigation window is opened
    // in the second step, after the main window is on screen.
    return {QString::fromLatin1(name),
            [](AppContext &c) {
                // A set size before showing keeps the layout the same from run to run. The two
                // main entries in the table use the same size.
                auto *w = new TfmMain(c);
                w->resize(1280, 800);
                return w;
            },
            [page](QWidget *w) { static_cast<TfmMain *>(w)->showNavigation()->pages()->setCurrentIndex(page); }};
}

} // namespace

// The order of entries matters to callers that walk the table on one database: inserted rows are
// not removed, so a later window sees what earlier makers added. Names serve as lookup keys and as
// file names, so keep them unique and free of path characters.
const std::vector<Screen> &screens()
{
    // Built on the first call and kept until the program ends, so references to it and to its
    // entries stay valid. Building it creates no window; that happens when a maker is called.
    static const std::vector<Screen> list{
        {QStringLiteral("login"),
         [](AppContext &c) {
             // The caller may have logged someone in already. Clearing the login lets the window
             // start as it would with nobody signed in; the caller has to log in again before
             // making the next window.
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
             // Two panels are opened in one picture: the settings first, then whatever a double
             // click on an appointment row brings up.
             main->showSettingsPanel();
             // The grid is found by its object name, and nothing happens if it is absent or has no
             // rows, since index(0, 0) would then be invalid. Emitting the signal runs the same
             // slots as a real double click, without needing mouse coordinates.
             if (auto *grid = main->findChild<QTableView *>(QStringLiteral("yyGrid")); grid && grid->model()->rowCount())
                 emit grid->doubleClicked(grid->model()->index(0, 0));
         }},
        navigationPage("nav-patients", 0),
        navigationPage("nav-appointments", 1),
        navigationPage("nav-denture", 2),
        navigationPage("nav-charging", 3),
        navigationPage("nav-system", 4),
        {QStringLiteral("password"), [](AppContext &c) { return new TfmUpdatePass(c); }},
        {QStringLiteral("backup"), [](AppContext &c) { return new TfmDataBak(c); }},
        {QStringLiteral("about"), [](AppContext &c) { return new TfmAbout(c); }},
        {QStringLiteral("doctors"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYSinfo>(c, nullptr); }},
        {QStringLiteral("charge-manage"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmHzSf>(c, nullptr); }},
        {QStringLiteral("quick-bill"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<Tfm_JmsfNew>(c, nullptr, busiestPatient(c)); }},
        {QStringLiteral("itemised-bill"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmJMB_Mx>(c, nullptr, busiestPatient(c)); }},
        {QStringLiteral("arrears"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmQFSK>(c, nullptr, busiestPatient(c)); }},
        {QStringLiteral("advance"), [](AppContext &c) -> QWidget * { return TfmBase::create<Tfm_YFK>(c, nullptr, busiestPatient(c)); }},
        {QStringLiteral("charge-query"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSF_Find>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmSF_Find *>(w)->showAllLines(); }},
        {QStringLiteral("charge-query-chart"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSF_Find>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmSF_Find *>(w);
             // Index 1 is the second tab. It is brought to the front before the grouping field is
             // set, so the chart is the page that ends up in the picture.
             f->tabs->setCurrentIndex(1);
             f->groupOn(QStringLiteral("Patient_Name"));
         }},
        {QStringLiteral("bill-query"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmZCFind>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmZCFind *>(w)->btnAll->click(); }},
        {QStringLiteral("bill-query-correction"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmZCFind>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmZCFind *>(w)->openEditPanel(); }},
        {QStringLiteral("bill-query-chart"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmZCFind>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmZCFind *>(w);
             // Same steps as for the charge query chart, but grouped on the doctor instead of the
             // patient.
             f->tabs->setCurrentIndex(1);
             f->groupOn(QStringLiteral("Doctor_Name"));
         }},
        {QStringLiteral("statement"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<Tfmhz_cwwlUniot>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<Tfmhz_cwwlUniot *>(w);
             // This step receives just the widget, so the context comes from the window itself.
             const qint64 id = busiestPatient(f->ctx());
             // Reaches one year back to take in the patient's older bills. The date comes from the
             // context's clock, the same source as the other dates here, and not from the system.
             f->dtFrom->setDate(f->ctx().clock.today().addYears(-1));
             // Typing the name narrows the patient list as a user would do it, rather than setting
             // a filter behind the window's back.
             WindowDriver::typeText(f->edtSearch, f->ctx().db.scalar(QStringLiteral("SELECT hz_Name FROM Oral_Patient WHERE ID=?"), {id}).toString());
             // The list needs some turns of the event loop to follow the typing; locating the
             // patient straight away could work on the old rows.
             settle(200);
             // Several patients may share a name, so the row is picked by ID after the search.
             f->qyPatients->locate(QStringLiteral("ID"), id);
             // Comes last because it uses the date and the patient row set above.
             f->makeStatement();
         }},
        {QStringLiteral("charge-items"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSfXmInfo>(c, nullptr); }},
        {QStringLiteral("charge-item-edit"),
         [](AppContext &c) -> QWidget * {
             // Mode strings have the form action-table-ID. A new item has no ID yet, so "none"
             // stands in its place.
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
        {QStringLiteral("orders"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYCJGGL>(c, nullptr); }},
        {QStringLiteral("order-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmYCJGGL_Edit>(c, nullptr, editFirst(c, QStringLiteral("Oral_Process")));
         },
         [](QWidget *w) { static_cast<TfmYCJGGL_Edit *>(w)->showTerms(); }},
        {QStringLiteral("order-query"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYCJG_FIND>(c, nullptr); }},
        {QStringLiteral("order-statistics"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYCJG_FIND>(c, nullptr); },
         [](QWidget *w) {
             // Index 1 is the second page; as with the other statistics, the page is chosen first
             // and the grouping field second.
             auto *f = static_cast<TfmYCJG_FIND *>(w);
             f->pcPages->setCurrentIndex(1);
             f->groupOn(QStringLiteral("UnitName"));
         }},
        {QStringLiteral("shades"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmSehao>(c, nullptr); }},
        {QStringLiteral("shade-edit"),
         [](AppContext &c) -> QWidget * { return TfmDataEdit::CreateWithMode<TfmSeHaoEdit>(c, nullptr, editFirst(c, QStringLiteral("Oral_Color"))); }},
        {QStringLiteral("shade-picker"),
         [](AppContext &c) -> QWidget * {
             // Uses editFirst just for its lowest ID. With 7 as that ID, "Edit-Oral_Color-7" is
             // split at the dashes, section 2 onwards is "7", and the pick string becomes
             // "color_sp-7". The cut relies on the table name having an underscore and no dash.
             return TfmBaseChildBrowse::CreateForPick<TfmSehao>(c, nullptr, QStringLiteral("color_sp-") + editFirst(c, QStringLiteral("Oral_Color")).section(u'-', 2));
         }},
        {QStringLiteral("patient-editor"),
         [](AppContext &c) -> QWidget * {
             // Takes the patient with the highest ID, the same one the revisit and picture entries
             // add rows to.
             const qint64 id = c.db.scalar(QStringLiteral("SELECT max(ID) FROM Oral_Patient")).toLongLong();
             return TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(c, nullptr, QStringLiteral("Edit-Oral_Patient-%1").arg(id));
         },
         [](QWidget *w) { static_cast<TfmHZ_infoEdit *>(w)->showPickList(QStringLiteral("Zy")); }},
        {QStringLiteral("revisits"),
         [](AppContext &c) -> QWidget * {
             // The demo has no revisits: two visits of the last patient, the second with a picture.
             const qint64 id = c.db.scalar(QStringLiteral("SELECT max(ID) FROM Oral_Patient")).toLongLong();
             // The first visit has no picture, so a plain row is enough. It is dated 14 days
             // before the clock's now, which keeps the two visits in order. Unlike withStaff there
             // is no check for earlier rows: each call of this maker adds two more visits.
             c.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), id}, {QStringLiteral("CS"), 1},
                                                        {QStringLiteral("fz_date"), c.clock.now().addDays(-14)},
                                                        {QStringLiteral("zhushu"), QStringLiteral("左下后牙冷热刺激痛两周")}});
             // A plain coloured image is enough to show that a visit has a picture.
             QImage pic(640, 480, QImage::Format_RGB32);
             pic.fill(QColor(0xe8, 0xd8, 0xc8));
             QByteArray png;
             // buf writes straight into png, so the encoded bytes are there as soon as save
             // returns.
             QBuffer buf(&png);
             buf.open(QIODevice::WriteOnly);
             pic.save(&buf, "PNG");
             // Goes through RevisitRecords instead of insertRow because the visit comes with a
             // list of pictures. The jieCha text is HTML and is passed as UTF-8 bytes, while the
             // other texts are passed as strings.
             RevisitRecords(c.db).insertVisit(
                 {{QStringLiteral("hz_id"), id}, {QStringLiteral("CS"), 2}, {QStringLiteral("fz_date"), c.clock.now()},
                  {QStringLiteral("zhushu"), QStringLiteral("根管治疗后复查")},
                  {QStringLiteral("xianbingshi"), QStringLiteral("36根管治疗后一周,无明显不适")},
                  {QStringLiteral("jieCha"), QStringLiteral("<p>36 <b>叩痛(-)</b>, 牙龈无红肿</p>").toUtf8()}},
                 {png});
             // The ID in this mode string is the patient's, although the table named is fuZheng:
             // the window opens on a patient and shows his visits.
             return TfmDataEdit::CreateWithMode<TfmFuZheng>(c, nullptr, QStringLiteral("Browse-fuZheng-%1").arg(id));
         },
         [](QWidget *w) { static_cast<TfmFuZheng *>(w)->showVisit(1); }},
        {QStringLiteral("patient-pictures"),
         [](AppContext &c) -> QWidget * {
             const qint64 id = c.db.scalar(QStringLiteral("SELECT max(ID) FROM Oral_Patient")).toLongLong();
             PatientPictures pics(c);
             // Seven pictures, all for the same patient. Like the visits, they are added again on
             // each call of this maker.
             for (int i = 0; i < 7; ++i) {
                 QImage img(800, 600, QImage::Format_RGB32);
                 // The hue moves by 40 per picture so that they can be told apart. It runs from 20
                 // to 20 + 6 * 40 = 260, below the limit of 359 that QColor sets for hues.
                 img.fill(QColor::fromHsv(20 + i * 40, 90, 210));
                 // The temporary painter is destroyed at the end of this statement, so the image
                 // is free to be encoded on the next line.
                 QPainter(&img).fillRect(200, 150, 400, 300, QColor::fromHsv(i * 40, 160, 140));
                 // add returns the ID of the new picture, which the caption and the orientation
                 // below are attached to.
                 const qint64 pic = pics.add(id, PictureOps::toJpeg(img));
                 pics.setCaption(pic, QStringLiteral("第%1次就诊").arg(i + 1));
                 // True for i = 0, 2, 4 and 6: four pictures get a tooth drawing and three stay
                 // without, so both cases appear in the window.
                 if (i % 2 == 0) {
                     ToothSymbols::Selection teeth;
                     teeth.set(ToothSymbols::ys, 1);
                     teeth.set(ToothSymbols::zx, 6);
                     pics.setOrientation(pic, PictureOps::toJpeg(ToothSymbols::draw(teeth)));
                 }
             }
             return TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(c, nullptr, QStringLiteral("Browse-Oral_Patient-%1").arg(id));
         },
         [](QWidget *w) {
             auto *e = static_cast<TfmHZ_infoEdit *>(w);
             // The page is chosen by widget, so it still works if the tabs are reordered. The side
             // tabs sit inside this page, so it has to be in front for their second tab to be
             // seen.
             e->pcInfo->setCurrentWidget(e->pgPictures);
             e->pgPictures->pcSide->setCurrentIndex(1);
         }},
        {QStringLiteral("users"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmUserMange>(withStaff(c), nullptr); }},
        {QStringLiteral("user-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmUserMangeEdit>(withStaff(c), nullptr, editFirst(c, QStringLiteral("USER_INFO")));
         }},
        {QStringLiteral("user-groups"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmUserGroup>(withStaff(c), nullptr); }},
        {QStringLiteral("user-groups-edit"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmUserGroup>(withStaff(c), nullptr); },
         [](QWidget *w) { static_cast<TfmUserGroup *>(w)->editClicked(); }},
        {QStringLiteral("user-to-group"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmUserToGroup>(withStaff(c), nullptr); }},
        {QStringLiteral("programs"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmProgram>(withStaff(c), nullptr); }},
        {QStringLiteral("program-edit"),
         [](AppContext &c) -> QWidget * {
             return TfmDataEdit::CreateWithMode<TfmProgramEdit>(withStaff(c), nullptr, editFirst(c, QStringLiteral("PROGRAM")));
         }},
        {QStringLiteral("program-groups"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmProGroup>(withStaff(c), nullptr); }},
        {QStringLiteral("program-to-group"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmProToProGroup>(withStaff(c), nullptr); }},
        {QStringLiteral("permissions"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmPermissions>(withStaff(c), nullptr); },
         [](QWidget *w) {
             auto *p = static_cast<TfmPermissions *>(w);
             // Both nodes are found by name and exist because withStaff made them: a staff member
             // with personal rights, then a program group. Change the names there and here
             // together.
             p->pressUserNode(p->userNode(QStringLiteral("李明")));
             p->pressProgramNode(p->programNode(QStringLiteral("收费")));
         }},
        {QStringLiteral("author-user"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmAuthorUser>(withStaff(c), nullptr); },
         [](QWidget *w) {
             auto *a = static_cast<TfmAuthorUser *>(w);
             // Rows count from 0, so this is the second user in the list.
             a->lbUsers->setCurrentRow(1);
             // Places the program list on a named row instead of a position, so the choice doesn't
             // shift when programs are added.
             a->qyProgram->locate(QStringLiteral("PROGRAM_NAME"), QStringLiteral("医生信息"));
         }},
        {QStringLiteral("patient-number-settings"),
         [](AppContext &c) -> QWidget * { return TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(c, nullptr, TfmHZ_infoEdit::kAddMode); },
         [](QWidget *w) { static_cast<TfmHZ_infoEdit *>(w)->showNumberSettings(); }},
        {QStringLiteral("appointment-entry"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmAddYY>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmAddYY *>(w);
             const QDate tomorrow = f->ctx().clock.today().addDays(1);
             f->chooseCell(f->calendar().cellOfDay(tomorrow.day()));
             // With no doctors the box is left alone and the time is still chosen.
             if (f->cbDoctor->count())
                 f->cbDoctor->setCurrentIndex(0);
             // Comes last, once the day and the doctor are set, as a person would fill in the
             // window.
             f->chooseStart(QTime(9, 30));
         }},
        {QStringLiteral("appointment-patient-search"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmAddYY>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmAddYY *>(w);
             f->chooseCell(f->calendar().cellOfDay(f->ctx().clock.today().day()));
             // The panel with the search box is opened before the typing, so that the keys go to a
             // visible field.
             f->openPatientSearch();
             WindowDriver::typeText(f->edtSearch, QStringLiteral("z"));
         }},
        {QStringLiteral("appointment-calendar"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmAddYY>(c, nullptr, QStringLiteral("|")); },
         [](QWidget *w) {
             auto *f = static_cast<TfmAddYY *>(w);
             // Cells are numbered from 1 to kCells inclusive, not from 0. The first one that has
             // appointments and is dated today or later is chosen; if none qualifies, the window
             // stays as it opened.
             for (int cell = 1; cell <= AppointmentCalendar::kCells; ++cell)
                 if (!f->cellAt(cell)->ids.isEmpty() && f->cellAt(cell)->date >= f->ctx().clock.today()) {
                     f->chooseCell(cell);
                     break;
                 }
         }},
        {QStringLiteral("appointment-centre"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYYinfo>(c, nullptr); }},
        {QStringLiteral("appointment-centre-range"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYYinfo>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmYYinfo *>(w)->openRangePanel(); }},
        {QStringLiteral("appointment-statistics"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmYYTotal>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmYYTotal *>(w)->byDoctor(); }},
        {QStringLiteral("doctor-day"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmDoctorDay>(c, nullptr); }},
        {QStringLiteral("doctor-week"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmDoctorDay>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmDoctorDay *>(w)->setWeek(true); }},
        {QStringLiteral("recall-list"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmRecallList>(c, nullptr); }},
        {QStringLiteral("recall-list-call"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmRecallList>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmRecallList *>(w)->openCallPanel(); }},
        {QStringLiteral("process-steps"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmProcessSteps>(c, nullptr); }},
        {QStringLiteral("process-steps-late"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmProcessSteps>(c, nullptr); },
         [](QWidget *w) { static_cast<TfmProcessSteps *>(w)->cbLateOnly->setChecked(true); }},
        {QStringLiteral("patient-list"), [](AppContext &c) -> QWidget * { return TfmBase::create<TfmHz_info>(c, nullptr); }},
        {QStringLiteral("patient-search-by-doctor"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmHz_Find>(c, nullptr); },
         [](QWidget *w) {
             auto *f = static_cast<TfmHz_Find *>(w);
             // Shows the second page before pressing its button. click() runs the same handler as
             // a user's press, and does nothing if the button is disabled.
             f->pcFind->setCurrentIndex(1);
             f->btnByDoctor->click();
         }},
        {QStringLiteral("tooth-symbols"),
         [](AppContext &c) -> QWidget * { return new TfmpicGen(c, nullptr); },
         [](QWidget *w) {
             // The buttons are looked up by object name and the result is used directly, so each
             // name listed must exist in the window. setChecked emits toggled but not clicked, so
             // the drawing has to follow toggled.
             for (const char *n : {"ys1", "ys2", "zx6", "zs1", "zs2", "zs5"})
                 w->findChild<QAbstractButton *>(QString::fromLatin1(n))->setChecked(true);
         }},
        {QStringLiteral("tooth-symbols-deciduous"),
         [](AppContext &c) -> QWidget * { return new TfmpicGenRuYa(c, nullptr); },
         [](QWidget *w) {
             // Works like the entry above, with names from the deciduous window.
             for (const char *n : {"zs1", "zs3", "yx2"})
                 w->findChild<QAbstractButton *>(QString::fromLatin1(n))->setChecked(true);
         }},
        {QStringLiteral("tooth-symbol-pictures"), [](AppContext &) { return symbolSamples(); }},
        {QStringLiteral("picture-adjust"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmImageTZ>(c, nullptr, samplePicture()); },
         [](QWidget *w) {
             auto *p = static_cast<TfmImageTZ *>(w);
             // Waits for the shown window because the view gets its final size from the layout,
             // and the fit is worked out from that size.
             p->ImageEnView1->fitToWindow();
             p->chkResize->setChecked(true);
             // Set after the fit, so that the selection is drawn at the scale seen in the picture.
             p->ImageEnView1->setSelection(QRect(300, 200, 320, 300));
         }},
        {QStringLiteral("big-picture"),
         [](AppContext &c) -> QWidget * { return TfmBase::create<TfmBigPic>(c, nullptr, samplePicture()); },
         [](QWidget *w) { static_cast<TfmBigPic *>(w)->ImageEnView1->fitToWindow(); }},
        {QStringLiteral("terms"),
         [](AppContext &c) -> QWidget * {
             // Uses the type with the lowest ID as parent for a new subcategory, which then gets
             // one description of its own. This gives the tree a second level and a term below it.
             const qint64 top = c.db.scalar(QStringLiteral("SELECT min(ID) FROM Oral_Description_Type")).toLongLong();
             const qint64 sub = c.db.insertRow(QStringLiteral("Oral_Description_Type"),
                                               {{QStringLiteral("Shop_TypeName"), QStringLiteral("夜间痛")},
                                                {QStringLiteral("Shop_TypeParentID"), top}});
             c.db.insertRow(QStringLiteral("zy_Description"), {{QStringLiteral("type_id"), sub},
                                                              {QStringLiteral("type_Description"), QStringLiteral("夜间自发痛")}});
             // Made after the inserts, so the window finds the new rows when it loads.
             return TfmBase::create<TfmZySy>(c, nullptr);
         },
         [](QWidget *w) {
             auto *t = static_cast<TfmZySy *>(w);
             // Item 0 is a top-level category, so the table must hold at least one: topLevelItem
             // returns null otherwise.
             t->selectCategory(t->tvType->topLevelItem(0));
         }},
        {QStringLiteral("phrase-sets"),
         [](AppContext &c) -> QWidget * {
             // The lowest ID is used as the parent of two new types; the step after showing has to
             // find them again in the tree.
             const qint64 top = c.db.scalar(QStringLiteral("SELECT min(ID) FROM JB_Type")).toLongLong();
             for (const char *n : {"急性牙髓炎", "慢性牙髓炎"}) {
                 const qint64 id = c.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeName"), QString::fromUtf8(n)},
                                                                              {QStringLiteral("TypeParentID"), top}});
                 // tid links the phrases to the type just inserted. One field holds several
                 // phrases separated by line breaks, three in each of these.
                 c.db.insertRow(QStringLiteral("copy_info"),
                                {{QStringLiteral("tid"), id},
                                 {QStringLiteral("患者主述_部位"), QStringLiteral("右上后牙\n左下后牙\n前牙")},
                                 {QStringLiteral("患者主述_性质"), QStringLiteral("自发痛\n冷热刺激痛\n夜间痛")},
                                 {QStringLiteral("患者主述_时间"), QStringLiteral("三天\n一周\n一个月")}});
             }
             return TfmBase::create<TrmJB_typeNew>(c, nullptr);
         },
         [](QWidget *w) {
             auto *p = static_cast<TrmJB_typeNew *>(w);
             // Looks in the last top-level item, while the new types were put under the lowest ID.
             // For child(0) to be one of them, the tree must list the top-level types with the
             // highest ID first.
             QTreeWidgetItem *top = p->tvJB->topLevelItem(p->tvJB->topLevelItemCount() - 1);
             // Opened so that the selected child can be seen in the tree.
             top->setExpanded(true);
             p->selectCategory(top->child(0));
         }},
        {QStringLiteral("phrase-sets-no-data"),
         [](AppContext &c) -> QWidget * {
             // TypeParentID=0 marks a top-level type. Without that condition max(ID) could return
             // a child inserted by the entry above, when both run on one database, and the new
             // type would end up a level too deep.
             const qint64 top = c.db.scalar(QStringLiteral("SELECT max(ID) FROM JB_Type WHERE TypeParentID=0")).toLongLong();
             // No copy_info row is added for this type, which is what gives the window its state
             // without data.
             c.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeName"), QStringLiteral("牙周脓肿")},
                                                        {QStringLiteral("TypeParentID"), top}});
             return TfmBase::create<TrmJB_typeNew>(c, nullptr);
         },
         [](QWidget *w) {
             auto *p = static_cast<TrmJB_typeNew *>(w);
             // The mirror image of the entry above: the parent has the highest ID, so it is looked
             // for at the top of the tree instead of the end.
             QTreeWidgetItem *top = p->tvJB->topLevelItem(0);
             top->setExpanded(true);
             p->selectCategory(top->child(0));
             // Opened last, when a category is already selected for the new child to go under.
             p->openPanel(TrmJB_typeNew::PanelMode::AddChild);
         }},
    };
    return list;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as nothing is waiting, so the loop keeps asking until the time
    // is up; that is what lets timers due in the meantime fire. A slow handler can make the wait
    // longer than ms, and with zero or less no events are handled at all.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void seedDemoClinic(TestEnv &env)
{
    // Call this once per database, before the first maker.
    DemoClinic::Options demo;
    demo.patients = 150;
    // The clinic is dated from the test clock, the one the makers also read, so that "today" and
    // "tomorrow" in a window match the generated appointments.
    demo.today = env.clock.today();
    DemoClinic::generate(env.db, demo);
}
