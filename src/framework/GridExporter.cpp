/*
 * Writes a grid's lines to an xlsx, CSV or HTML file. sheetOf() describes the grid as a Sheet,
 * whose fetch function copies lines on demand; writeSheet() picks the writer, and each writer
 * pulls the lines through forEachLine(). write() does all this on the caller's thread. run() asks
 * for a file name, moves the writing to a worker and wraps fetch so that the grid is still read on
 * the calling thread. Errors come back as a false result plus a text.
 */
#include "framework/GridExporter.h"

#include "framework/GridView.h"
#include "framework/BackgroundWork.h"
#include "common/AppContext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTextStream>
#include <QHash>
#include <functional>
#include <xlsxwriter.h>

namespace GridExporter {

namespace {

// formatFor() compares the chosen filter with these very strings, so the dialog must be given them
// unchanged, as filter() does.
const QString kXlsx = QStringLiteral("Excel文件(*.xlsx)");
const QString kCsv = QStringLiteral("CSV文本文件(*.csv)");
const QString kHtml = QStringLiteral("网页文件(*.html)");

// What every format writes: the header, then one entry per line. The lines
// are copied from the grid in batches as the writer goes (on the window's
// thread when a worker writes), so a long list is never held twice.
struct SheetColumn {
    QString caption;
    ColumnType type;
    QString format;
    Qt::Alignment align;
    int width;
};
struct SheetLine {
    GroupModel::RowKind kind;
    // Nesting depth of a group line; the xlsx writer indents by it.
    int level;
    QString groupText; // Group lines
    QVariantList cells; // Data lines: the stored value (xlsx numbers and dates) or the text shown; footers: texts
};
struct Sheet {
    QList<SheetColumn> columns;
    size_t lineCount = 0;
    // Copies lines [from, from + n) into out.
    std::function<void(size_t from, size_t n, std::vector<SheetLine> &out)> fetch;
    bool totals = false;
    // One text per column when totals is set, otherwise empty; writers index it by column.
    QStringList totalTexts;
};

// Upper limit of lines held in copied form at a time. When a worker writes, it is also the amount
// the window's thread copies per request.
constexpr size_t kLineBatch = 2000;

// Calls f for every line, a batch copied at a time.
template <class F>
void forEachLine(const Sheet &s, F f)
{
    // The vector is reused, so fetch has to clear it before filling. 4500 lines arrive as 2000,
    // 2000 and 500; with no lines fetch is not called.
    std::vector<SheetLine> batch;
    for (size_t from = 0; from < s.lineCount; from += kLineBatch) {
        s.fetch(from, std::min(kLineBatch, s.lineCount - from), batch);
        for (const SheetLine &ln : batch)
            f(ln);
    }
}

bool isNumber(ColumnType t)
{
    return t == ColumnType::Double || t == ColumnType::Integer || t == ColumnType::AutoId;
}

// Captions, formats and totals are taken at once, cells not before fetch is called. fetch keeps
// plain pointers to the grid's two models, so the grid must outlive the Sheet, and it reads them
// on whichever thread calls it.
Sheet sheetOf(const GridView &grid, Format format)
{
    // Every row, not only those read so far.
    if (RecordSet *rs = grid.recordSet())
        rs->finishReading();
    const RecordSetModel *tm = grid.tableModel();
    const GroupModel *gm = grid.groupModel();
    const QList<int> columns = grid.visibleColumns();
    Sheet s;
    s.totals = gm->hasTotals();
    for (int c : columns)
        s.columns << SheetColumn{tm->captionOf(c), tm->typeOf(c), tm->column(c).format, tm->alignmentOf(c), grid.columnWidth(c)};
    // A shared copy of the line list: copying fetch, as run() does, does not copy the lines, and
    // positions stay fixed during the export. The cell values are still looked up in the models.
    auto lines = std::make_shared<const std::vector<GroupModel::Line>>(gm->lines());
    s.lineCount = lines->size();
    const QList<SheetColumn> sheetColumns = s.columns;
    s.fetch = [tm, gm, columns, sheetColumns, lines, format](size_t from, size_t n, std::vector<SheetLine> &batch) {
        batch.clear();
        for (size_t k = from; k < from + n; ++k) {
            const GroupModel::Line &ln = (*lines)[k];
            SheetLine out{ln.kind, ln.level, {}, {}};
            if (ln.kind == GroupModel::RowKind::Group) {
                out.groupText = gm->lineGroupText(ln);
            } else {
                out.cells.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i) {
                    const int c = columns.at(i);
                    const ColumnType t = sheetColumns.at(i).type;
                    // Numbers and dates go to xlsx as stored, so that Excel can calculate and sort
                    // with them. Other types, the other formats and footers take the text as
                    // displayed.
                    if (ln.kind == GroupModel::RowKind::Footer)
                        out.cells << gm->lineFooterText(ln, c);
                    else if (format == Format::Xlsx && (isNumber(t) || t == ColumnType::DateTime))
                        out.cells << tm->rawValue(ln.record, c);
                    else
                        out.cells << tm->displayText(ln.record, c);
                }
            }
            batch.push_back(std::move(out));
        }
    };
    // Read here rather than in the writers, so a worker does not touch the model for them.
    if (s.totals)
        for (int c : columns)
            s.totalTexts << gm->totalText(c);
    return s;
}

QString alignName(Qt::Alignment a)
{
    return (a & Qt::AlignRight) ? QStringLiteral("right") : (a & Qt::AlignHCenter) ? QStringLiteral("center") : QStringLiteral("left");
}

// Quotes a field only when it holds a comma, quote or line break, doubling inner quotes: a"b,c
// becomes "a""b,c". Without this the field would split into several.
QString csvField(const QString &s)
{
    if (s.contains(u',') || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r')) {
        QString q = s;
        q.replace(u'"', QStringLiteral("\"\""));
        return u'"' + q + u'"';
    }
    return s;
}

QString excelNumberFormat(const QString &format)
{
    return format.isEmpty() ? QString() : format;
}

// An empty pattern gets a default, with the time if asked for. "yyyy-MM-dd HH:mm" becomes
// "yyyy-mm-dd hh:mm".
QString excelDateFormat(const QString &format, bool withTime)
{
    if (format.isEmpty())
        return withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
    // Excel spells minutes and months alike (m); months are told apart by context.
    QString f = format;
    f.replace(QStringLiteral("MM"), QStringLiteral("mm"));
    f.replace(QStringLiteral("HH"), QStringLiteral("hh"));
    f.replace(u'M', u'm');
    f.replace(u'H', u'h');
    return f;
}

// Excel refuses these characters in a sheet name and names longer than 31 characters. They are
// removed, not replaced, so 2024/03 becomes 202403; a title with nothing left falls back to
// Sheet1.
QString sheetName(const QString &title)
{
    QString n = title;
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        n.remove(bad);
    n = n.left(31).trimmed();
    return n.isEmpty() ? QStringLiteral("Sheet1") : n;
}

// Rows run strictly downwards: caption row, lines, totals. Constant-memory mode demands this,
// since a row is out of reach once a later one has been started.
bool writeXlsx(const Sheet &s, const QString &fileName, const QString &title, const std::function<void(int)> &progress,
               QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook_options options{};
    // Rows go to the file as they are written, so a long list needs little memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法建立文件 %1").arg(fileName);
        return false;
    }
    const QByteArray name = sheetName(title).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());

    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_bg_color(head, 0xE6E6E6);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format *boldF = workbook_add_format(wb);
    format_set_bold(boldF);

    // One cell format per column, for its numbers or dates; bold twins for footers.
    // Equal formats are made once: the library looks a duplicate up again on every cell.
    QHash<QString, lxw_format *> formats;
    std::vector<QByteArray> keep; // format strings must outlive the workbook
    // Returns one shared format per combination of pattern, alignment and weight, so ten
    // right-aligned "0.00" columns use a single cell format. The workbook owns the formats, hence
    // nothing is freed here.
    auto format = [&](const QString &numFormat, uint8_t align, bool bold) {
        const QString key = numFormat + u'|' + QString::number(align) + u'|' + (bold ? u'b' : u'-');
        if (lxw_format *f = formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(wb);
        if (!numFormat.isEmpty()) {
            keep.push_back(numFormat.toUtf8());
            format_set_num_format(f, keep.back().constData());
        }
        format_set_align(f, align);
        if (bold)
            format_set_bold(f);
        formats.insert(key, f);
        return f;
    };
    // Both lists run parallel to s.columns and are indexed by column number.
    std::vector<lxw_format *> cellFormat, footFormat;
    for (int i = 0; i < s.columns.size(); ++i) {
        const SheetColumn &sc = s.columns.at(i);
        const ColumnType t = sc.type;
        QString numFormat;
        if (t == ColumnType::DateTime)
            numFormat = excelDateFormat(sc.format, false);
        else if (isNumber(t))
            numFormat = excelNumberFormat(sc.format);
        const Qt::Alignment a = sc.align;
        const uint8_t xa = (a & Qt::AlignRight) ? LXW_ALIGN_RIGHT : (a & Qt::AlignHCenter) ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT;
        cellFormat.push_back(format(numFormat, xa, false));
        // Footers are written as texts, for instance a count under a date column, so the date
        // pattern is left out.
        footFormat.push_back(format(t == ColumnType::DateTime ? QString() : numFormat, xa, true));
        // Grid widths are pixels while the library expects character units. 140 pixels give 20;
        // narrow columns are raised to 6 and wide ones cut to 60.
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qBound(6.0, sc.width / 7.0, 60.0), nullptr);
    }
    lxw_format *dateTimeF = workbook_add_format(wb);
    format_set_num_format(dateTimeF, "yyyy-mm-dd hh:mm:ss");

    // One buffer for every cell's UTF-8 text, instead of an allocation per cell.
    QByteArray utf8;
    QStringEncoder encoder(QStringConverter::Utf8);
    // Empty texts leave the cell unwritten. The buffer is overwritten by the next call, so its
    // pointer must not be kept.
    auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *f) {
        if (text.isEmpty())
            return;
        // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair four for its two
        // units; the extra byte is for the terminator. The buffer grows but does not shrink.
        if (utf8.size() < text.size() * 3 + 1)
            utf8.resize(text.size() * 3 + 1);
        char *end = encoder.appendToBuffer(utf8.data(), text);
        *end = '\0';
        worksheet_write_string(ws, row, col, utf8.constData(), f);
    };

    lxw_row_t row = 0;
    for (int i = 0; i < s.columns.size(); ++i)
        writeText(row, lxw_col_t(i), s.columns.at(i).caption, head);
    // Keeps the caption row in view while scrolling.
    worksheet_freeze_panes(ws, 1, 0);
    ++row;

    forEachLine(s, [&](const SheetLine &ln) {
        // The captions took row 0, so the first line reports 1 and the last one lineCount.
        if (progress)
            progress(row);
        if (ln.kind == GroupModel::RowKind::Group) {
            // A group line fills the first column alone; its level shows as two leading spaces per
            // step.
            writeText(row, 0, QString(ln.level * 2, u' ') + ln.groupText, boldF);
        } else if (ln.kind == GroupModel::RowKind::Footer) {
            for (int i = 0; i < s.columns.size(); ++i)
                writeText(row, lxw_col_t(i), ln.cells.at(i).toString(), footFormat[size_t(i)]);
        } else {
            for (int i = 0; i < s.columns.size(); ++i) {
                const QVariant &v = ln.cells.at(i);
                // A missing value leaves a blank cell; written as a number it would turn into 0.
                if (v.isNull())
                    continue;
                const lxw_col_t col = lxw_col_t(i);
                const ColumnType t = s.columns.at(i).type;
                if (isNumber(t)) {
                    worksheet_write_number(ws, row, col, v.toDouble(), cellFormat[size_t(i)]);
                } else if (t == ColumnType::DateTime) {
                    const QDateTime dt = v.toDateTime();
                    // The library takes the seconds as a double, so the milliseconds go in as a
                    // fraction: 5 s 250 ms is 5.25.
                    lxw_datetime x{dt.date().year(), uint8_t(dt.date().month()), uint8_t(dt.date().day()),
                                   uint8_t(dt.time().hour()), uint8_t(dt.time().minute()),
                                   dt.time().second() + dt.time().msec() / 1000.0};
                    // A declared column format always wins. Without one, 2024-03-05 15:30 is shown
                    // with its time and midnight as the bare date, as in the grid.
                    const bool withTime = s.columns.at(i).format.isEmpty() && dt.time() != QTime(0, 0);
                    worksheet_write_datetime(ws, row, col, &x, withTime ? dateTimeF : cellFormat[size_t(i)]);
                } else {
                    writeText(row, col, v.toString(), cellFormat[size_t(i)]);
                }
            }
        }
        ++row;
    });
    if (s.totals) {
        for (int i = 0; i < s.columns.size(); ++i)
            writeText(row, lxw_col_t(i), s.totalTexts.at(i), footFormat[size_t(i)]);
    }
    // Closing assembles the file and frees the workbook with its sheets and formats, even when it
    // fails, so none of those pointers may be used afterwards. Trouble with writing the file shows
    // up here.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

// CSV and HTML take the texts as shown.
bool writeCsv(const Sheet &s, const QString &fileName, const std::function<void(int)> &progress, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so an export that
    // fails on the way leaves an existing file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true); // Excel then reads the Chinese texts right
    QStringList cells;
    for (const SheetColumn &c : s.columns)
        cells << csvField(c.caption);
    out << cells.join(u',') << "\r\n";
    int row = 0;
    forEachLine(s, [&](const SheetLine &ln) {
        // Counts before reporting, so the first line reports 1 as in the xlsx writer. row serves
        // the progress report alone.
        if (progress)
            progress(++row);
        cells.clear();
        if (ln.kind == GroupModel::RowKind::Group) {
            // A group line is a single field and has no separators for the other columns.
            cells << csvField(ln.groupText);
        } else {
            for (const QVariant &v : ln.cells)
                cells << csvField(v.toString());
        }
        out << cells.join(u',') << "\r\n";
    });
    if (s.totals) {
        cells.clear();
        for (const QString &t : s.totalTexts)
            cells << csvField(t);
        out << cells.join(u',') << "\r\n";
    }
    // The stream has its own buffer; without the flush, commit() could finish the file before the
    // last lines reach it.
    out.flush();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Makes one page with a single table and its styles inside, so the file needs no others. Title,
// captions and cell texts are escaped, so a value such as a<b shows as typed and does not disturb
// the markup. Saving works as in writeCsv().
bool writeHtml(const Sheet &s, const QString &fileName, const QString &title, const std::function<void(int)> &progress,
               QString *error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" << title.toHtmlEscaped()
        << "</title>\n<style>table{border-collapse:collapse;font-size:10pt}td,th{border:1px solid #000;padding:2px 6px}"
           "th{background:#e6e6e6}.g{font-weight:bold;background:#ecf0f7}.f{font-weight:bold;background:#f4f4f4}"
           "</style></head><body>\n<table>\n<thead><tr>";
    for (const SheetColumn &c : s.columns)
        out << "<th>" << c.caption.toHtmlEscaped() << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    int row = 0;
    forEachLine(s, [&](const SheetLine &ln) {
        if (progress)
            progress(++row);
        if (ln.kind == GroupModel::RowKind::Group) {
            // One cell spans the whole width, so the early return skips the per-column cells.
            out << "<tr class=\"g\"><td colspan=\"" << s.columns.size() << "\">" << ln.groupText.toHtmlEscaped()
                << "</td></tr>\n";
            return;
        }
        out << (ln.kind == GroupModel::RowKind::Footer ? "<tr class=\"f\">" : "<tr>");
        // Cells stand in the same order as s.columns, which supplies the alignment for data and
        // footer lines alike.
        for (int i = 0; i < s.columns.size(); ++i)
            out << "<td style=\"text-align:" << alignName(s.columns.at(i).align) << "\">"
                << ln.cells.at(i).toString().toHtmlEscaped() << "</td>";
        out << "</tr>\n";
    });
    if (s.totals) {
        out << "<tr class=\"f\">";
        for (int i = 0; i < s.columns.size(); ++i)
            out << "<td style=\"text-align:" << alignName(s.columns.at(i).align) << "\">"
                << s.totalTexts.at(i).toHtmlEscaped() << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</body></html>\n";
    out.flush();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

QString filter() { return kXlsx + QStringLiteral(";;") + kCsv + QStringLiteral(";;") + kHtml; }

// The chosen filter decides before the extension: "list.csv" saved under the xlsx filter is Xlsx.
// The extension counts only if the filter is none of the three, and an unknown extension also ends
// as Xlsx.
Format formatFor(const QString &selectedFilter, const QString &fileName)
{
    if (selectedFilter == kCsv)
        return Format::Csv;
    if (selectedFilter == kHtml)
        return Format::Html;
    if (selectedFilter == kXlsx)
        return Format::Xlsx;
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"csv" || ext == u"txt")
        return Format::Csv;
    if (ext == u"html" || ext == u"htm")
        return Format::Html;
    return Format::Xlsx;
}

// Appends rather than replaces, so "list.csv" as Xlsx becomes "list.csv.xlsx". Letter case is
// ignored, and txt is accepted for CSV and htm for HTML.
QString withExtension(const QString &fileName, Format format)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    switch (format) {
    case Format::Xlsx: return ext == u"xlsx" ? fileName : fileName + QStringLiteral(".xlsx");
    case Format::Csv: return ext == u"csv" || ext == u"txt" ? fileName : fileName + QStringLiteral(".csv");
    case Format::Html: return ext == u"html" || ext == u"htm" ? fileName : fileName + QStringLiteral(".html");
    }
    return fileName;
}

namespace {

bool writeSheet(const Sheet &s, const QString &fileName, Format format, const QString &title,
                const std::function<void(int)> &progress, QString *error)
{
    switch (format) {
    case Format::Xlsx: return writeXlsx(s, fileName, title, progress, error);
    case Format::Csv: return writeCsv(s, fileName, progress, error);
    case Format::Html: return writeHtml(s, fileName, title, progress, error);
    }
    return false;
}

} // namespace

// Passes an empty progress function, which the writers test for before calling. It blocks until
// the file is done; error may be null.
bool write(const GridView &grid, const QString &fileName, Format format, const QString &title, QString *error)
{
    return writeSheet(sheetOf(grid, format), fileName, format, title, {}, error);
}

// Must be called on the thread that owns the grid, because reading the grid stays there. Returns
// true only if the file was written; an empty grid, a cancelled dialog and a failed write each
// show a message first.
bool run(AppContext &ctx, const GridView &grid, const QString &title, QWidget *near)
{
    if (!grid.recordSet() || grid.recordSet()->isEmpty()) {
        ctx.prompter.ShowMessage(kNothingToExport);
        return false;
    }
    QString chosenFilter;
    QString file = ctx.prompter.SaveFileName(QStringLiteral("导出为"), filter(), ctx.folder.path(), &chosenFilter);
    if (file.isEmpty()) {
        ctx.prompter.ShowMessage(kNoFileName);
        return false;
    }
    // The format is settled before the extension is added, since the extension depends on it.
    const Format format = formatFor(chosenFilter, file);
    file = withExtension(file, format);
    // The file is written on a worker while the window paints; the worker asks
    // this thread for each batch of lines (the grid's values are read here only).
    Sheet sheet = sheetOf(grid, format);
    // At least 1, because the percentage below divides by it.
    const int lines = qMax(1, int(sheet.lineCount));
    QObject home; // lives on this thread
    // Takes the place of the direct fetch: the call is queued to the thread of home and the worker
    // waits for its end, so capturing from, n and out by reference is sound. This thread must go
    // on handling events meanwhile, and calling it from this thread itself would deadlock.
    sheet.fetch = [&home, copy = sheet.fetch](size_t from, size_t n, std::vector<SheetLine> &out) {
        QMetaObject::invokeMethod(&home, [&] { copy(from, n, out); }, Qt::BlockingQueuedConnection);
    };
    QString error;
    bool ok = false;
    // The worker uses sheet, file, ok and error by reference, so they must stay alive until the
    // work is over; ok and error are read after run() returns.
    BackgroundWork::run(near, QStringLiteral("exportProgress"), QStringLiteral("正在导出数据..."), false,
                        [&](BackgroundWork::Progress &progress) {
                            // Starts at a value no percentage has, so that 0 is reported too.
                            int shown = -1;
                            ok = writeSheet(sheet, file, format, title, [&](int line) {
                                const int percent = int(100LL * line / lines);
                                if (percent != shown)
                                    progress.report(shown = percent);
                            }, &error);
                        });
    ctx.prompter.ShowMessage(ok ? kExported : kExportError + error);
    return ok;
}

} // namespace GridExporter
