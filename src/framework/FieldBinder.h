#pragma once

#include "data/Schema.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class AmountEdit;
class DateBox;
class PictureBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTextEdit;
class QWidget;
class Prompter;
class RecordSet;

// Binds controls to fields of a RecordSet's current row: they show its values,
// write what the user types back into the row, and are read-only unless the
// row is being added or edited. Nothing reaches the store before post().
// Field names are matched ignoring case.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(RecordSet *rs, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QComboBox *combo, const QString &field);       // its text; editable combos accept typed text
    void bind(DateBox *box, const QString &field);
    void bind(QPlainTextEdit *memo, const QString &field);
    void bind(QTextEdit *rich, const QString &field);        // rich text, stored as HTML
    void bind(PictureBox *picture, const QString &field);
    void bind(QCheckBox *check, const QString &field);
    void bind(QSpinBox *spin, const QString &field);
    void bind(QDoubleSpinBox *spin, const QString &field);
    // Writes what the box reads (its rule's value, NULL when empty); text the
    // rule refuses writes nothing and is caught by checkAmounts().
    void bind(AmountEdit *amount, const QString &field);

    RecordSet *recordSet() const { return m_rs; }
    // Shows the current row again in every control.
    void refresh();
    // Writes into the row what a rich-text box shows but has not written yet
    // (a note is written when it is left or the row is posted, not at every
    // key). For a window that reads the row's values itself before posting.
    void commitPending();
    bool isEditable() const;
    // Every bound amount box holds a valid value; at the first that does not,
    // the user is told what is wrong, the box gets the focus, and false.
    bool checkAmounts(Prompter &prompter) const;

signals:
    // The user changed a field through a control.
    void fieldEdited(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void()> load;
        std::function<void(bool)> setEditable;
        std::function<void()> commit; // rich-text boxes: write what is still pending
    };
    void add(QWidget *w, const QString &field, std::function<void()> load, std::function<void(bool)> setEditable);
    void write(const QString &field, const QVariant &value);
    void applyEditable();
    int maxLengthOf(const QString &field) const;
    ColumnType typeOf(const QString &field) const;

    QPointer<RecordSet> m_rs;
    std::vector<Binding> m_bindings;
    std::vector<QPointer<AmountEdit>> m_amounts;
    bool m_loading = false;
    QString m_writing; // the field being written: its control is not reloaded under the user's hands
};
