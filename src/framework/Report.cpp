/*
 * Turns an HTML template into pages: load() decodes the file, html() fills it, document() makes a
 * text document of it, and renderDocument() cuts that into pages and paints them. Preview, printer
 * and PDF writer all go through this one painter with the same paper and margins. Rendering uses
 * whatever template is in hand, so the commands here call load() first and stop if it fails. PDF
 * output is finally passed through PdfText, in memory or on the finished file. A page count of 0
 * means that painting could not start.
 */
#include "framework/Report.h"
#include "framework/PdfText.h"

#include "framework/ReportEditor.h"
#include "common/AppContext.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolBar>

namespace {

// Left, top, right, bottom, shared by printer and PDF writer so that both have the same text area.
// On A4 this leaves 180 x 273 mm, of which the footer takes 8, so the text gets 265 mm of height.
const QMarginsF kMarginsMm(15, 12, 15, 12);
constexpr qreal kFooterMm = 8;

} // namespace

Report::Report(AppContext &ctx, const QString &templateName) : m_ctx(ctx), m_name(templateName) {}

Report::~Report() = default;

QString Report::templateFile() const
{
    return m_ctx.folder.reportFile(m_name);
}

QString Report::decodeTemplate(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // UTF-8 is tried first because it is strict: GBK text with Chinese in it rarely passes as
    // valid UTF-8. Stateless makes a sequence cut off at the end count as an error instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when converted to QString, so hasError() tells something only after
    // this line.
    const QString text = utf8.decode(b);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    const QString other = gbk.decode(b);
    // Qt may lack a GBK codec, which isValid() shows. If neither encoding fits, the UTF-8 reading
    // is returned with replacement characters where bytes were bad, so this function never reports
    // failure.
    return gbk.isValid() && !gbk.hasError() ? other : text;
}

bool Report::load()
{
    const QString path = templateFile();
    QFile f(path);
    // Checked apart from open() so that a missing file and an unreadable one get different
    // messages; a folder of that name counts as missing.
    if (!QFileInfo(path).isFile()) {
        m_ctx.prompter.MsgWarn(QStringLiteral("找不到报表模板文件:\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_ctx.prompter.MsgWarn(QStringLiteral("报表模板文件无法读取:\n%1\n%2")
                                   .arg(QDir::toNativeSeparators(path), f.errorString()));
        return false;
    }
    m_template.setSource(decodeTemplate(f.readAll()));
    return true;
}

QString Report::html()
{
    return m_template.fill();
}

QFont Report::defaultFont()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")});
    font.setPointSizeF(10.5);
    // Shaping swaps digits that follow Latin letters ("VIP0088") for glyph
    // variants that a PDF cannot map back to text; Chinese and Latin need none.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

std::unique_ptr<QTextDocument> Report::document()
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(defaultFont());
    // The device already has page margins; the document's default margin would be added to them.
    doc->setDocumentMargin(0);
    doc->setHtml(html());
    return doc;
}

void Report::setupPrinter(QPrinter &printer, const QString &docName)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
    if (!docName.isEmpty())
        printer.setDocName(docName);
}

void Report::setupPdfWriter(QPdfWriter &writer, const QString &title)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
    // Dots per inch. renderDocument() takes its lengths from this, so it is set before painting
    // starts.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("rozozirazo"));
}

int Report::renderDocument(QTextDocument &doc, QPagedPaintDevice *device)
{
    QPainter p(device);
    // The painter does not start when the device cannot be opened. print() and writePdfFile() turn
    // the 0 into an error.
    if (!p.isActive())
        return 0;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // Laid out at the device's own resolution, so lengths in the template scale
    // to the paper and text does not wrap differently from the preview.
    layout->setPaintDevice(device);
    // Millimetres to device dots: at 600 dpi, 8 / 25.4 * 600 is about 189.
    const qreal footer = kFooterMm / 25.4 * device->logicalDpiY();
    const QSizeF page(device->width(), device->height() - footer);
    // Setting the page size is what paginates the document, so it follows setPaintDevice() and
    // comes before pageCount().
    doc.setPageSize(page);
    const int pages = doc.pageCount();
    QFont footerFont = defaultFont();
    footerFont.setPointSizeF(8.5);
    for (int i = 0; i < pages; ++i) {
        // Starting the painter already opened the first page; a new one is needed only between
        // pages.
        if (i > 0)
            device->newPage();
        // The layout is one tall strip, and each pass shows one slice of it. With a page height of
        // 1000, page index 2 covers 2000 to 3000, and moving the painter up by 2000 puts that
        // slice at the top of the paper.
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        p.save();
        p.translate(0, -clip.top());
        p.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        // The default palette follows the desktop, and a dark theme would print pale text.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&p, ctx);
        // Undoes the shift and the clip; the footer lies below the slice and would otherwise be
        // cut away.
        p.restore();
        if (pages > 1) {
            p.setFont(footerFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignCenter,
                       QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pages));
        }
    }
    return pages;
}

int Report::render(QPagedPaintDevice *device)
{
    // A fresh document for each call, because renderDocument() ties it to one device and page
    // size.
    auto doc = document();
    return renderDocument(*doc, device);
}

bool Report::writePdfFile(const QString &file, const QString &title,
                          const std::function<int(QPagedPaintDevice *)> &render, QString *error)
{
    // Written whole into memory first, so the text layer is mended before the file exists.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        // Scoped so that the writer is finished with the buffer before its bytes are taken.
        QPdfWriter writer(&buffer);
        setupPdfWriter(writer, title);
        pages = render(&writer);
    }
    if (pages == 0) {
        *error = QStringLiteral("无法生成页面");
        return false;
    }
    QByteArray pdf = buffer.buffer();
    PdfText::repair(pdf);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing PDF as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

void Report::repairPrinterPdf(const QPrinter &printer)
{
    // Applies only when the printer wrote a PDF to a named file; output on paper has nothing to
    // mend.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        PdfText::repairFile(printer.outputFileName());
}

bool Report::writePdf(const QString &file, QString *error)
{
    // Expects load() to have run. The title is the template name without its suffix: "sf.html"
    // gives "sf".
    return writePdfFile(file, QFileInfo(m_name).completeBaseName(),
                        [this](QPagedPaintDevice *device) { return render(device); }, error);
}

bool Report::exportPdf(const QString &file)
{
    if (!load())
        return false;
    QString error;
    if (!writePdf(file, &error)) {
        m_ctx.prompter.MsgWarn(QStringLiteral("PDF 文件无法写入:\n%1\n%2").arg(QDir::toNativeSeparators(file), error));
        return false;
    }
    return true;
}

bool Report::exportPdfAs()
{
    if (!load())
        return false;
    const QString file = askPdfFile(m_ctx, m_ctx.folder.file(QFileInfo(m_name).completeBaseName() + QStringLiteral(".pdf")));
    // Cancelling is not an error, so no message is shown.
    if (file.isEmpty())
        return false;
    QString error;
    if (!writePdf(file, &error)) {
        m_ctx.prompter.MsgWarn(QStringLiteral("PDF 文件无法写入:\n%1\n%2").arg(QDir::toNativeSeparators(file), error));
        return false;
    }
    return true;
}

QString Report::askPdfFile(AppContext &ctx, const QString &suggested)
{
    QString file = ctx.prompter.SaveFileName(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), suggested);
    // An empty name must stay empty, as callers take it for cancel. "a" becomes "a.pdf", while
    // "a.PDF" is kept.
    if (!file.isEmpty() && !file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

void Report::showPreview(QWidget *parent, const QString &objectName, const QString &docName,
                         const std::function<int(QPagedPaintDevice *)> &render, const std::function<void()> &exportPdf)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, docName);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(objectName);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    // Emitted whenever the preview needs its pages again, for instance after a change of paper, so
    // render may run many times. Capturing by reference works because exec() below blocks until
    // the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&render](QPrinter *pr) { render(pr); });
    // The button goes on the dialog's own tool bar, found by type; if there is none, the preview
    // opens without it.
    if (auto *bar = dlg.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("actExportPdf"));
        QObject::connect(pdf, &QAction::triggered, &dlg, [&exportPdf] { exportPdf(); });
    }
    dlg.resize(900, 1000);
    dlg.exec();
    // The preview has a print button of its own, which may have written a PDF through this
    // printer.
    repairPrinterPdf(printer);
}

bool Report::preview(QWidget *parent)
{
    if (!load())
        return false;
    // Exporting from the preview loads the template again into this same object, so pages painted
    // afterwards use the reloaded text.
    showPreview(parent, QStringLiteral("ReportPreview"), QFileInfo(m_name).completeBaseName(),
                [this](QPagedPaintDevice *device) { return render(device); }, [this] { exportPdfAs(); });
    return true;
}

bool Report::print(QWidget *parent)
{
    if (!load())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, QFileInfo(m_name).completeBaseName());
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (render(&printer) == 0) {
        m_ctx.prompter.MsgWarn(QStringLiteral("无法开始打印,请检查打印机设置!"));
        return false;
    }
    // Only after render() has returned, when its painter has ended and the file is complete.
    repairPrinterPdf(printer);
    return true;
}

bool Report::edit(QWidget *parent)
{
    if (!load())
        return false;
    ReportEditor editor(*this, parent);
    editor.exec();
    // The result comes from saved(), not from how the dialog was closed.
    return editor.saved();
}
