#pragma once

#include "framework/FindQuery.h"

#include <QFrame>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

// The two-condition find panel of the list windows ("信息查找"). It shows the
// display labels of the list's searchable fields; the window keeps which field
// and type each entry stands for.
class FindPanel : public QFrame {
    Q_OBJECT
public:
    explicit FindPanel(QWidget *parent = nullptr);

    void setFieldLabels(const QStringList &labels);
    // Index into the field list of each condition, -1 when none is chosen.
    int field1() const;
    int field2() const;
    QString op1() const;
    QString op2() const;
    QString value1() const;
    QString value2() const;
    FindQuery::Join join() const;

    QComboBox *rzCBFields;
    QComboBox *rzCBGX;
    QLineEdit *rzEdValue;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *RzEdit1;
    QRadioButton *rbAnd;
    QRadioButton *rbOr;
    QRadioButton *rbNone;
    QPushButton *btnFind;
    QPushButton *btnShowAll;
    QPushButton *btnClose;

signals:
    void findRequested();
    void showAllRequested();
    void closeRequested();
};
