/*
 * Follows a clinic note from its stored form (RTF, HTML, plain text or a database column) into a
 * QTextDocument, into plain text, back into a stored string and into a printed report. Tests with
 * a _data partner take their rows from QTest and push them through RichNote::load() or
 * fromColumn(). The tests on formatting and pictures flatten the loaded document with runsOf() and
 * pick out single runs with runWith(). No state is kept between tests.
 */
#include "support/TestMain.h"

#include "framework/ReportTemplate.h"
#include "framework/RichNote.h"
#include "framework/RtfReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// Neighbouring characters that share one format, as QTextFragment groups them; text with mixed
// formatting becomes several runs.
struct Run {
    QString text;
    QTextCharFormat format;
};

// The note's text runs and pictures, in order.
QList<Run> runsOf(const QTextDocument &doc, QList<QImage> *pictures = nullptr, QList<QSizeF> *shownAt = nullptr)
{
    QList<Run> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A picture sits in the text as a U+FFFC character whose format is an image format. It
            // goes to the picture lists, so the returned runs hold text alone.
            if (f.charFormat().isImageFormat()) {
                const QTextImageFormat img = f.charFormat().toImageFormat();
                // The format carries just a name; the pixels are a document resource under that
                // name. A resource that holds no image appends a null QImage, which keeps pictures
                // and shownAt in step.
                if (pictures)
                    pictures->append(doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>());
                if (shownAt)
                    shownAt->append(QSizeF(img.width(), img.height()));
            } else {
                out.append({f.text(), f.charFormat()});
            }
        }
    return out;
}

// Gives the first run that holds the whole text, or null; text split over two formats is not
// found. The pointer leads into runs, so that list must outlive it.
const Run *runWith(const QList<Run> &runs, const QString &text)
{
    for (const Run &r : runs)
        if (r.text.contains(text))
            return &r;
    return nullptr;
}

// A file that cannot be opened gives an empty array, the same as an empty file;
// readsARichEditNote() checks for this before going on.
QByteArray fixture()
{
    QFile f(qEnvironmentVariable("CLINIC_SOURCE_DIR") + QStringLiteral("/tests/framework/fixtures/rich-edit-note.rtf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Rich-text notes: what older installations stored (RTF of the Windows
// rich-edit control) and how notes are kept now (HTML with their pictures).
class RichNoteTest : public QObject {
    Q_OBJECT

private slots:
    // A note as the rich-edit control wrote it: bold and coloured Chinese text
    // in GBK bytes, a pasted picture (a metafile holding a bitmap), a PNG
    // picture, and a picture Qt cannot read, which is left out.
    void readsARichEditNote()
    {
        const QByteArray rtf = fixture();
        QVERIFY(!rtf.isEmpty());
        // Stored byte for byte, or read back from a column as text.
        for (const QString &stored : {QString::fromLatin1(rtf), QString::fromUtf8(rtf)}) {
            // fromLatin1() makes one character of each byte, with the same value, so code-page
            // bytes are still there to be decoded.
            QCOMPARE(RichNote::formOf(stored), RichNote::Form::Rtf);
            QTextDocument doc;
            RichNote::load(doc, stored);
            QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter),
                     QStringLiteral("牙周检查: 红肿\n\n下次复诊 再诊\n"));
            QList<QImage> pictures;
            QList<QSizeF> shown;
            const QList<Run> runs = runsOf(doc, &pictures, &shown);
            QCOMPARE(runWith(runs, QStringLiteral("牙周"))->format.fontWeight(), int(QFont::Bold));
            // An unset weight also reads as QFont::Normal, so this holds whether the reader sets
            // the weight or leaves it out.
            QCOMPARE(runWith(runs, QStringLiteral("检查"))->format.fontWeight(), int(QFont::Normal));
            const Run *red = runWith(runs, QStringLiteral("红肿"));
            QVERIFY(red->format.fontItalic());
            QCOMPARE(red->format.foreground().color(), QColor(255, 0, 0));
            QCOMPARE(red->format.fontPointSize(), 9.0);
            QVERIFY(runWith(runs, QStringLiteral("下次复诊"))->format.fontUnderline());
            QCOMPARE(runWith(runs, QStringLiteral("再诊"))->format.fontPointSize(), 14.0);

            QCOMPARE(pictures.size(), 2);
            QCOMPARE(pictures.at(0).size(), QSize(4, 3));
            QCOMPARE(pictures.at(0).pixelColor(1, 1), QColor(255, 0, 0));
            // A twip is 1/1440 inch; at 96 pixels to the inch, 15 twips make one pixel: 855 / 15 =
            // 57 and 405 / 15 = 27. The bitmap itself is 4 × 3, so the shown size must be kept
            // apart from the pixel size.
            QCOMPARE(shown.at(0), QSizeF(57, 27)); // 855 × 405 twips
            QCOMPARE(pictures.at(1).size(), QSize(20, 10));
            QCOMPARE(pictures.at(1).pixelColor(0, 0), QColor(0, 0, 255));
            QCOMPARE(shown.at(1), QSizeF(20, 10));
            // Nothing of the picture data reaches the text.
            QVERIFY(!doc.toPlainText().contains(QStringLiteral("ffd8")));
        }
    }

    void readsTextForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // The four bytes d1 c0 d6 dc, which the first row spells as escapes; GB18030 includes GBK.
        const QByteArray gbk = QStringEncoder("GB18030").encode(QStringLiteral("牙周"));
        QTest::newRow("GBK escapes") << QStringLiteral("{\\rtf1\\ansi\\ansicpg936 \\'d1\\'c0\\'d6\\'dc\\par}") << "牙周";
        QTest::newRow("GBK bytes as they were") << QString::fromLatin1("{\\rtf1\\ansi " + gbk + "\\par}") << "牙周";
        QTest::newRow("text already decoded") << QStringLiteral("{\\rtf1\\ansi 牙周\\par}") << "牙周";
        QTest::newRow("unicode with fallback") << QStringLiteral("{\\rtf1\\ansi\\uc1\\u29273?\\u21608?\\par}") << "牙周";
        QTest::newRow("western code page") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9\\par}") << "café";
        QTest::newRow("escaped characters") << QStringLiteral("{\\rtf1 a\\{b\\}\\\\c\\tab d\\par}") << "a{b}\\c\td";
        // \* marks a group that a reader may skip when it does not know the word that follows, so
        // the x must go too.
        QTest::newRow("unknown optional group") << QStringLiteral("{\\rtf1 a{\\*\\unknown x}b\\par}") << "ab";
        QTest::newRow("unreadable picture") << QStringLiteral("{\\rtf1 x{\\pict\\jpegblip 0102}y\\par}") << "xy";
        QTest::newRow("pasted object shows its picture only")
            << QStringLiteral("{\\rtf1 x{\\object\\objemb{\\*\\objclass PBrush}{\\*\\objdata 0105}{\\result z}}y\\par}") << "xzy";
        // trimmed() does not strip a NUL, so this row passes only if the NUL is left out of the
        // text.
        QTest::newRow("NUL after the document") << QStringLiteral("{\\rtf1 a\\par}") + QChar(0) << "a";
        // Angle brackets alone must not make a text count as HTML, or the second line could be
        // lost as a tag.
        QTest::newRow("plain text") << QStringLiteral("第一行\n<第二行>") << "第一行\n<第二行>";
        QTest::newRow("empty") << QStringLiteral("  ") << "";
    }
    void readsTextForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QTextDocument doc;
        RichNote::load(doc, stored);
        QCOMPARE(doc.toPlainText().trimmed(), text);
        QCOMPARE(RichNote::toPlainText(stored).trimmed(), text);
    }

    // Note columns are binary: what an older installation or this program put there.
    void readsNoteColumns_data()
    {
        QTest::addColumn<QVariant>("column");
        QTest::addColumn<QString>("text");
        const QByteArray gbk = QStringEncoder("GB18030").encode(QStringLiteral("牙周"));
        QTest::newRow("RTF bytes with the control's NUL") << QVariant(QByteArray("{\\rtf1\\ansi ") + gbk + QByteArray("\\par}\r\n") + QByteArray(1, '\0')) << "牙周";
        QTest::newRow("UTF-8 text") << QVariant(QStringLiteral("第一行").toUtf8()) << "第一行";
        // The type is the same as in the row above, so the bytes must tell them apart: d1 would
        // open a two-byte UTF-8 sequence, but c0 cannot continue one.
        QTest::newRow("text in the Chinese code page") << QVariant(gbk) << "牙周";
        QTest::newRow("text value") << QVariant(QStringLiteral("牙周")) << "牙周";
        QTest::newRow("null") << QVariant() << "";
    }
    void readsNoteColumns()
    {
        QFETCH(QVariant, column);
        QFETCH(QString, text);
        QCOMPARE(RichNote::toPlainText(RichNote::fromColumn(column)).trimmed(), text);
    }

    // A note written now keeps its formatting and pasted symbol through the
    // store, and stores the same again.
    void roundTripsFormattingAndPictures()
    {
        QImage symbol(57, 27, QImage::Format_RGB32);
        symbol.fill(Qt::white);
        // One black pixel near the top makes a blank or upside-down picture differ from the
        // original.
        symbol.setPixelColor(28, 5, Qt::black);
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("右上"), bold);
        // The empty format is passed on purpose: without it the text would take on the bold of the
        // text before the cursor.
        c.insertText(QStringLiteral("龋坏 "), QTextCharFormat());
        RichNote::insertPicture(c, symbol);
        c.insertText(QStringLiteral(" 充填"));
        const QString stored = RichNote::store(doc);
        QCOMPARE(RichNote::formOf(stored), RichNote::Form::Html);
        QVERIFY(stored.contains(QStringLiteral("data:image/png;base64,")));

        QTextDocument back;
        RichNote::load(back, stored);
        QList<QImage> pictures;
        QList<QSizeF> shown;
        const QList<Run> runs = runsOf(back, &pictures, &shown);
        // The spaces before and after the picture meet once U+FFFC is removed. HTML normally folds
        // spaces, so the stored form has to protect both.
        QCOMPARE(back.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("右上龋坏  充填"));
        QCOMPARE(runWith(runs, QStringLiteral("右上"))->format.fontWeight(), int(QFont::Bold));
        QCOMPARE(runWith(runs, QStringLiteral("龋坏"))->format.fontWeight(), int(QFont::Normal));
        QCOMPARE(pictures.size(), 1);
        // QImage equality includes the pixel format, and PNG decoding may choose another one than
        // RGB32.
        QCOMPARE(pictures.at(0).convertToFormat(QImage::Format_RGB32), symbol);
        QCOMPARE(shown.at(0), QSizeF(57, 27));
        // Loading and storing again must change nothing, or a note would differ after merely being
        // opened.
        QCOMPARE(RichNote::store(back), stored);

        // A symbol drawn for a high-density screen keeps its size in the note.
        QImage sharp(114, 54, QImage::Format_RGB32);
        sharp.fill(Qt::white);
        // At two pixels per unit, 114 × 54 pixels count as 57 × 27 in the note, while all the
        // pixels are kept.
        sharp.setDevicePixelRatio(2);
        QTextDocument hi;
        QTextCursor hc(&hi);
        RichNote::insertPicture(hc, sharp);
        QTextDocument hiBack;
        RichNote::load(hiBack, RichNote::store(hi));
        // runsOf() appends, so the results of the first document have to go first.
        shown.clear();
        pictures.clear();
        runsOf(hiBack, &pictures, &shown);
        QCOMPARE(shown.value(0), QSizeF(57, 27));
        QCOMPARE(pictures.value(0).size(), QSize(114, 54));

        // An empty document stores as an empty string, not as an HTML skeleton without text.
        QCOMPARE(RichNote::store(QTextDocument()), QString());
    }

    // The printed record shows a note from an older installation with its picture.
    void printsAnOlderNoteWithItsPicture()
    {
        ReportTemplate t(QStringLiteral("<p>检查:</p>{{Rich(note)}}"));
        t.setVariable(QStringLiteral("note"), QString::fromLatin1(fixture()));
        const QString html = t.fill();
        QVERIFY(html.contains(QStringLiteral("牙周")));
        QVERIFY(html.contains(QStringLiteral("<img src=\"data:image/png;base64,")));
        QVERIFY(!html.contains(QStringLiteral("rtf1")));
        QVERIFY(!html.contains(QStringLiteral("wmetafile")));
    }
};

CLINIC_TEST(RichNoteTest)
#include "RichNoteTest.moc"
