/*
 * Draws a live widget tree on paper by walking it recursively: edit fields become plain text,
 * other widgets render themselves and then their children follow. Preview and PDF export both hand
 * render() to Report as a callback, so they share one page layout. render() works out the scale
 * and the height of a page's slice, then repaints the whole panel for each page, shifted and
 * clipped to that slice. The panel is held by a QPointer, so once it is destroyed render() gives
 * zero pages and preview() false.
 */
#include "framework/WidgetPrinter.h"

#include "framework/Report.h"
#include "common/AppContext.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

namespace {

// A font that keeps its on-screen pixel size under the painter's scaling;
// a point size would be converted again for the printer's resolution.
QFont screenSized(const QFont &font)
{
    QFont f(font);
    // setPixelSize() needs a value above zero, hence the floor of one pixel.
    f.setPixelSize(qMax(1, QFontInfo(font).pixelSize()));
    f.setStyleStrategy(QFont::PreferNoShaping); // keeps the values searchable in a PDF, as in reports
    return f;
}

void drawValue(QPainter &p, QWidget *w, const QPoint &offset, const QString &text, Qt::Alignment align,
               int textFlags = 0)
{
    if (text.isEmpty())
        return;
    p.save();
    const QRect r = QRect(offset, w->size()).adjusted(3, 0, -3, 0);
    // Intersecting keeps the clips of the parents and of the page slice in force; replacing them
    // would let a field cut by a page break spill into the header.
    p.setClipRect(QRect(offset, w->size()), Qt::IntersectClip);
    p.setFont(screenSized(w->font()));
    p.setPen(Qt::black);
    // An alignment with only a horizontal part would otherwise put the text at the top of the
    // field.
    if (!(align & Qt::AlignVertical_Mask))
        align |= Qt::AlignVCenter;
    p.drawText(r, int(align) | textFlags, text);
    p.restore();
}

} // namespace

WidgetPrinter::WidgetPrinter(AppContext &ctx, QWidget *panel) : m_ctx(ctx), m_panel(panel) {}

bool WidgetPrinter::isExcluded(QWidget *w) const
{
    // An excluded widget that has since been destroyed reads as null here and matches nothing.
    for (const auto &x : m_excluded)
        if (x == w)
            return true;
    // Push and tool buttons are commands, not part of the paper.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return !qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b);
    return false;
}

void WidgetPrinter::paintWidget(QPainter &p, QWidget *w, const QPoint &offset)
{
    if (isExcluded(w))
        return;
    // Each edit type returns before the child loop below. A spin box or an editable combo box
    // holds a line edit of its own, whose text would otherwise be drawn a second time.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // A field that hides or masks its input prints nothing.
        if (e->echoMode() == QLineEdit::Normal)
            drawValue(p, w, offset, e->text(), e->alignment());
        return;
    }
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        drawValue(p, w, offset, s->text(), s->alignment());
        return;
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        drawValue(p, w, offset, c->currentText(), Qt::AlignLeft);
        return;
    }
    if (auto *pt = qobject_cast<QPlainTextEdit *>(w)) {
        drawValue(p, w, offset, pt->toPlainText(), Qt::AlignLeft | Qt::AlignTop, Qt::TextWordWrap);
        return;
    }
    if (auto *te = qobject_cast<QTextEdit *>(w)) {
        // Laid out on a clone, since a new text width on the live document would reflow the editor
        // on screen.
        std::unique_ptr<QTextDocument> doc(te->document()->clone());
        doc->setTextWidth(w->width() - 6);
        p.save();
        p.translate(offset + QPoint(3, 0));
        // The painter is already moved 3 pixels right, so -3 puts the clip back on the widget's
        // left edge.
        p.setClipRect(QRect(QPoint(-3, 0), w->size()), Qt::IntersectClip);
        doc->drawContents(&p, QRectF(0, 0, w->width() - 6, w->height()));
        p.restore();
        return;
    }
    // The widget itself only: its children follow one by one, edit fields as plain text.
    w->render(&p, offset, QRegion(), QWidget::RenderFlags());
    p.save();
    p.setClipRect(QRect(offset, w->size()), Qt::IntersectClip);
    for (QObject *o : w->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        // Visibility is asked relative to the panel: a panel that was never shown still prints its
        // children, while children hidden on purpose stay out.
        if (!child || child->isWindow() || !child->isVisibleTo(m_panel))
            continue;
        paintWidget(p, child, offset + child->pos());
    }
    p.restore();
}

void WidgetPrinter::paintPanel(QPainter &p)
{
    if (!m_panel)
        return;
    p.fillRect(QRect(QPoint(0, 0), m_panel->size()), Qt::white);
    paintWidget(p, m_panel, QPoint(0, 0));
}

int WidgetPrinter::render(QPagedPaintDevice *device)
{
    if (!m_panel)
        return 0;
    m_panel->ensurePolished();
    QPainter p(device);
    if (!p.isActive())
        return 0;
    // Natural size on paper: one screen pixel is one pixel at the screen's resolution.
    qreal scale = qreal(device->logicalDpiX()) / m_panel->logicalDpiX();
    const QSize size = m_panel->size();
    // Shrinks but does not enlarge. A panel 1000 pixels wide at 96 dpi needs 12500 dots on a 1200
    // dpi device; if the page has 9000, the scale drops from 12.5 to 9.
    if (size.width() * scale > device->width())
        scale = qreal(device->width()) / size.width();
    // From here on lengths are in panel pixels, the page size included.
    const qreal pageWidth = device->width() / scale;
    const qreal pageHeight = device->height() / scale;

    QFont titleFont = screenSized(Report::defaultFont());
    titleFont.setPixelSize(titleFont.pixelSize() * 3 / 2);
    titleFont.setBold(true);
    const QFont captionFont = screenSized(Report::defaultFont());
    qreal header = 0;
    if (!m_title.isEmpty())
        header += QFontMetricsF(titleFont).height() * 1.6;
    if (!m_caption.isEmpty())
        header += QFontMetricsF(captionFont).height() * 1.5;
    // Every page gives up the header's height. With a page of 1000 and a header of 100 the slice
    // is 900, so a panel 1900 high takes three pages.
    const qreal slice = qMax<qreal>(1, pageHeight - header);
    // The small tolerance absorbs rounding, so a panel of exactly two slices does not get an empty
    // third page. An empty panel still gives one page.
    const int pages = qMax(1, int(std::ceil(size.height() / slice - 1e-6)));

    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device->newPage();
        p.save();
        p.scale(scale, scale);
        qreal y = 0;
        if (!m_title.isEmpty()) {
            p.setFont(titleFont);
            p.setPen(Qt::black);
            const qreal h = QFontMetricsF(titleFont).height() * 1.6;
            p.drawText(QRectF(0, y, pageWidth, h), Qt::AlignCenter, m_title);
            y += h;
        }
        if (!m_caption.isEmpty()) {
            p.setFont(captionFont);
            p.setPen(Qt::black);
            const qreal h = QFontMetricsF(captionFont).height() * 1.5;
            p.drawText(QRectF(0, y, pageWidth, h), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
            y += h;
        }
        // Brings slice i up under the header: with slices of 900, panel row 900 lands just below
        // the header of the second page. The clip follows the move, so it is given in panel
        // coordinates.
        p.translate(0, y - i * slice);
        p.setClipRect(QRectF(0, i * slice, size.width(), slice));
        paintPanel(p);
        p.restore();
    }
    return pages;
}

bool WidgetPrinter::preview(QWidget *parent)
{
    if (!m_panel)
        return false;
    // Both callbacks hold this printer by pointer, so it must live for as long as they can be
    // called.
    Report::showPreview(parent, QStringLiteral("WidgetPreview"), m_docName.isEmpty() ? m_title : m_docName,
                        [this](QPagedPaintDevice *device) { return render(device); },
                        [this] {
                            const QString file = Report::askPdfFile(m_ctx, m_ctx.folder.path());
                            if (!file.isEmpty())
                                exportPdf(file);
                        });
    return true;
}

bool WidgetPrinter::exportPdf(const QString &file)
{
    QString error;
    const bool ok = Report::writePdfFile(file, m_docName.isEmpty() ? m_title : m_docName,
                                         [this](QPagedPaintDevice *device) { return render(device); }, &error);
    // The user is told of the failure here, so a caller needs no message of its own.
    if (!ok)
        m_ctx.prompter.MsgWarn(QStringLiteral("PDF 文件无法写入:\n%1\n%2").arg(QDir::toNativeSeparators(file), error));
    return ok;
}
