/*
 * Parses text with {{...}} tags into a tree of nodes, which each fill() walks to return the text
 * with values in place. Names are only looked up during fill(), so data may be set before or after
 * the source. evaluate turns a tag into HTML and truthy decides an {{#if}}; both find values
 * through lookup, which reads the current row from m_frames, the stack of running {{#each}} loops.
 * Mistakes in a template do not stop a fill: they are gathered in m_problems and the rest is still
 * written.
 */
#include "framework/ReportTemplate.h"
#include "framework/RichNote.h"

#include "common/DateFormats.h"
#include "common/TextRoutines.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <optional>

// Only Each and If get children, and only an If fills otherwise. Nodes are owned through
// unique_ptr, so a Node keeps its address while the vectors grow and parse() can hold plain
// pointers to open blocks.
struct ReportTemplate::Node {
    enum Kind { Text, Expr, Each, If } kind;
    QString text; // literal text, expression, dataset name or condition
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Node>> otherwise; // {{else}} part of an If
    bool inElse = false;                          // while parsing
};

namespace {

const QRegularExpression &tagPattern()
{
    // Non-greedy, so a tag ends at the first }} and two tags on one line stay apart. A tag may run
    // over a line break.
    static const QRegularExpression re(QStringLiteral("\\{\\{(.*?)\\}\\}"), QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString escaped(const QString &text)
{
    // Escaping comes first, or the line-break tags added below would be escaped as well.
    QString s = text.toHtmlEscaped();
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

// Bytes that are UTF-8 text (a note stored in a blob column) rather than a picture.
bool bytesAsText(const QByteArray &bytes, QString *text)
{
    // A zero byte is valid UTF-8 but is taken as a sign of binary data, so it is tested before
    // decoding.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    *text = s;
    return true;
}

QString valueText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) {
        QString s;
        // Bytes that are not text give an empty string, so a picture does not spill into the page
        // as characters.
        return bytesAsText(v.toByteArray(), &s) ? s : QString();
    }
    return v.toString();
}

std::optional<QDateTime> asDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString: {
        // SQLite gives date/time columns back as ISO text.
        static const QRegularExpression iso(QStringLiteral(
            "^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,6})?)?)?(Z|[+-]\\d{2}:?\\d{2})?$"));
        const QString s = v.toString().trimmed();
        // The whole string must be an ISO date: "2024-01-05 10:30" counts, while a sentence that
        // begins with a date stays text.
        if (!iso.match(s).hasMatch())
            return std::nullopt;
        QString t = s;
        t.replace(QLatin1Char(' '), QLatin1Char('T'));
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(t, Qt::ISODate);
        // Last resort, the date alone: "2024-01-05 25:00" fits the pattern but has no valid time,
        // so it becomes the start of 2024-01-05. "2024-02-30" fails here too and gives nullopt.
        if (!dt.isValid())
            dt = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Goes by the stored type, so a string of digits is not a number here and prints as written
// without a format, such as "007".
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

QString plainNumber(double d)
{
    // Six decimals, then trailing zeros and a bare point are cut: 12.5 goes from "12.500000" to
    // "12.5", and 3 becomes "3".
    QString s = QString::number(d, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.0000001 is rounded and trimmed to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// A format of decimals: "0.00", "#,##0.00", "0", or the printf forms "%2.2f", "%d", "%n".
bool numberFormat(const QString &format, int *decimals, bool *grouping)
{
    static const QRegularExpression printf(QStringLiteral("^%\\d*(?:\\.(\\d+))?([fdn])$"));
    static const QRegularExpression picture(QStringLiteral("^[#,]*0*(?:\\.(0+|#+))?$"));
    if (const auto m = printf.match(format); m.hasMatch()) {
        // "%2.2f" gives 2 decimals, its width being ignored. Without a precision f and n take 2; d
        // always takes 0, and only n turns grouping on.
        const QChar kind = m.captured(2).at(0);
        *decimals = kind == QLatin1Char('d') ? 0 : (m.captured(1).isEmpty() ? 2 : m.captured(1).toInt());
        *grouping = kind == QLatin1Char('n');
        return true;
    }
    // "#,##0.00" gives 2 decimals with grouping, "0" gives none. The pattern alone would also fit
    // an empty string or a lone comma, hence the demand for a 0 or #.
    if (const auto m = picture.match(format); m.hasMatch() && format.contains(QRegularExpression(QStringLiteral("[0#]")))) {
        *decimals = int(m.captured(1).size());
        *grouping = format.contains(QLatin1Char(','));
        return true;
    }
    return false;
}

// Quotes stay in the arguments, because lookup needs them to tell a literal from a name. The list
// holds at least one entry, an empty one for empty text.
QStringList splitArguments(const QString &text)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(',') || c == QChar(0xFF0C)) { // a full-width comma typed with the IME counts too
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur.trimmed();
    return out;
}

// Splits "expr|format" at the last bar outside brackets and quotes.
void splitFormat(const QString &text, QString *expr, QString *format)
{
    int depth = 0;
    QChar quote;
    int bar = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('|') && depth == 0) {
            // Overwritten by each later bar, so the last one wins. In "a|b"|0.00 the quoted bar is
            // passed over, leaving "a|b" and 0.00.
            bar = i;
        }
    }
    *expr = (bar < 0 ? text : text.left(bar)).trimmed();
    *format = bar < 0 ? QString() : text.mid(bar + 1).trimmed();
}

QString pictureHtml(const QVariant &v, int maxWidth, int maxHeight)
{
    QByteArray bytes;
    if (v.typeId() == QMetaType::QByteArray) {
        bytes = v.toByteArray();
    } else if (v.typeId() == QMetaType::QImage || v.typeId() == QMetaType::QPixmap) {
        // Images are encoded as PNG so that both kinds of value go on as bytes.
        const QImage img = v.typeId() == QMetaType::QImage ? v.value<QImage>() : v.value<QPixmap>().toImage();
        if (img.isNull())
            return {};
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    if (bytes.isEmpty())
        return {};
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // Detected from the bytes themselves; it also names the data type in the tag. Bytes no reader
    // knows give an empty result.
    const QByteArray format = reader.format();
    QSize size = reader.size();
    if (format.isEmpty() || !reader.canRead())
        return {};
    // Not every format tells its size up front, so the picture is decoded to measure it.
    if (!size.isValid()) {
        const QImage img = reader.read();
        if (img.isNull())
            return {};
        size = img.size();
    }
    // Fitted into the box, never enlarged: a small picture stays sharp.
    QSize box(maxWidth > 0 ? maxWidth : size.width(), maxHeight > 0 ? maxHeight : size.height());
    // 800 x 600 in a box of 200 x 200 becomes 200 x 150, while 100 x 50 stays. A limit of 0 stands
    // for the picture's own size on that side and so does not restrict it.
    if (size.width() > box.width() || size.height() > box.height())
        size = size.scaled(box, Qt::KeepAspectRatio);
    // Only the shown size changes; the full bytes are embedded. A 2000 x 1 picture in a 100 x 100
    // box scales to height 0, which is raised to 1.
    return QStringLiteral("<img src=\"data:image/%1;base64,%2\" width=\"%3\" height=\"%4\">")
        .arg(QString::fromLatin1(format), QString::fromLatin1(bytes.toBase64()))
        .arg(qMax(1, size.width()))
        .arg(qMax(1, size.height()));
}

// Returns HTML, so evaluate inserts it without escaping. The order counts: RTF becomes HTML first,
// then text without markup is escaped, and only a whole document is cut down to its body.
QString richHtml(const QVariant &v)
{
    QString text = v.typeId() == QMetaType::QByteArray ? RichNote::fromColumn(v) : valueText(v);
    if (text.trimmed().isEmpty())
        return {};
    // A note from an older installation (RTF) prints like any other, pictures included.
    if (RichNote::formOf(text) == RichNote::Form::Rtf)
        text = RichNote::toHtml(text);
    if (!Qt::mightBeRichText(text))
        return escaped(text);
    // A whole document (as a rich-text box saves it): its body, keeping the
    // body's own font as the note was written.
    static const QRegularExpression body(QStringLiteral("<body([^>]*)>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = body.match(text);
    if (!m.hasMatch())
        return text;
    static const QRegularExpression style(QStringLiteral("style\\s*=\\s*(\"[^\"]*\"|'[^']*')"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto s = style.match(m.captured(1));
    // Only the style attribute moves from the body to the div; other body attributes are dropped.
    return QStringLiteral("<div") + (s.hasMatch() ? QStringLiteral(" ") + s.captured(0) : QString()) +
           QStringLiteral(">") + m.captured(2) + QStringLiteral("</div>");
}

} // namespace

ReportTemplate::ReportTemplate(const QString &source)
{
    setSource(source);
}

// Defaulted here, where Node is complete, because destroying the tree needs the full type.
ReportTemplate::~ReportTemplate() = default;

// A name differing only in case replaces the earlier dataset but keeps its first spelling and its
// place in m_datasetOrder. lookup relies on each name in that list being a key of m_datasets.
void ReportTemplate::setDataset(const QString &name, const ReportDataset &dataset)
{
    for (auto it = m_datasets.begin(); it != m_datasets.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = dataset;
            return;
        }
    m_datasets.insert(name, dataset);
    m_datasetOrder << name;
}

void ReportTemplate::setVariable(const QString &name, const QVariant &value)
{
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    m_variables.insert(name, value);
}

void ReportTemplate::setSource(const QString &source)
{
    m_source = source;
    parse();
}

void ReportTemplate::parse()
{
    m_nodes.clear();
    m_parseProblems.clear();
    std::vector<Node *> open; // blocks not yet closed
    // New nodes go into the innermost open block, into its else part once {{else}} was met, or to
    // the top level.
    auto target = [&]() -> std::vector<std::unique_ptr<Node>> & {
        if (open.empty())
            return m_nodes;
        Node *n = open.back();
        return n->inElse ? n->otherwise : n->children;
    };
    auto add = [&](Node::Kind kind, const QString &text) -> Node * {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->text = text;
        Node *p = n.get();
        target().push_back(std::move(n));
        return p;
    };
    int pos = 0;
    auto it = tagPattern().globalMatch(m_source);
    while (it.hasNext()) {
        const auto m = it.next();
        // "A{{x}}B" gives Text A, Expr x and Text B; tags that touch get no empty Text between
        // them.
        if (m.capturedStart() > pos)
            add(Node::Text, m_source.mid(pos, m.capturedStart() - pos));
        pos = int(m.capturedEnd());
        const QString tag = m.captured(1).trimmed();
        const QString lower = tag.toLower();
        if (lower.startsWith(QLatin1String("#each"))) {
            // add runs before the push, so the block lands in its parent and only later nodes land
            // inside it.
            open.push_back(add(Node::Each, tag.mid(5).trimmed()));
        } else if (lower.startsWith(QLatin1String("#if"))) {
            open.push_back(add(Node::If, tag.mid(3).trimmed()));
        } else if (lower == QLatin1String("else")) {
            if (!open.empty() && open.back()->kind == Node::If && !open.back()->inElse)
                open.back()->inElse = true;
            else
                m_parseProblems << QStringLiteral("多余的 {{else}}");
        } else if (lower == QLatin1String("/each") || lower == QLatin1String("/if")) {
            const Node::Kind kind = lower == QLatin1String("/each") ? Node::Each : Node::If;
            // A closing tag counts only for the innermost open block. Otherwise it is noted and
            // skipped, and that block stays open.
            if (!open.empty() && open.back()->kind == kind)
                open.pop_back();
            else
                m_parseProblems << QStringLiteral("多余的 {{%1}}").arg(tag);
        } else {
            add(Node::Expr, tag);
        }
    }
    if (pos < m_source.size())
        add(Node::Text, m_source.mid(pos));
    // Blocks left open keep what they collected and are still rendered, so a half-typed template
    // gives a result.
    for (Node *n : open)
        m_parseProblems << QStringLiteral("缺少 {{%1}}").arg(n->kind == Node::Each ? QStringLiteral("/each") : QStringLiteral("/if"));
}

QString ReportTemplate::fill()
{
    // Starting from the parse problems keeps messages of an earlier fill from piling up.
    m_problems = m_parseProblems;
    m_frames.clear();
    QString out;
    out.reserve(m_source.size() * 2);
    render(m_nodes, out);
    return out;
}

void ReportTemplate::problem(const QString &text)
{
    // A wrong name inside a loop comes up once per row but is listed once.
    if (!m_problems.contains(text))
        m_problems << text;
}

const ReportDataset *ReportTemplate::dataset(const QString &name) const
{
    for (auto it = m_datasets.constBegin(); it != m_datasets.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

void ReportTemplate::render(const std::vector<std::unique_ptr<Node>> &nodes, QString &out)
{
    for (const auto &n : nodes) {
        switch (n->kind) {
        case Node::Text:
            out += n->text;
            break;
        case Node::Expr:
            out += evaluate(n->text);
            break;
        case Node::If:
            render(truthy(n->text) ? n->children : n->otherwise, out);
            break;
        case Node::Each: {
            const ReportDataset *ds = dataset(n->text);
            if (!ds) {
                problem(QStringLiteral("未知的数据集: %1").arg(n->text));
                break;
            }
            // lookup finds the current row through this frame and compares names in lower case. A
            // dataset without rows prints nothing and is no problem.
            m_frames.push_back({n->text.toLower(), 0});
            for (int r = 0; r < ds->rowCount(); ++r) {
                // Reached through back() on each pass: nested loops push and pop their own frames,
                // so this one is on top again here.
                m_frames.back().row = r;
                render(n->children, out);
            }
            m_frames.pop_back();
            break;
        }
        }
    }
}

// The first hit wins: quoted text, number, variable, dataset.field, field of a running loop, first
// row of a dataset with that field, dataset name. A variable therefore hides a field of the same
// name. *known tells a missing name from an empty value.
QVariant ReportTemplate::lookup(const QString &ref, bool *known, bool *isDataset)
{
    *known = true;
    if (isDataset)
        *isDataset = false;
    if (ref.size() >= 2 && (ref.front() == QLatin1Char('"') || ref.front() == QLatin1Char('\'')) && ref.back() == ref.front())
        return ref.mid(1, ref.size() - 2);
    bool isNum = false;
    const double num = ref.toDouble(&isNum);
    if (isNum)
        return num;
    for (auto it = m_variables.constBegin(); it != m_variables.constEnd(); ++it)
        if (it.key().compare(ref, Qt::CaseInsensitive) == 0)
            return it.value();
    const int dot = ref.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString dsName = ref.left(dot).trimmed();
        const QString field = ref.mid(dot + 1).trimmed();
        if (const ReportDataset *ds = dataset(dsName)) {
            // Outside a loop over this dataset the first row is used, so a header field can be
            // printed anywhere. With nested loops over it, the innermost decides.
            int row = 0;
            for (auto f = m_frames.rbegin(); f != m_frames.rend(); ++f)
                if (f->dataset == dsName.toLower()) {
                    row = f->row;
                    break;
                }
            if (ds->hasField(field))
                return ds->value(row, field);
            // With no rows a hand-made dataset has no fields to check against.
            if (ds->isEmpty() && ds->fields().isEmpty())
                return {};
        }
        *known = false;
        return {};
    }
    // Innermost loop first, so an inner field hides an outer one of the same name.
    for (auto f = m_frames.rbegin(); f != m_frames.rend(); ++f) {
        const ReportDataset *ds = dataset(f->dataset);
        if (ds && ds->hasField(ref))
            return ds->value(f->row, ref);
    }
    // Searched in the order the datasets were first set, which settles the choice when two share a
    // field name.
    for (const QString &name : std::as_const(m_datasetOrder)) {
        const ReportDataset &ds = *m_datasets.constFind(name);
        if (ds.hasField(ref))
            return ds.value(0, ref);
    }
    // Only truthy passes isDataset. For printing, the bare name of a dataset counts as an unknown
    // field.
    if (const ReportDataset *ds = dataset(ref)) {
        if (isDataset) {
            *isDataset = true;
            return ds->rowCount();
        }
    }
    *known = false;
    return {};
}

QVariant ReportTemplate::resolve(const QString &ref, bool *known)
{
    const QVariant v = lookup(ref, known);
    if (!*known)
        problem(QStringLiteral("未知的字段: %1").arg(ref));
    return v;
}

bool ReportTemplate::truthy(const QString &expression)
{
    QString expr, format;
    splitFormat(expression, &expr, &format);
    bool known = false, isDataset = false;
    const QVariant v = lookup(expr, &known, &isDataset);
    // An unknown name is noted and counts as false, so the else part is printed.
    if (!known) {
        problem(QStringLiteral("未知的字段: %1").arg(expr));
        return false;
    }
    // For a dataset v is its row count, so the condition asks whether it has rows.
    if (isDataset)
        return v.toInt() > 0;
    if (v.isNull() || !v.isValid())
        return false;
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QByteArray)
        return !v.toByteArray().isEmpty();
    if (v.typeId() == QMetaType::QImage)
        return !v.value<QImage>().isNull();
    // Text is true unless blank, so the string "0" is true while the number 0 is false.
    return !v.toString().trimmed().isEmpty();
}

QString ReportTemplate::evaluate(const QString &expression)
{
    QString expr, format;
    splitFormat(expression, &expr, &format);
    static const QRegularExpression call(QStringLiteral("^(\\w+)\\s*\\((.*)\\)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = call.match(expr); m.hasMatch()) {
        const QString fn = m.captured(1).toLower();
        const QStringList args = splitArguments(m.captured(2));
        bool known = false;
        // Only the first argument is looked up. Picture(photo, 120, 80) reads 120 and 80 as plain
        // integers, and a missing size becomes 0, meaning no limit.
        const QVariant v = resolve(args.value(0), &known);
        if (fn == QLatin1String("moneycn")) {
            if (v.isNull() || !v.isValid())
                return {};
            bool ok = false;
            // Amounts stored as strings or as text bytes are accepted too; text that is no number
            // prints nothing.
            const double amount = valueText(v).toDouble(&ok);
            return ok ? escaped(MoneyToChinese(amount)) : QString();
        }
        if (fn == QLatin1String("picture"))
            return pictureHtml(v, args.value(1).toInt(), args.value(2).toInt());
        if (fn == QLatin1String("rich"))
            return richHtml(v);
        problem(QStringLiteral("未知的函数: %1").arg(m.captured(1)));
        return {};
    }
    // An empty tag prints nothing instead of being reported as an unknown field.
    if (expr.isEmpty())
        return {};
    bool known = false;
    const QVariant v = resolve(expr, &known);
    return escaped(formatValue(v, format));
}

QString ReportTemplate::formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (!format.isEmpty()) {
        int decimals = 0;
        bool grouping = false;
        // Number formats are tried first; any other format is taken as a date pattern. A value
        // that does not fit its format prints as its own text.
        if (numberFormat(format, &decimals, &grouping)) {
            bool ok = false;
            const double d = isNumber(value) ? value.toDouble(&ok) : valueText(value).trimmed().toDouble(&ok);
            if (!ok)
                return valueText(value);
            if (grouping) {
                QLocale c = QLocale::c();
                // The C locale leaves out group separators by default; this brings them back, so
                // 1234.5 with "#,##0.00" prints as 1,234.50.
                c.setNumberOptions(QLocale::DefaultNumberOptions);
                return c.toString(d, 'f', decimals);
            }
            return QString::number(d, 'f', decimals);
        }
        if (const auto dt = asDateTime(value))
            return dt->toString(format);
        return valueText(value);
    }
    // A time of exactly 00:00 is taken to mean a date without a time. Strings in ISO form pass
    // through here as well.
    if (const auto dt = asDateTime(value))
        return dt->time() == QTime(0, 0) ? DateFormats::dateText(dt->date()).trimmed()
                                          : DateFormats::dateTimeText(*dt);
    if (isNumber(value))
        return plainNumber(value.toDouble());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QImage:
    case QMetaType::QPixmap:
        return {};
    case QMetaType::QByteArray: {
        const QString text = valueText(value);
        // Markup in a blob note is reduced to its words here, since evaluate escapes the result;
        // Rich() is the way to keep the formatting.
        return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    }
    default:
        return value.toString();
    }
}
