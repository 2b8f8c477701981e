#pragma once

#include "framework/ReportDataset.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A report template: HTML with placeholders, filled from named datasets and
// report variables into HTML that QTextDocument lays out. The syntax is
// described for the clinics in report/README.md:
//
//   {{Master.hz_Name}}            a field of a dataset (its current line inside
//                                 the dataset's block, else its first row)
//   {{ssje}}                      a report variable (or a field of the current line)
//   {{Lines.Charge_Price|0.00}}   with a number or date format
//   {{#each Lines}} ... {{/each}} repeated once per row of a dataset
//   {{#if Master.hz_Photo}} ... {{else}} ... {{/if}}
//   {{MoneyCn(Master.Charge_Sskx)}}  amount in Chinese capitals
//   {{Picture(Master.hz_Photo, 120, 160)}}  a picture, fitted into a box
//   {{Rich(Master.hz_Oral_Inspection)}}     a rich text with its pictures
//
// Every value is HTML-escaped, so a name with < or & prints as typed; only
// Picture and Rich put markup into the page. Unknown names fill in empty and
// are listed in problems(), never fatal.
class ReportTemplate {
public:
    explicit ReportTemplate(const QString &source = {});
    ~ReportTemplate();
    ReportTemplate(const ReportTemplate &) = delete;
    ReportTemplate &operator=(const ReportTemplate &) = delete;

    void setDataset(const QString &name, const ReportDataset &dataset);
    void setVariable(const QString &name, const QVariant &value);
    const QMap<QString, ReportDataset> &datasets() const { return m_datasets; }
    const QVariantMap &variables() const { return m_variables; }

    void setSource(const QString &source);
    const QString &source() const { return m_source; }

    QString fill();
    // Unknown fields, datasets and functions and unbalanced blocks of the last fill.
    const QStringList &problems() const { return m_problems; }

    // How a value prints with a format ("0.00", "%2.2f", "yyyy-MM-dd") or none.
    static QString formatValue(const QVariant &value, const QString &format);

    struct Node;

private:
    struct Frame {
        QString dataset; // lower-case
        int row;
    };
    void parse();
    void render(const std::vector<std::unique_ptr<Node>> &nodes, QString &out);
    QString evaluate(const QString &expression);
    QVariant resolve(const QString &ref, bool *known);
    QVariant lookup(const QString &ref, bool *known, bool *isDataset = nullptr);
    bool truthy(const QString &expression);
    const ReportDataset *dataset(const QString &name) const;
    void problem(const QString &text);

    QString m_source;
    QMap<QString, ReportDataset> m_datasets; // insertion names kept; looked up case-insensitively
    QStringList m_datasetOrder;
    QVariantMap m_variables;
    std::vector<std::unique_ptr<Node>> m_nodes;
    QStringList m_parseProblems;
    QStringList m_problems;
    std::vector<Frame> m_frames;
};
