#pragma once

#include "app/Commands.h"
#include "app/NavigationMap.h"

#include <QHash>
#include <QWidget>

struct AppContext;
class QAbstractButton;
class QMenu;
class QPushButton;
class QTabWidget;

// "操作导航": the program's functions as picture buttons and links on five
// pages, a child window of the main window. Each control makes its named
// check, then runs its command from the command table with this window as the
// owner of what opens. A control whose command has no window stays disabled.
class TfmNave : public QWidget {
    Q_OBJECT
public:
    TfmNave(AppContext &ctx, CommandTable commands, QWidget *parent = nullptr);

    QTabWidget *pages() const { return pcNave; }
    // The control with that caption on that page (hidden ones included), or null.
    QAbstractButton *control(const QString &page, const QString &caption) const;
    QMenu *chargeMenu() const { return pmCharge; }
    QPushButton *tutorialButton() const { return btnTutorial; }

    // What a click on the entry's control does.
    void run(const NavigationMap::Entry &entry);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPage(const QString &page);
    QAbstractButton *makeControl(const NavigationMap::Entry &entry, QWidget *parent);
    void popUpChargeMenu();
    void openTutorial();

    AppContext &m_ctx;
    CommandTable m_commands;
    QTabWidget *pcNave = nullptr;
    QMenu *pmCharge = nullptr;
    QPushButton *btnTutorial = nullptr;
    QHash<QString, QAbstractButton *> m_controls; // page + '/' + caption
};
