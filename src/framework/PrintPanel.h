#pragma once

#include "framework/GridPrinter.h"

#include <QFrame>

class GridView;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// The print settings panel of the list windows ("打印设置"): which columns are
// printed (ticking shows or hides the grid column), the alignment of headers
// and cells, the six page texts, and the preview and print buttons.
class PrintPanel : public QFrame {
    Q_OBJECT
public:
    explicit PrintPanel(GridView *grid, QWidget *parent = nullptr);

    // Fills the column list from the grid when it is empty.
    void fillColumns();
    PageTexts texts() const;
    void setTexts(const PageTexts &t);

    // The twelve alignment commands, in menu order.
    QList<QAction *> alignmentActions() const { return m_alignActions; }

    QListWidget *columnList;
    QLineEdit *tL;
    QLineEdit *tC;
    QLineEdit *tR;
    QLineEdit *dL;
    QLineEdit *dZ;
    QLineEdit *dR;
    QPushButton *btnPreview;
    QPushButton *btnPrint;
    QPushButton *btnClose;
    QMenu *alignMenu;

signals:
    void previewRequested();
    void printRequested();
    void closeRequested();

private:
    void align(bool header, bool all, Qt::Alignment a);

    GridView *m_grid;
    QList<QAction *> m_alignActions;
};
