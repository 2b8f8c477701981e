#include "framework/RichNote.h"

#include "framework/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace RichNote {

namespace {

const QString kDataPrefix = QStringLiteral("data:");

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
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return kDataPrefix + QStringLiteral("image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Replaces every data: picture by a resource name the document knows, so the
// editor does not have to decode the URI on each paint.
QString takeEmbeddedPictures(QTextDocument &doc, const QString &html)
{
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

Form formOf(const QString &stored)
{
    const QString head = stored.left(64).trimmed();
    if (head.isEmpty())
        return Form::Empty;
    if (head.startsWith(QLatin1String("{\\rtf")))
        return Form::Rtf;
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
        doc.setHtml(takeEmbeddedPictures(doc, RtfReader::toHtml(stored.toLatin1())));
        return;
    case Form::Html:
        doc.setHtml(takeEmbeddedPictures(doc, stored));
        return;
    }
}

QString store(const QTextDocument &doc)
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
            if (name.startsWith(kDataPrefix) || uris.contains(name))
                continue;
            const QImage img = imageOf(doc, name);
            if (!img.isNull())
                uris.insert(name, dataUri(img));
        }
    }
    QString html = doc.toHtml();
    for (auto it = uris.cbegin(); it != uris.cend(); ++it)
        html.replace(QStringLiteral("src=\"%1\"").arg(it.key().toHtmlEscaped()),
                     QStringLiteral("src=\"%1\"").arg(it.value()));
    return html;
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
