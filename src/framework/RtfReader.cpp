#include "framework/RtfReader.h"

#include <QColor>
#include <QList>
#include <QStringDecoder>

namespace RtfReader {

namespace {

struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // \fsN; 0 = document default
    int colour = 0;     // index into the colour table; 0 = automatic
    bool skip = false;  // inside a destination that is not text
    int ucSkip = 1;     // characters that follow \uN as its fallback
};

class Reader {
public:
    explicit Reader(const QByteArray &rtf) : m_in(rtf), m_gbk("GB18030") {}

    QString run()
    {
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                ++m_pos;
                flushBytes();
                m_stack.append(m_st);
            } else if (c == '}') {
                ++m_pos;
                flushBytes();
                if (!m_stack.isEmpty())
                    m_st = m_stack.takeLast();
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                if (!m_st.skip)
                    m_bytes.append(c);
            }
        }
        flushBytes();
        closeParagraph();
        return m_html;
    }

private:
    void control()
    {
        ++m_pos; // backslash
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (c == '\'') { // \'hh: one byte in the document's code page
            const QByteArray hex = m_in.mid(m_pos + 1, 2);
            m_pos += 3;
            if (!m_st.skip)
                m_bytes.append(char(hex.toInt(nullptr, 16)));
            return;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            if (c == '*')
                m_st.skip = true; // an optional destination this reader does not know
            else if (!m_st.skip && (c == '\\' || c == '{' || c == '}'))
                m_bytes.append(c);
            else if (!m_st.skip && c == '~')
                text(QString(QChar(0xA0)));
            return;
        }
        QByteArray word;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in.at(m_pos))))
            word.append(m_in.at(m_pos++));
        bool hasArg = false;
        int arg = 0;
        const qsizetype argStart = m_pos;
        if (m_pos < m_in.size() && (m_in.at(m_pos) == '-' || std::isdigit(static_cast<unsigned char>(m_in.at(m_pos))))) {
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in.at(m_pos))))
                ++m_pos;
            arg = m_in.mid(argStart, m_pos - argStart).toInt();
            hasArg = true;
        }
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        keyword(word, hasArg, arg);
    }

    void keyword(const QByteArray &w, bool hasArg, int arg)
    {
        if (w == "fonttbl" || w == "stylesheet" || w == "info" || w == "pict"
            || w == "object" || w == "header" || w == "footer" || w == "listtable") {
            flushBytes();
            m_st.skip = true;
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            readColourTable();
            return;
        }
        if (m_st.skip)
            return;
        if (w == "par" || w == "line") {
            flushBytes();
            closeParagraph();
        } else if (w == "tab") {
            text(QStringLiteral("\t"));
        } else if (w == "b") {
            setFormat([&] { m_st.bold = !hasArg || arg != 0; });
        } else if (w == "i") {
            setFormat([&] { m_st.italic = !hasArg || arg != 0; });
        } else if (w == "ul") {
            setFormat([&] { m_st.underline = !hasArg || arg != 0; });
        } else if (w == "ulnone") {
            setFormat([&] { m_st.underline = false; });
        } else if (w == "fs") {
            setFormat([&] { m_st.halfPoints = arg; });
        } else if (w == "cf") {
            setFormat([&] { m_st.colour = arg; });
        } else if (w == "plain") {
            setFormat([&] { m_st.bold = m_st.italic = m_st.underline = false; m_st.halfPoints = 0; m_st.colour = 0; });
        } else if (w == "uc") {
            m_st.ucSkip = arg;
        } else if (w == "u") {
            flushBytes();
            text(QString(QChar(ushort(arg < 0 ? arg + 65536 : arg))));
            skipFallback();
        }
    }

    template<typename F> void setFormat(F change)
    {
        flushBytes();
        change();
    }

    void skipFallback()
    {
        for (int n = 0; n < m_st.ucSkip && m_pos < m_in.size(); ++n) {
            if (m_in.at(m_pos) == '\\' && m_pos + 1 < m_in.size() && m_in.at(m_pos + 1) == '\'')
                m_pos += 4;
            else if (m_in.at(m_pos) == '{' || m_in.at(m_pos) == '}' || m_in.at(m_pos) == '\\')
                break;
            else
                ++m_pos;
        }
    }

    void readColourTable()
    {
        int r = 0, g = 0, b = 0;
        m_colours.clear();
        while (m_pos < m_in.size() && m_in.at(m_pos) != '}') {
            const char c = m_in.at(m_pos);
            if (c == ';') {
                m_colours.append(QColor(r, g, b));
                r = g = b = 0;
                ++m_pos;
            } else if (c == '\\') {
                ++m_pos;
                QByteArray word;
                while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in.at(m_pos))))
                    word.append(m_in.at(m_pos++));
                const qsizetype s = m_pos;
                while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in.at(m_pos))))
                    ++m_pos;
                const int v = m_in.mid(s, m_pos - s).toInt();
                if (word == "red") r = v;
                else if (word == "green") g = v;
                else if (word == "blue") b = v;
            } else {
                ++m_pos;
            }
        }
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString s = m_gbk.isValid() ? m_gbk.decode(m_bytes) : QString::fromLatin1(m_bytes);
        m_bytes.clear();
        text(s);
    }

    void text(const QString &s)
    {
        if (s.isEmpty())
            return;
        QString style;
        if (m_st.bold) style += QStringLiteral("font-weight:bold;");
        if (m_st.italic) style += QStringLiteral("font-style:italic;");
        if (m_st.underline) style += QStringLiteral("text-decoration:underline;");
        if (m_st.halfPoints > 0) style += QStringLiteral("font-size:%1pt;").arg(m_st.halfPoints / 2.0);
        if (m_st.colour > 0 && m_st.colour < m_colours.size())
            style += QStringLiteral("color:%1;").arg(m_colours.at(m_st.colour).name());
        QString escaped = s.toHtmlEscaped();
        escaped.replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
        m_para += style.isEmpty() ? escaped : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }

    void closeParagraph()
    {
        m_html += QStringLiteral("<p>") + m_para + QStringLiteral("</p>");
        m_para.clear();
    }

    const QByteArray m_in;
    qsizetype m_pos = 0;
    State m_st;
    QList<State> m_stack;
    QList<QColor> m_colours;
    QByteArray m_bytes;
    QString m_para;
    QString m_html;
    QStringDecoder m_gbk;
};

} // namespace

QString toHtml(const QByteArray &rtf)
{
    return Reader(rtf).run();
}

} // namespace RtfReader
