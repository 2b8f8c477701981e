/*
 * Turns the stored value of a note column into a QTextDocument and back. load() picks the reader
 * by formOf(), turns RTF into HTML first and moves embedded pictures out of the markup into
 * document resources. store() goes the other way: it writes the document as HTML and puts the
 * pictures back as data: URIs. toHtml() and toPlainText() send a note through a temporary document
 * on the same path. A raw column value has to pass fromColumn() first, which decides how its bytes
 * become characters.
 */
#include "framework/RichNote.h"

#include "framework/RtfReader.h"

#include <QBuffer>
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace RichNote {

namespace {

const QString kDataPrefix = QStringLiteral("data:");

// A resource can be held as an image, a pixmap or encoded bytes, depending on how it was added, so
// each form is tried. An unknown name gives a null image.
QImage imageOf(const QTextDocument &doc, const QString &name)
{
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (v.canConvert<QImage>()) {
        QImage img = v.value<QImage>();
        if (!img.isNull())
            return img;
    }
    if (v.canConvert<QPixmap>())
        return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    return {};
}

QString dataUri(const QImage &img)
{
    // A note is stored at every keystroke while it is edited: each picture is
    // encoded once, not at each store.
    static QMutex mutex;
    // The key changes when the pixels of an image change, so an altered picture is encoded anew.
    // Beyond 64 entries the least recently used are dropped and encoded again when next needed.
    static QCache<qint64, QString> done(64);
    const QMutexLocker lock(&mutex);
    if (const QString *uri = done.object(img.cacheKey()))
        return *uri;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    const QString uri = kDataPrefix + QStringLiteral("image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    done.insert(img.cacheKey(), new QString(uri));
    return uri;
}

// Replaces every data: picture by a resource name the document knows, so the
// editor does not have to decode the URI on each paint.
QString takeEmbeddedPictures(QTextDocument &doc, const QString &html)
{
    // Group 2 is the base64 payload. The backslash before the last quote keeps the raw string from
    // ending there; the pattern still matches a plain quote.
    static const QRegularExpression re(
        QStringLiteral(R"(src\s*=\s*"(data:image/[^;"]+;base64,([^"]*))\")"));
    QString out;
    qsizetype last = 0;
    int n = 0;
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QImage img = QImage::fromData(QByteArray::fromBase64(m.captured(2).toLatin1()));
        out += html.mid(last, m.capturedStart() - last);
        // A picture that cannot be decoded keeps its original attribute, so the stored data stays
        // in the note.
        if (img.isNull()) {
            out += m.captured(0);
        } else {
            const QString name = QStringLiteral("note-picture-%1").arg(++n);
            doc.addResource(QTextDocument::ImageResource, QUrl(name), img);
            out += QStringLiteral("src=\"%1\"").arg(name);
        }
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

} // namespace

QString fromColumn(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return value.toString();
    QByteArray bytes = value.toByteArray();
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    // Tested before any decoding: Latin-1 keeps one character per byte, which RtfReader needs for
    // binary pictures and code page text.
    if (bytes.trimmed().startsWith("{\\rtf"))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works lazily: the conversion to QString runs it, and only then does hasError()
    // mean anything.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Plain text an older installation wrote in the Chinese code page.
    QStringDecoder gbk("GB18030");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : text;
}

Form formOf(const QString &stored)
{
    const QString head = stored.left(64).trimmed();
    if (head.isEmpty())
        return Form::Empty;
    if (head.startsWith(QLatin1String("{\\rtf")))
        return Form::Rtf;
    // Both tests are needed: plain text such as "<3 mm" also starts with the bracket but holds no
    // tag.
    if (head.startsWith(QLatin1Char('<')) && Qt::mightBeRichText(stored.left(4096)))
        return Form::Html;
    return Form::Plain;
}

void load(QTextDocument &doc, const QString &stored)
{
    switch (formOf(stored)) {
    case Form::Empty:
        doc.clear();
        return;
    case Form::Plain:
        doc.setPlainText(stored);
        return;
    case Form::Rtf:
        // The resources are added while the argument is built, so they exist before setHtml()
        // makes the document refer to them by name.
        doc.setHtml(takeEmbeddedPictures(doc, RtfReader::toHtml(stored)));
        return;
    case Form::Html:
        doc.setHtml(takeEmbeddedPictures(doc, stored));
        return;
    }
}

QString store(const QTextDocument &doc)
{
    return store(doc, doc);
}

QString store(const QTextDocument &doc, const QTextDocument &pictures)
{
    if (doc.isEmpty())
        return {};
    QHash<QString, QString> uris;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            if (!cf.isImageFormat())
                continue;
            const QString name = cf.toImageFormat().name();
            // Pictures that are already inline need no work, and a name used twice is looked up
            // once.
            if (name.startsWith(kDataPrefix) || uris.contains(name))
                continue;
            const QImage img = imageOf(pictures, name);
            if (!img.isNull())
                uris.insert(name, dataUri(img));
        }
    }
    // toHtml() writes only the resource name as the source. The closing quote in the search text
    // keeps note-picture-1 from matching inside note-picture-12.
    QString html = doc.toHtml();
    for (auto it = uris.cbegin(); it != uris.cend(); ++it)
        html.replace(QStringLiteral("src=\"%1\"").arg(it.key().toHtmlEscaped()),
                     QStringLiteral("src=\"%1\"").arg(it.value()));
    return html;
}

void insertPicture(QTextCursor &cursor, const QImage &picture)
{
    QTextDocument *doc = cursor.document();
    if (!doc || picture.isNull())
        return;
    const QString name = QStringLiteral("note-inserted-%1").arg(picture.cacheKey());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextImageFormat f;
    f.setName(name);
    // A picture 200 pixels wide with a ratio of 2 is shown 100 wide.
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    f.setWidth(picture.width() / ratio);
    f.setHeight(picture.height() / ratio);
    // Read before the insertion, which changes the cursor's format. Right behind another picture
    // the format is that picture's, so the default one is taken instead.
    QTextCharFormat text = cursor.charFormat();
    if (text.isImageFormat())
        text = QTextCharFormat();
    cursor.insertImage(f);
    // What is typed next is text in the note's format, not another picture.
    cursor.setCharFormat(text);
}

QString toHtml(const QString &stored)
{
    QTextDocument doc;
    load(doc, stored);
    return store(doc);
}

QString toPlainText(const QString &stored)
{
    QTextDocument doc;
    load(doc, stored);
    return doc.toPlainText();
}

} // namespace RichNote
