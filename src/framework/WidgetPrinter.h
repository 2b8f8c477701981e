#pragma once

#include <QList>
#include <QPointer>
#include <QString>

struct AppContext;
class QPagedPaintDevice;
class QPainter;
class QWidget;

// Prints a window's panel as it stands on screen (the arrears receipt, the
// patient statement) on A4 portrait: labels, frames and lines as drawn, the
// values of edit fields as plain text without their boxes, push buttons and
// the widgets set aside left out. A panel wider than the page is scaled down;
// one taller than a page continues on the next.
class WidgetPrinter {
public:
    WidgetPrinter(AppContext &ctx, QWidget *panel);

    // Left out of the printout together with their children.
    void exclude(QWidget *widget) { m_excluded << widget; }
    // Centred above the panel on every page, and a smaller line under it.
    void setTitle(const QString &title) { m_title = title; }
    void setCaption(const QString &caption) { m_caption = caption; }
    void setDocName(const QString &name) { m_docName = name; }

    bool preview(QWidget *parent = nullptr);
    bool exportPdf(const QString &file);
    // Paints the panel on the device's pages; returns the number of pages.
    int render(QPagedPaintDevice *device);
    // Paints the panel (no title) at its own size, as it will print.
    void paintPanel(QPainter &p);

private:
    void paintWidget(QPainter &p, QWidget *w, const QPoint &offset);
    bool isExcluded(QWidget *w) const;

    AppContext &m_ctx;
    QPointer<QWidget> m_panel;
    QList<QPointer<QWidget>> m_excluded;
    QString m_title;
    QString m_caption;
    QString m_docName;
};
