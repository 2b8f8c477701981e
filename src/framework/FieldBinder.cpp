/*
 * Ties input widgets to the fields of a RecordSet's current row, in both directions. Each bind()
 * connects a widget's change signal to write() and hands add() two closures, one that fills the
 * widget from the set and one that locks or unlocks it; signals of the set run them again.
 * m_loading is up while widgets are being filled, so the change signals this causes are not taken
 * for edits. Rich-text boxes alone also carry a commit closure: their edits wait until focus
 * leaves or the set calls commitPending().
 */
#include "framework/FieldBinder.h"

#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "framework/PictureBox.h"
#include "framework/RecordSet.h"
#include "framework/RichNote.h"
#include "common/AppContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>

namespace {
// These are names of dynamic properties on the text box itself, so each box carries its own state
// and the state goes when the box does.
const char *const kNoteLoaded = "loadedValue";   // the value the box was filled from
const char *const kNotePending = "notePending";  // changed since it was last written
const char *const kNoteWritten = "noteWritten";  // the value it wrote last, while it shows just that
} // namespace

FieldBinder::FieldBinder(RecordSet *rs, QObject *parent) : QObject(parent), m_rs(rs)
{
    // The row is asked about and posted with what the boxes show, keys typed a moment ago included.
    rs->addPendingWriter([binder = QPointer<FieldBinder>(this)] {
        // The set keeps this callback, so the QPointer turns it into a no-op once the binder is
        // destroyed.
        if (binder)
            binder->commitPending();
    });
    connect(rs, &RecordSet::currentRowChanged, this, &FieldBinder::refresh);
    connect(rs, &RecordSet::reset, this, &FieldBinder::refresh);
    connect(rs, &RecordSet::stateChanged, this, &FieldBinder::refresh);
    connect(rs, &RecordSet::valueChanged, this, [this](int row, int field) {
        if (!m_rs || row != m_rs->currentRow())
            return;
        // A negative field means no single field is named: the name stays empty, the filter below
        // is bypassed and all live bindings reload.
        const QString name = field >= 0 ? m_rs->field(field).name : QString();
        for (const Binding &b : m_bindings) {
            if (!b.widget)
                continue;
            // The field being written is skipped, so a box is not refilled under the user's
            // cursor. Typing in a box bound to "Name" sets m_writing to "Name"; if the set then
            // reports "Name" and a dependent "Total", only "Total" reloads.
            if (field >= 0 && (b.field.compare(name, Qt::CaseInsensitive) != 0
                               || b.field.compare(m_writing, Qt::CaseInsensitive) == 0))
                continue;
            m_loading = true;
            b.load();
            m_loading = false;
        }
    });
}

bool FieldBinder::isEditable() const
{
    return m_rs && m_rs->isEditing() && m_rs->currentRow() >= 0;
}

void FieldBinder::add(QWidget *w, const QString &field, std::function<void()> load, std::function<void(bool)> setEditable)
{
    // The commit slot starts empty; a bind() that needs one fills it through m_bindings.back()
    // straight after this call.
    m_bindings.push_back({w, field, std::move(load), std::move(setEditable), {}});
    m_loading = true;
    m_bindings.back().load();
    m_loading = false;
    m_bindings.back().setEditable(isEditable());
}

// Passes a user's edit to the set, and does nothing while widgets are being loaded. fieldEdited
// goes out only for a value the set accepted.
void FieldBinder::write(const QString &field, const QVariant &value)
{
    if (m_loading || !m_rs)
        return;
    m_writing = field;
    const bool ok = m_rs->setValue(field, value);
    // Cleared before refresh() and the signal, so that a listener of fieldEdited which changes
    // this same field again gets the box reloaded.
    m_writing.clear();
    if (!ok) {
        refresh(); // not editing: the control shows the stored value again
        return;
    }
    emit fieldEdited(field);
}

void FieldBinder::refresh()
{
    m_loading = true;
    for (const Binding &b : m_bindings)
        if (b.widget)
            b.load();
    m_loading = false;
    applyEditable();
}

void FieldBinder::applyEditable()
{
    const bool e = isEditable();
    for (const Binding &b : m_bindings)
        if (b.widget)
            b.setEditable(e);
}

// Gives 0 where no limit is known: no table, a column the schema lacks, or one that is not text.
// Callers then leave the widget's own limit alone.
int FieldBinder::maxLengthOf(const QString &field) const
{
    if (!m_rs || m_rs->table().isEmpty())
        return 0;
    const TableDef *t = Schema::table(m_rs->table());
    const ColumnDef *c = t ? t->column(field) : nullptr;
    return c && c->type == ColumnType::Text ? c->size : 0;
}

// The set's own field comes first; the schema is asked only for a name the set does not have, and
// without a table such a name counts as text.
ColumnType FieldBinder::typeOf(const QString &field) const
{
    const int f = m_rs->fieldIndex(field);
    if (f >= 0)
        return m_rs->field(f).type;
    return m_rs->table().isEmpty() ? ColumnType::Text : Schema::typeOf(m_rs->table(), field);
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    // textEdited fires for typing but not for setText(), so loading does not come through here. An
    // emptied box stores null, not an empty string.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
        write(field, t.isEmpty() ? QVariant() : QVariant(t));
    });
    add(
        edit, field,
        [this, edit, field] {
            // Sizes and number checks are known once the set knows its table.
            const ColumnType type = typeOf(field);
            if (const int n = maxLengthOf(field); n > 0)
                edit->setMaxLength(n);
            // Loads run again and again; the validator test keeps it to one validator, which the
            // edit owns.
            if (!edit->validator() && type == ColumnType::Integer)
                edit->setValidator(new QIntValidator(edit));
            else if (!edit->validator() && type == ColumnType::Double)
                edit->setValidator(new QDoubleValidator(edit));
            const QVariant v = m_rs->value(field);
            // Fifteen significant digits hide binary rounding: a sum held as 0.30000000000000004
            // shows as 0.3. A null number shows as an empty box, not as 0.
            edit->setText(type == ColumnType::DateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                          : type == ColumnType::Double ? (v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15))
                                                        : v.toString());
        },
        [edit](bool e) { edit->setReadOnly(!e); });
}

void FieldBinder::bind(QComboBox *combo, const QString &field)
{
    if (combo->isEditable()) {
        connect(combo, &QComboBox::currentTextChanged, this, [this, field](const QString &t) {
            write(field, t.isEmpty() ? QVariant() : QVariant(t));
        });
    } else {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field] {
            const QString t = combo->currentText();
            write(field, t.isEmpty() ? QVariant() : QVariant(t));
        });
    }
    add(
        combo, field,
        [this, combo, field] {
            if (const int n = maxLengthOf(field); n > 0 && combo->lineEdit())
                combo->lineEdit()->setMaxLength(n);
            const QString t = m_rs->value(field).toString();
            const int i = combo->findText(t);
            if (combo->isEditable()) {
                // Setting the index replaces the edit text, so the stored text goes in last. A
                // value not in the list gives index -1 and still shows.
                combo->setCurrentIndex(i);
                combo->setEditText(t);
            } else {
                // A stored value not in the list leaves nothing selected; as this happens while
                // loading, the value in the set is not touched.
                combo->setCurrentIndex(i);
            }
        },
        [combo](bool e) { combo->setEnabled(e); });
}

void FieldBinder::bind(DateBox *box, const QString &field)
{
    if (m_rs->context())
        box->setToday(m_rs->context()->clock.today());
    connect(box, &DateBox::dateEdited, this, [this, field](const QDate &d) {
        // The day is stored as a date/time at midnight, and an emptied box as null.
        write(field, d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    });
    add(
        box, field, [this, box, field] { box->setNullableDate(m_rs->value(field).toDateTime().date()); },
        [box](bool e) { box->setReadOnly(!e); });
}

void FieldBinder::bind(QPlainTextEdit *memo, const QString &field)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
        const QString t = memo->toPlainText();
        write(field, t.isEmpty() ? QVariant() : QVariant(t));
    });
    add(
        memo, field, [this, memo, field] { memo->setPlainText(m_rs->value(field).toString()); },
        [memo](bool e) { memo->setReadOnly(!e); });
}

void FieldBinder::bind(QTextEdit *rich, const QString &field)
{
    // Through RichNote, the one form of every rich-text column: pictures stay
    // in the note, and notes of older installations (RTF) or plain text load too.
    // The document also announces changes nobody made (the box's font on first
    // show, layout); only an edit marks it modified, so an untouched note (one
    // from an older installation too) keeps its stored value.
    //
    // Turning a note into HTML costs in proportion to its length (100 ms for a
    // long one), so it is not done at every key: a change waits until the box
    // is left or the set asks for it (RecordSet::writePending: before it says
    // whether the row changed, before it posts, when the row's values are read).
    connect(rich, &QTextEdit::textChanged, this, [this, rich, field] {
        if (m_loading || !m_rs)
            return;
        if (rich->document()->isModified()) {
            rich->setProperty(kNotePending, true);
            m_rs->markPending();
            return;
        }
        // The document is back at its loaded state, for instance after undo. If a commit stored
        // the edited note meanwhile, the value kept at loading is put back as it was, instead of
        // newly made HTML.
        rich->setProperty(kNotePending, false);
        rich->setProperty(kNoteWritten, QVariant());
        const QVariant loaded = rich->property(kNoteLoaded);
        if (m_rs->value(field) != loaded)
            write(field, loaded); // every edit undone
    });
    rich->installEventFilter(this);
    add(
        rich, field,
        [this, rich, field] {
            const QVariant value = m_rs->value(field);
            // The note this box wrote (the row just saved) is what it shows: not read in again.
            const QVariant written = rich->property(kNoteWritten);
            // The document is left alone only if this box wrote a note, nothing was typed since,
            // and the set still holds that note. In any other case the stored value replaces what
            // is shown, a pending edit included.
            if (!written.isValid() || rich->property(kNotePending).toBool() || RichNote::fromColumn(value) != written.toString())
                RichNote::load(*rich->document(), RichNote::fromColumn(value));
            // From here on, isModified() means changed since this load. kNoteLoaded keeps the
            // column's raw value, so undoing restores exactly that.
            rich->document()->setModified(false);
            rich->setProperty(kNoteLoaded, value);
            rich->setProperty(kNotePending, false);
            rich->setProperty(kNoteWritten, QVariant());
        },
        [rich](bool e) { rich->setReadOnly(!e); });
    // Must follow add() directly, since back() has to be this box's binding.
    m_bindings.back().commit = [this, rich, field] {
        if (!rich->property(kNotePending).toBool())
            return;
        rich->setProperty(kNotePending, false);
        const QString stored = RichNote::store(*rich->document());
        // Set before write(), because the set may trigger a refresh during it: the load then finds
        // its own note and keeps the document. If the write is refused, the values differ and the
        // old note is read in again.
        rich->setProperty(kNoteWritten, stored);
        write(field, stored.isEmpty() ? QVariant() : QVariant(stored));
    };
}

// Each commit closure checks its own pending flag, so calling this repeatedly writes nothing
// twice.
void FieldBinder::commitPending()
{
    for (const Binding &b : m_bindings)
        if (b.widget && b.commit)
            b.commit();
}

// Commits a note as its box loses focus. The event is then passed on, so the box still handles it.
bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        for (const Binding &b : m_bindings)
            if (b.widget == watched && b.commit)
                b.commit();
    return QObject::eventFilter(watched, event);
}

void FieldBinder::bind(PictureBox *picture, const QString &field)
{
    connect(picture, &PictureBox::imageEdited, this, [this, field](const QByteArray &bytes) {
        write(field, bytes.isEmpty() ? QVariant() : QVariant(bytes));
    });
    // The box is not locked here: a picture put in while the set is not editing is refused in
    // write(), whose refresh() brings the stored one back.
    add(
        picture, field, [this, picture, field] { picture->setImageData(m_rs->value(field).toByteArray()); },
        [](bool) {});
}

void FieldBinder::bind(QCheckBox *check, const QString &field)
{
    // toggled also fires when loading calls setChecked(); m_loading stops that from being written.
    // A null shows as unchecked and stays null until the user toggles the box.
    connect(check, &QCheckBox::toggled, this, [this, field](bool on) { write(field, on); });
    add(
        check, field, [this, check, field] { check->setChecked(m_rs->value(field).toBool()); },
        [check](bool e) { check->setEnabled(e); });
}

void FieldBinder::bind(QSpinBox *spin, const QString &field)
{
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) { write(field, qlonglong(v)); });
    // A null shows as 0, or the nearest value the box's range allows, but is not written back.
    add(
        spin, field, [this, spin, field] { spin->setValue(int(m_rs->value(field).toLongLong())); },
        [spin](bool e) { spin->setReadOnly(!e); });
}

void FieldBinder::bind(QDoubleSpinBox *spin, const QString &field)
{
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field](double v) { write(field, v); });
    add(
        spin, field, [this, spin, field] { spin->setValue(m_rs->value(field).toDouble()); },
        [spin](bool e) { spin->setReadOnly(!e); });
}

void FieldBinder::bind(AmountEdit *amount, const QString &field)
{
    connect(amount, &QLineEdit::textEdited, this, [this, amount, field] {
        const AmountRule::Reading r = amount->reading();
        // Text that does not read as an amount is not written: the set keeps the last readable one
        // while the box shows what was typed. checkAmounts() is there to catch this before the
        // values are relied on.
        if (r.ok())
            write(field, amount->rule().toStore(r.value));
    });
    add(
        amount, field, [this, amount, field] { amount->setValue(amount->rule().fromStore(m_rs->value(field))); },
        [amount](bool e) { amount->setReadOnly(!e); });
    m_amounts.push_back(amount);
}

// Stops at the first amount that fails its check, leaving later ones unchecked; boxes already
// destroyed are passed over.
bool FieldBinder::checkAmounts(Prompter &prompter) const
{
    for (const QPointer<AmountEdit> &a : m_amounts)
        if (a && !a->check(prompter))
            return false;
    return true;
}
