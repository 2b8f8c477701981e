#pragma once

#include "framework/ReportDataset.h"
#include "framework/ReportTemplate.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct AppContext;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QTextDocument;
class QWidget;

// One printed document: a template from report/ in the program folder, filled
// from named datasets and variables, shown in the print preview, printed or
// written to PDF on A4. Each of those reads the template file again, so an
// edit made in the editor is used at once; a missing or unreadable file is
// reported naming it, and nothing is printed.
//
//   Report r(ctx, Report::kReceipt);
//   r.setDataset(Report::kMaster, ReportDataset::fromQuery(header));
//   r.setDataset(Report::kLines, ReportDataset::fromQuery(lines));
//   r.setVariable(QStringLiteral("ssje"), MoneyToChinese(paid));
//   r.preview(this);
class Report {
public:
    // The templates that ship in report/.
    static inline const QString kPatientRecord = QStringLiteral("hzinfo.html");
    static inline const QString kRevisitRecord = QStringLiteral("hzFuZhen.html");
    static inline const QString kReceipt = QStringLiteral("sf.html");
    static inline const QString kItemisedReceipt = QStringLiteral("sf1.html");
    // The dataset names those templates use.
    static inline const QString kMaster = QStringLiteral("Master");
    static inline const QString kLines = QStringLiteral("Lines");
    static inline const QString kCompany = QStringLiteral("Company");

    Report(AppContext &ctx, const QString &templateName);
    ~Report();

    void setDataset(const QString &name, const ReportDataset &dataset) { m_template.setDataset(name, dataset); }
    void setVariable(const QString &name, const QVariant &value) { m_template.setVariable(name, value); }
    const ReportTemplate &data() const { return m_template; }

    const QString &templateName() const { return m_name; }
    QString templateFile() const;

    // Reads the template file; tells the user when it is missing or unreadable.
    bool load();
    // The template text in hand (read by load() or set by the editor).
    const QString &source() const { return m_template.source(); }
    void setSource(const QString &source) { m_template.setSource(source); }

    QString html();                                 // the template in hand, filled
    const QStringList &problems() const { return m_template.problems(); }
    std::unique_ptr<QTextDocument> document();      // the filled page, not yet paginated

    // Each reads the file first; false when it could not (the user has been told)
    // or when the user cancelled.
    bool preview(QWidget *parent = nullptr);
    bool print(QWidget *parent = nullptr);
    bool exportPdf(const QString &file);
    bool exportPdfAs();                             // asks for the file
    // "修改报表": the template in an editor with a live preview; true when saved.
    bool edit(QWidget *parent = nullptr);

    // Lays out the template in hand on the device's pages and paints them;
    // returns the number of pages.
    int render(QPagedPaintDevice *device);

    // Paints a document page by page on A4 (or whatever the device holds), with
    // "第 n 页 共 N 页" under each page when there is more than one.
    static int renderDocument(QTextDocument &doc, QPagedPaintDevice *device);
    static void setupPrinter(QPrinter &printer, const QString &docName = {});
    // The print preview on A4 with "导出PDF" on its tool bar, shown modally:
    // render paints the pages, exportPdf runs the export command.
    static void showPreview(QWidget *parent, const QString &objectName, const QString &docName,
                            const std::function<int(QPagedPaintDevice *)> &render, const std::function<void()> &exportPdf);
    // Asks where to write a PDF, starting at suggested; ".pdf" is added when missing,
    // empty when the user cancelled.
    static QString askPdfFile(AppContext &ctx, const QString &suggested);
    static void setupPdfWriter(QPdfWriter &writer, const QString &title);
    // Writes the pages render paints into file as an A4 PDF whose text reads as it
    // was shown (PdfText); false with the reason in error when nothing was written.
    static bool writePdfFile(const QString &file, const QString &title,
                             const std::function<int(QPagedPaintDevice *)> &render, QString *error);
    // After a printer wrote a PDF of its own (printing to a file).
    static void repairPrinterPdf(const QPrinter &printer);
    static QFont defaultFont();
    // The template file's text: UTF-8 (a BOM is skipped), or GBK as older editors save it.
    static QString decodeTemplate(const QByteArray &bytes);

    AppContext &context() { return m_ctx; }

private:
    bool writePdf(const QString &file, QString *error);

    AppContext &m_ctx;
    QString m_name;
    ReportTemplate m_template;
};
