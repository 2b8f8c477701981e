/*
 * Shows a report template as text beside a preview of the filled pages and writes it back to its
 * file. An edit restarts a short timer; when it runs out the preview asks for a paint, and the
 * paint handler copies the editor's text into the Report, renders it and lists the problems. The
 * Report is held by reference, so it must outlive the dialog. Closing passes through done(), which
 * asks about unsaved text.
 */
#include "framework/ReportEditor.h"

#include "framework/Report.h"
#include "common/AppContext.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

ReportEditor::ReportEditor(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportEditor"));
    setWindowTitle(QStringLiteral("修改报表 - ") + report.templateName());
    Report::setupPrinter(*m_printer, report.templateName());

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edTemplate"));
    m_edit->setAccessibleName(QStringLiteral("报表模板"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlainText(report.source());
    m_edit->document()->setModified(false);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lstFields"));
    m_fields->setAccessibleName(QStringLiteral("可用字段"));
    m_fields->setToolTip(QStringLiteral("双击插入到光标处"));
    fillFieldList();
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ReportEditor::insertField);

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("pvPreview"));
    m_preview->setAccessibleName(QStringLiteral("预览"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Runs whenever the preview asks for its pages, so they show the text as it stands at that
    // moment. The handler writes to m_problems, created further down, so no preview may be asked
    // for before that label exists.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *pr) {
        m_report.setSource(m_edit->toPlainText());
        m_report.render(pr);
        const QStringList problems = m_report.problems();
        m_problems->setText(problems.isEmpty() ? QString() : QStringLiteral("提示: ") + problems.join(QStringLiteral("；")));
    });

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("lbProblems"));
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));

    auto *fieldsBox = new QWidget(this);
    auto *fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("可用字段 (双击插入):"), fieldsBox));
    fieldsLayout->addWidget(m_fields);

    auto *split = new QSplitter(this);
    split->addWidget(fieldsBox);
    split->addWidget(m_edit);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);
    split->setSizes({200, 560, 520});

    m_save = new QPushButton(QStringLiteral("保存 &S"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_save->setAccessibleName(QStringLiteral("保存"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    // Push buttons in a dialog are auto-default, so Enter in another field could press one of
    // them; this turns that off.
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &ReportEditor::save);
    // reject() ends in done(), where unsaved text is asked about.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *file = new QLabel(QDir::toNativeSeparators(report.templateFile()), this);
    file->setObjectName(QStringLiteral("lbFile"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(file, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_problems);
    layout->addLayout(buttons);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(400);
    connect(m_refresh, &QTimer::timeout, this, &ReportEditor::updatePreview);
    // Starting a running timer begins the wait anew, so a burst of typing gives one refresh 400 ms
    // after the last change. Connected after the text is loaded, so loading starts no timer.
    connect(m_edit, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));

    resize(1300, 850);
    updatePreview();
}

ReportEditor::~ReportEditor()
{
    // Left to its parent, the preview would be deleted after this body, with the printer already
    // gone. The printer has no parent and is freed by hand.
    delete m_preview; // it paints on the printer
    delete m_printer;
}

bool ReportEditor::isModified() const
{
    return m_edit->document()->isModified();
}

void ReportEditor::updatePreview()
{
    // On a direct call this drops a pending refresh, so the same text is not drawn twice.
    m_refresh->stop();
    m_preview->updatePreview();
}

void ReportEditor::fillFieldList()
{
    const ReportTemplate &data = m_report.data();
    for (auto it = data.variables().constBegin(); it != data.variables().constEnd(); ++it)
        m_fields->addItem(QStringLiteral("{{%1}}").arg(it.key()));
    for (auto it = data.datasets().constBegin(); it != data.datasets().constEnd(); ++it) {
        // A loop tag is offered for a dataset with several rows; kLines gets one whatever its row
        // count at the moment.
        if (it.value().rowCount() > 1 || it.key().compare(Report::kLines, Qt::CaseInsensitive) == 0)
            m_fields->addItem(QStringLiteral("{{#each %1}}…{{/each}}").arg(it.key()));
        for (const QString &f : it.value().fields())
            m_fields->addItem(QStringLiteral("{{%1.%2}}").arg(it.key(), f));
    }
    for (const char *snippet : {"{{MoneyCn(金额)}}", "{{Picture(图片, 宽, 高)}}", "{{Rich(文本)}}",
                                "{{#if 字段}}…{{else}}…{{/if}}", "|0.00", "|yyyy-MM-dd"})
        m_fields->addItem(QString::fromUtf8(snippet));
}

void ReportEditor::insertField()
{
    QListWidgetItem *item = m_fields->currentItem();
    if (!item)
        return;
    QString text = item->text();
    // The dots only mark the gap in the list: {{#each x}}…{{/each}} goes in as {{#each
    // x}}{{/each}}.
    text.replace(QStringLiteral("…"), QString());
    m_edit->insertPlainText(text);
    m_edit->setFocus();
}

bool ReportEditor::save()
{
    const QString path = m_report.templateFile();
    // QSaveFile puts the new file in place only on commit(), so a failed save leaves the old
    // template whole. A failed write makes commit() fail too, which is why write() is not checked
    // by itself.
    QSaveFile f(path);
    QString error;
    if (f.open(QIODevice::WriteOnly)) {
        f.write(m_edit->toPlainText().toUtf8());
        if (f.commit()) {
            m_edit->document()->setModified(false);
            m_report.setSource(m_edit->toPlainText());
            m_saved = true;
            m_report.context().prompter.ShowMessage(QStringLiteral("报表模板已经成功保存!"));
            return true;
        }
    }
    m_report.context().prompter.MsgWarn(
        QStringLiteral("报表模板无法保存:\n%1\n%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return false;
}

void ReportEditor::done(int r)
{
    // Cancel, or Yes followed by a failed save, returns before QDialog::done, so the dialog stays
    // open with its text. No closes it and leaves the file as it was.
    if (isModified()) {
        const PromptButton answer =
            m_report.context().prompter.MsgAskYesNoCancel(QStringLiteral("报表模板已经修改,是否保存?"));
        if (answer == PromptButton::Cancel)
            return;
        if (answer == PromptButton::Yes && !save())
            return;
    }
    QDialog::done(r);
}
