#pragma once

#include "app/Commands.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>

struct AppContext;
class FloatingPanel;
class Marquee;
class QCheckBox;
class QDockWidget;
class QLabel;
class QTableView;
class TfmMiniNew;
class TfmNave;
class TodayAppointments;

// The client area of the main window: child windows over a picture stretched
// to fill it.
class BackgroundArea : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// The program's frame ("virovera"): the main menu that opens every function,
// today's appointments beside the child windows, the status bar and the small
// settings panel. The menu items come from a fixed tree; an item is enabled
// when its command has a window (CommandTable) and the user may run it.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(AppContext &ctx, CommandTable commands = Commands::standard(), QWidget *parent = nullptr);
    ~TfmMain() override;

    // Builds the main window with the login inside its creation. Null when the
    // login was cancelled: the program ends then.
    static TfmMain *createWithLogin(AppContext &ctx);

    // The menu item with that caption (not a menu title), or null.
    QAction *commandAction(const QString &caption) const;
    QMdiArea *mdiArea() const { return m_area; }
    // Runs the menu command with that caption, as a click on its item does.
    void runCommand(const QString &caption);

    void showSettingsPanel();
    // Brings the navigation window to the front, or opens a new one.
    TfmNave *showNavigation();
    // The open navigation window, or null.
    TfmNave *navigation() const;
    bool backupMade() const { return m_backupMade; }
    bool started() const { return m_started; }

    // Today's appointments of the side panel.
    TodayAppointments *todayAppointments() const { return m_today; }
    // How often the panel looks for bookings made on other workstations.
    static constexpr int kAppointmentPollMs = 30000;

    // Gated menu captions, in menu order.
    static QStringList gatedCaptions();

signals:
    // The window closed for good; the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildAppointmentPanel();
    void buildDetailPanel();
    void buildSettingsPanel();
    void loadIcon();
    void start();
    void readCompany();
    void applyMenuPass();
    void fillAppointments();
    void appointmentsRead();
    void showAppointmentDetail(int row);
    void loadBackground();
    void changeBackground();
    void changeIcon();
    void openVendorHome();

    AppContext &m_ctx;
    CommandTable m_commands;
    BackgroundArea *m_area;
    QHash<QString, QAction *> m_items;
    QDockWidget *m_appointments = nullptr;
    QTableView *m_grid = nullptr;
    TodayAppointments *m_today = nullptr;
    QLabel *m_count = nullptr;
    FloatingPanel *m_detail = nullptr;
    QHash<QString, QLabel *> m_detailFields;
    FloatingPanel *m_settings = nullptr;
    QCheckBox *m_navShow = nullptr;
    QLabel *m_userPane = nullptr;
    QPointer<TfmMiniNew> m_news;
    QPointer<TfmNave> m_nav;
    bool m_started = false;
    bool m_backupMade = false;
};
