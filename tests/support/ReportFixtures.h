/*
 * Makes small in-memory datasets for one patient, one visit, one bill and the clinic, and reads a
 * written PDF back as text or as a count of pixels of a colour. Images come from picture, either
 * straight into the patient's photo or through noteWithSymbol into an HTML note. A test can thus
 * put red or blue into a report and look for that colour with colouredPixels. The patient, the
 * visit and the bill agree on the patient's name and on 5 March 2024, so they can be combined in
 * one report.
 */
#pragma once

#include "framework/ReportDataset.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QFont>
#include <QHash>
#include <QPdfDocument>
#include <QString>
#include <QStringList>

// Small documents for the report tests: a patient, a visit, a bill with lines,
// the clinic, and a way to read a written PDF back.
namespace ReportFixtures {

inline const QString kClinic = QStringLiteral("康乐口腔");

inline QByteArray picture(const QColor &colour, QSize size, const char *format)
{
    // RGB32 has no alpha channel, so the picture is opaque. A new QImage holds undefined pixels
    // until fill sets them.
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The buffer writes into bytes, which holds the whole encoded file once save returns.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A note as the rich-text box saves it: a whole HTML document with a
// tooth-position symbol embedded as a picture.
inline QString noteWithSymbol(const QString &text, const QColor &symbolColour)
{
    const QByteArray png = picture(symbolColour, QSize(28, 28), "PNG");
    // The two-argument arg fills both places in one pass, so a "%2" typed in the note stays text.
    // Escaping does the same for "<" and "&", which would otherwise be read as markup.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><meta name=\"qrichtext\" "
                          "content=\"1\" /><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head>"
                          "<body style=\" font-family:'Noto Sans CJK SC'; font-size:10pt;\"><p>%1 "
                          "<img src=\"data:image/png;base64,%2\" /></p></body></html>")
        .arg(text.toHtmlEscaped(), QString::fromLatin1(png.toBase64()));
}

inline ReportDataset company()
{
    return ReportDataset({{{QStringLiteral("COMPANY_NAME"), kClinic},
                           {QStringLiteral("COMPANY_PHONE"), QStringLiteral("010-62345678")},
                           {QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("北京市海淀区中关村大街1号")}}});
}

inline ReportDataset patient()
{
    // The value types differ on purpose of coverage: the birthday is a QDateTime, the first visit
    // ISO text, the photo raw JPG bytes, and the two oral notes UTF-8 bytes, one of them HTML and
    // the other plain text with a line break.
    QVariantMap p{
        {QStringLiteral("hz_blh"), QStringLiteral("202435_17")},
        {QStringLiteral("hz_Name"), QStringLiteral("张三丰")},
        {QStringLiteral("hz_sex"), QStringLiteral("男")},
        {QStringLiteral("hz_age"), QStringLiteral("45岁")},
        {QStringLiteral("hz_country"), QStringLiteral("中国")},
        {QStringLiteral("hz_Nation"), QStringLiteral("汉族")},
        {QStringLiteral("hz_birthday"), QDateTime(QDate(1979, 8, 12), QTime(0, 0))},
        {QStringLiteral("hz_Culture"), QStringLiteral("本科")},
        {QStringLiteral("hz_Professional"), QStringLiteral("教师")},
        {QStringLiteral("hz_type"), QStringLiteral("普通")},
        {QStringLiteral("hz_Tel"), QStringLiteral("010-88886666")},
        {QStringLiteral("hz_Moblie"), QStringLiteral("13912345678")},
        {QStringLiteral("hz_Email"), QStringLiteral("zhang@example.cn")},
        {QStringLiteral("hz_Address"), QStringLiteral("北京市朝阳区建国路88号")},
        {QStringLiteral("hz_Source"), QStringLiteral("朋友介绍")},
        {QStringLiteral("hz_ZipCode"), QStringLiteral("100022")},
        {QStringLiteral("hz_ID"), QStringLiteral("110105197908120011")},
        {QStringLiteral("hz_Member_Number"), QStringLiteral("VIP0088")},
        {QStringLiteral("hz_Member"), QStringLiteral("金卡")},
        // SQLite gives date/time columns back as ISO text.
        {QStringLiteral("hz_firstDate"), QStringLiteral("2024-03-05T00:00:00")},
        {QStringLiteral("hz_Memo"), QStringLiteral("青霉素过敏")},
        {QStringLiteral("医生"), QStringLiteral("李明")},
        {QStringLiteral("hz_Photo"), picture(Qt::red, QSize(90, 120), "JPG")},
        {QStringLiteral("hz_Oral_Inspection"), noteWithSymbol(QStringLiteral("左上6龋齿"), Qt::blue).toUtf8()},
        {QStringLiteral("hz_Oral_Treatment"), QStringLiteral("根管治疗\n第二次复诊").toUtf8()},
    };
    return ReportDataset({p});
}

inline ReportDataset visit()
{
    // The longer notes are UTF-8 byte arrays and the short ones strings. Of the byte arrays,
    // jieCha is a whole HTML document and the rest are plain text, so a report meets both forms in
    // one record.
    return ReportDataset({{
        {QStringLiteral("ID"), 7},
        {QStringLiteral("hz_id"), 1},
        {QStringLiteral("患者姓名"), QStringLiteral("张三丰")},
        {QStringLiteral("CS"), 4},
        {QStringLiteral("fz_date"), QDateTime(QDate(2024, 3, 5), QTime(9, 40))},
        {QStringLiteral("zhushu"), QStringLiteral("右下牙痛三天")},
        {QStringLiteral("xianbingshi"), QStringLiteral("冷热刺激痛")},
        {QStringLiteral("jiwangshi"), QStringLiteral("无特殊")},
        {QStringLiteral("jieCha"), noteWithSymbol(QStringLiteral("右下6深龋"), Qt::blue).toUtf8()},
        {QStringLiteral("Xguange"), QStringLiteral("根尖无暗影").toUtf8()},
        {QStringLiteral("ZhenDuan"), QStringLiteral("慢性牙髓炎").toUtf8()},
        {QStringLiteral("ZhiLiao"), QStringLiteral("开髓引流").toUtf8()},
        {QStringLiteral("ZhiLiaoJihua"), QStringLiteral("根管治疗后全冠修复").toUtf8()},
        {QStringLiteral("Yizhu"), QStringLiteral("一周后复诊").toUtf8()},
    }});
}

// A bill of 200 paid with 150; itemised bills name the item field 明细项目.
inline ReportDataset billHeader()
{
    // The amount owed is stored, not worked out here: 200.0 less 150.0 gives the 50.0 in 欠款.
    // Change the three together.
    return ReportDataset({{
        {QStringLiteral("Charge_dh"), QStringLiteral("202435103015123")},
        {QStringLiteral("患者"), QStringLiteral("张三丰")},
        {QStringLiteral("经手人"), QStringLiteral("李明")},
        {QStringLiteral("CREATEDATE"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {QStringLiteral("Charge_Yskx"), 200.0},
        {QStringLiteral("Charge_YH"), 200.0},
        {QStringLiteral("Charge_Sskx"), 150.0},
        {QStringLiteral("欠款"), 50.0},
        {QStringLiteral("Charge_Fkfs"), QStringLiteral("银行卡")},
    }});
}

// Builds numbered lines under an item field whose name the caller picks. A count of 0 gives a
// dataset with its three fields and no rows.
inline ReportDataset billLines(int count, const QString &itemField, bool withCount)
{
    ReportDataset ds;
    // The fields are declared before the rows, so Charge_Count is a known field even when
    // withCount is false and no row carries a value for it.
    ds.addField(itemField);
    ds.addField(QStringLiteral("Charge_Price"));
    ds.addField(QStringLiteral("Charge_Count"));
    for (int i = 1; i <= count; ++i) {
        QVariantMap row{{itemField, QStringLiteral("治疗项目%1").arg(i)},
                        {QStringLiteral("Charge_Price"), 10.0 * i + 0.5}};
        // The quantities run 2, 3, 1 and then repeat, so none is zero.
        if (withCount)
            row.insert(QStringLiteral("Charge_Count"), i % 3 + 1);
        ds.addRow(row);
    }
    return ds;
}

// Text read back from a PDF, line ends as the window shows them.
inline QString pageText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// One entry in perPage stands for one page. all() puts a single line feed between pages, so a page
// break looks like a line end there; use perPage when the page matters.
struct PdfText {
    int pages = 0;
    QStringList perPage;
    QString all() const { return perPage.join(QLatin1Char('\n')); }
};

inline PdfText readPdf(const QString &file)
{
    PdfText out;
    QPdfDocument doc;
    // A file that cannot be loaded comes back as 0 pages and no text, so check pages before
    // drawing conclusions from missing text.
    if (doc.load(file) != QPdfDocument::Error::None)
        return out;
    out.pages = doc.pageCount();
    // Page numbers start at 0, both for the document and for perPage.
    for (int i = 0; i < out.pages; ++i)
        out.perPage << pageText(doc.getAllText(i).text());
    return out;
}

// Number of pixels of roughly the given colour on a page rendered at 100 dpi.
inline int colouredPixels(const QString &file, int page, const QColor &colour)
{
    QPdfDocument doc;
    // The -1 keeps an unreadable file apart from a page where no pixel matched, which gives 0.
    if (doc.load(file) != QPdfDocument::Error::None)
        return -1;
    // Page sizes are in points, 72 to the inch. An A4 page of 595 x 842 points becomes 826 x 1169
    // pixels.
    const QSizeF pt = doc.pagePointSize(page);
    const QImage img = doc.render(page, (pt * 100.0 / 72.0).toSize());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Each channel may be off by up to 49, which leaves room for smoothed edges and JPG
            // loss. For pure blue, (40, 40, 220) counts but (60, 0, 255) does not.
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 50 && qAbs(c.green() - colour.green()) < 50 &&
                qAbs(c.blue() - colour.blue()) < 50)
                ++n;
        }
    return n;
}

} // namespace ReportFixtures
