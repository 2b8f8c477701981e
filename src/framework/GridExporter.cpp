#include "framework/GridExporter.h"

#include "framework/GridView.h"
#include "framework/WaitNotice.h"
#include "common/AppContext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTextStream>
#include <QHash>
#include <xlsxwriter.h>

namespace GridExporter {

namespace {

const QString kXlsx = QStringLiteral("Excel文件(*.xlsx)");
const QString kCsv = QStringLiteral("CSV文本文件(*.csv)");
const QString kHtml = QStringLiteral("网页文件(*.html)");

// What every format writes: the header, then one entry per line of the grid.
struct Sheet {
    const GridView &grid;
    QList<int> columns;
    std::vector<GroupModel::Line> lines;
    bool totals;
};

Sheet sheetOf(const GridView &grid)
{
    return Sheet{grid, grid.visibleColumns(), grid.groupModel()->lines(), grid.groupModel()->hasTotals()};
}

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

QString sheetName(const QString &title)
{
    QString n = title;
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        n.remove(bad);
    n = n.left(31).trimmed();
    return n.isEmpty() ? QStringLiteral("Sheet1") : n;
}

bool writeXlsx(const Sheet &s, const QString &fileName, const QString &title, QString *error)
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

    const RecordSetModel *tm = s.grid.tableModel();
    const GroupModel *gm = s.grid.groupModel();
    // One cell format per column, for its numbers or dates; bold twins for footers.
    // Equal formats are made once: the library looks a duplicate up again on every cell.
    QHash<QString, lxw_format *> formats;
    std::vector<QByteArray> keep; // format strings must outlive the workbook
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
    std::vector<lxw_format *> cellFormat, footFormat;
    for (int i = 0; i < s.columns.size(); ++i) {
        const int c = s.columns.at(i);
        const GridColumn &gc = tm->column(c);
        const ColumnType t = tm->typeOf(c);
        QString numFormat;
        if (t == ColumnType::DateTime)
            numFormat = excelDateFormat(gc.format, false);
        else if (t == ColumnType::Double || t == ColumnType::Integer || t == ColumnType::AutoId)
            numFormat = excelNumberFormat(gc.format);
        const Qt::Alignment a = tm->alignmentOf(c);
        const uint8_t xa = (a & Qt::AlignRight) ? LXW_ALIGN_RIGHT : (a & Qt::AlignHCenter) ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT;
        cellFormat.push_back(format(numFormat, xa, false));
        footFormat.push_back(format(t == ColumnType::DateTime ? QString() : numFormat, xa, true));
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qBound(6.0, s.grid.columnWidth(c) / 7.0, 60.0), nullptr);
    }
    lxw_format *dateTimeF = workbook_add_format(wb);
    format_set_num_format(dateTimeF, "yyyy-mm-dd hh:mm:ss");

    // One buffer for every cell's UTF-8 text, instead of an allocation per cell.
    QByteArray utf8;
    QStringEncoder encoder(QStringConverter::Utf8);
    auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *f) {
        if (text.isEmpty())
            return;
        if (utf8.size() < text.size() * 3 + 1)
            utf8.resize(text.size() * 3 + 1);
        char *end = encoder.appendToBuffer(utf8.data(), text);
        *end = '\0';
        worksheet_write_string(ws, row, col, utf8.constData(), f);
    };

    lxw_row_t row = 0;
    for (int i = 0; i < s.columns.size(); ++i)
        writeText(row, lxw_col_t(i), tm->captionOf(s.columns.at(i)), head);
    worksheet_freeze_panes(ws, 1, 0);
    ++row;

    for (const GroupModel::Line &ln : s.lines) {
        if (ln.kind == GroupModel::RowKind::Group) {
            writeText(row, 0, QString(ln.level * 2, u' ') + gm->lineGroupText(ln), boldF);
        } else if (ln.kind == GroupModel::RowKind::Footer) {
            for (int i = 0; i < s.columns.size(); ++i)
                writeText(row, lxw_col_t(i), gm->lineFooterText(ln, s.columns.at(i)), footFormat[size_t(i)]);
        } else {
            for (int i = 0; i < s.columns.size(); ++i) {
                const int c = s.columns.at(i);
                const QVariant v = tm->rawValue(ln.record, c);
                if (v.isNull())
                    continue;
                const lxw_col_t col = lxw_col_t(i);
                switch (tm->typeOf(c)) {
                case ColumnType::AutoId:
                case ColumnType::Integer:
                case ColumnType::Double:
                    worksheet_write_number(ws, row, col, v.toDouble(), cellFormat[size_t(i)]);
                    break;
                case ColumnType::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    lxw_datetime x{dt.date().year(), uint8_t(dt.date().month()), uint8_t(dt.date().day()),
                                   uint8_t(dt.time().hour()), uint8_t(dt.time().minute()),
                                   dt.time().second() + dt.time().msec() / 1000.0};
                    const bool withTime = tm->column(c).format.isEmpty() && dt.time() != QTime(0, 0);
                    worksheet_write_datetime(ws, row, col, &x, withTime ? dateTimeF : cellFormat[size_t(i)]);
                    break;
                }
                default: writeText(row, col, tm->displayText(ln.record, c), cellFormat[size_t(i)]); break;
                }
            }
        }
        ++row;
    }
    if (s.totals) {
        for (int i = 0; i < s.columns.size(); ++i)
            writeText(row, lxw_col_t(i), gm->totalText(s.columns.at(i)), footFormat[size_t(i)]);
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

// CSV and HTML take the texts as shown.
QString lineText(const Sheet &s, const GroupModel::Line &ln, int c)
{
    const GroupModel *gm = s.grid.groupModel();
    if (ln.kind == GroupModel::RowKind::Footer)
        return gm->lineFooterText(ln, c);
    return s.grid.tableModel()->displayText(ln.record, c);
}

bool writeCsv(const Sheet &s, const QString &fileName, QString *error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true); // Excel then reads the Chinese texts right
    const RecordSetModel *tm = s.grid.tableModel();
    const GroupModel *gm = s.grid.groupModel();
    QStringList cells;
    for (int c : s.columns)
        cells << csvField(tm->captionOf(c));
    out << cells.join(u',') << "\r\n";
    for (const GroupModel::Line &ln : s.lines) {
        cells.clear();
        if (ln.kind == GroupModel::RowKind::Group) {
            cells << csvField(gm->lineGroupText(ln));
        } else {
            for (int c : s.columns)
                cells << csvField(lineText(s, ln, c));
        }
        out << cells.join(u',') << "\r\n";
    }
    if (s.totals) {
        cells.clear();
        for (int c : s.columns)
            cells << csvField(gm->totalText(c));
        out << cells.join(u',') << "\r\n";
    }
    out.flush();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool writeHtml(const Sheet &s, const QString &fileName, const QString &title, QString *error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    const RecordSetModel *tm = s.grid.tableModel();
    const GroupModel *gm = s.grid.groupModel();
    auto align = [&](int c) {
        const Qt::Alignment a = tm->alignmentOf(c);
        return (a & Qt::AlignRight) ? QStringLiteral("right") : (a & Qt::AlignHCenter) ? QStringLiteral("center")
                                                                                        : QStringLiteral("left");
    };
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" << title.toHtmlEscaped()
        << "</title>\n<style>table{border-collapse:collapse;font-size:10pt}td,th{border:1px solid #000;padding:2px 6px}"
           "th{background:#e6e6e6}.g{font-weight:bold;background:#ecf0f7}.f{font-weight:bold;background:#f4f4f4}"
           "</style></head><body>\n<table>\n<thead><tr>";
    for (int c : s.columns)
        out << "<th>" << tm->captionOf(c).toHtmlEscaped() << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const GroupModel::Line &ln : s.lines) {
        if (ln.kind == GroupModel::RowKind::Group) {
            out << "<tr class=\"g\"><td colspan=\"" << s.columns.size() << "\">" << gm->lineGroupText(ln).toHtmlEscaped()
                << "</td></tr>\n";
            continue;
        }
        out << (ln.kind == GroupModel::RowKind::Footer ? "<tr class=\"f\">" : "<tr>");
        for (int c : s.columns)
            out << "<td style=\"text-align:" << align(c) << "\">" << lineText(s, ln, c).toHtmlEscaped() << "</td>";
        out << "</tr>\n";
    }
    if (s.totals) {
        out << "<tr class=\"f\">";
        for (int c : s.columns)
            out << "<td style=\"text-align:" << align(c) << "\">" << gm->totalText(c).toHtmlEscaped() << "</td>";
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

bool write(const GridView &grid, const QString &fileName, Format format, const QString &title, QString *error)
{
    const Sheet s = sheetOf(grid);
    switch (format) {
    case Format::Xlsx: return writeXlsx(s, fileName, title, error);
    case Format::Csv: return writeCsv(s, fileName, error);
    case Format::Html: return writeHtml(s, fileName, title, error);
    }
    return false;
}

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
    const Format format = formatFor(chosenFilter, file);
    file = withExtension(file, format);
    QString error;
    bool ok = false;
    {
        WaitNotice wait(near);
        ok = write(grid, file, format, title, &error);
    }
    ctx.prompter.ShowMessage(ok ? kExported : kExportError + error);
    return ok;
}

} // namespace GridExporter
