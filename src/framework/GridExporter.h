#pragma once

#include <QString>

class GridView;
class QWidget;
struct AppContext;

// Writes a grid as the user sees it (visible columns in their order, every row
// with groups expanded, group footers and the totals footer) to a file: an
// Excel workbook through libxlsxwriter, with numbers and dates as real numbers
// and dates, or CSV or HTML when the user chose those.
namespace GridExporter {

enum class Format { Xlsx, Csv, Html };

// The save dialog's filter; each entry names what is written.
QString filter();
// The format for the filter entry the user chose, else for the file's extension.
Format formatFor(const QString &selectedFilter, const QString &fileName);
// The file name with the format's extension when it has none of its own.
QString withExtension(const QString &fileName, Format format);

// title names the worksheet and the HTML page. false with a message when the
// file could not be written.
bool write(const GridView &grid, const QString &fileName, Format format, const QString &title, QString *error);

inline const QString kNothingToExport = QStringLiteral("   没有数据需要导出!    ");
inline const QString kNoFileName = QStringLiteral("    您没有指定文件名,不能继续!    ");
inline const QString kExported = QStringLiteral(" 数据已经成功被导出!   ");
inline const QString kExportError = QStringLiteral(" 出现错误,错误信息为:");

// The export command of the windows: refuses an empty list, asks for the file
// ("导出为"), writes it under the wait notice and tells how it went.
bool run(AppContext &ctx, const GridView &grid, const QString &title, QWidget *near);

} // namespace GridExporter
