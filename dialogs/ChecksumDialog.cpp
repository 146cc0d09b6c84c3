/*
 * Builds the checksum dialog and drives its hash runs. Open stores the path, resets the controls
 * and runs the dialog modally. Calculate reads the chosen algorithm, replaces m_run with a new
 * CHashRun on the path and starts the timer. Every kPollMs the timer shows the bytes processed
 * until the run is done, then shows the digest and any failure. done() asks a running hash to stop
 * and stops the timer before closing, and the algorithm box and Calculate stay disabled while a
 * run is in progress.
 */
#include "dialogs/ChecksumDialog.h"

#include "app/gui/AppIcons.h"
#include "app/gui/Prompts.h"
#include "app/gui/UIFont.h"
#include "dialogs/ReadOnlyField.h"
#include "platform/FileException.h"
#include "platform/MessageFormat.h"
#include "platform/StringTable.h"
#include "platform/desktop/HashRun.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// CNG ids, shown as they are.
const char* const kAlgorithms[] = {"MD2", "MD4", "MD5", "SHA1", "SHA256", "SHA384", "SHA512"};
// An index into kAlgorithms, which the combo box lists in the same order; OnInitDialog selects it
// on each opening.
constexpr int kDefaultAlgorithm = 4; // SHA256

// Given in dialog units and converted to pixels through the dialog's font.
constexpr QSize kDialogUnits(309, 149);

QPushButton* Button(const char* text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    // With autoDefault set, a focused button takes Enter before keyPressEvent sees it.
    button->setAutoDefault(true);
    return button;
}

QLabel* Label(const char* text, QWidget* buddy)
{
    // Made without a parent; adding it to the grid installed on the dialog reparents it.
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

} // namespace

CChecksumDialog::CChecksumDialog(QWidget* parent)
    : QDialog(parent),
      m_editFile(new QLineEdit(this)),
      m_listAlgorithm(new QComboBox(this)),
      m_editHash(new QPlainTextEdit(this)),
      m_btnCalculate(Button("计算(&U)", "ctl1177", this))
{
    setObjectName(QStringLiteral("ChecksumDialog"));
    setWindowTitle(QStringLiteral("文件校验和"));
    setWindowIcon(AppIcon(IDI_CHECKSUM));
    resize(DialogUnitsToPixels(kDialogUnits, font()));
    m_editFile->setObjectName(QStringLiteral("ctl1044"));
    MakeReadOnlyField(m_editFile);
    m_listAlgorithm->setObjectName(QStringLiteral("ctl1179"));
    for (const char* algorithm : kAlgorithms)
        m_listAlgorithm->addItem(QLatin1String(algorithm));
    m_editHash->setObjectName(QStringLiteral("ctl1178"));
    MakeReadOnlyField(m_editHash);
    QPushButton* cancel = m_btnCancel = Button("取消", "ctl2", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("文件(&F)：", m_editFile), 0, 0);
    grid->addWidget(m_editFile, 0, 1);
    grid->addWidget(Label("算法(&A)：", m_listAlgorithm), 1, 0);
    grid->addWidget(m_listAlgorithm, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label("哈希(&H)：", m_editHash), 2, 0, Qt::AlignTop);
    grid->addWidget(m_editHash, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCalculate);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Set up here but started only by OnCalculate.
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CChecksumDialog::OnTimer);
    connect(m_btnCalculate, &QPushButton::clicked, this, &CChecksumDialog::OnCalculate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CChecksumDialog::~CChecksumDialog() = default;

int CChecksumDialog::Open(const QString& path)
{
    // The same dialog object serves each opening, so the path and the controls are reset before
    // exec.
    m_strFilePath = path;
    OnInitDialog();
    return exec();
}

void CChecksumDialog::OnInitDialog()
{
    // The last run stays: while it still ends, Calculate is ignored.
    m_editFile->setText(m_strFilePath);
    // The algorithm goes back to SHA256 on every opening, whatever was chosen last.
    m_listAlgorithm->setCurrentIndex(kDefaultAlgorithm);
    m_editHash->clear();
    SetControlsEnabled(true);
    m_listAlgorithm->setFocus(Qt::OtherFocusReason);
}

void CChecksumDialog::done(int result)
{
    if (m_run)
        m_run->RequestStop();
    m_timer.stop();
    QDialog::done(result);
}

void CChecksumDialog::keyPressEvent(QKeyEvent* event)
{
    // A push button with the focus takes Enter itself, before this handler.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // accept goes through done, so a running hash is asked to stop here as well.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CChecksumDialog::OnCalculate()
{
    // A run that is still going ignores the click, including one left from an earlier opening.
    if (m_run && !m_run->IsDone())
        return;
    // Read here: the run's thread never touches a widget.
    const QString algorithm = m_listAlgorithm->currentText();
    m_run.reset(); // its thread has only to return, so the join is short
    m_run = std::make_unique<CHashRun>(m_strFilePath, algorithm);
    m_timer.start();
    // The controls stay disabled until OnTimer sees the run done.
    SetControlsEnabled(false);
}

void CChecksumDialog::OnTimer()
{
    // Progress replaces the hash box's text on each tick. m_run is set whenever the timer runs,
    // because only OnCalculate starts the timer, right after making the run.
    if (!m_run->IsDone()) {
        m_editHash->setPlainText(FormatString(LoadResString(TextId::BytesProcessed), m_run->BytesProcessed()));
        return;
    }
    m_timer.stop(); // before any box: its nested loop must not tick again
    SetControlsEnabled(true);
    m_editHash->setPlainText(m_run->Hash());
    // Called after the digest text is shown; with no failure it returns without a box.
    ShowFailure();
}

void CChecksumDialog::ShowFailure()
{
    switch (m_run->GetFailure()) {
    case CHashRun::Failure::None:
        return;
    case CHashRun::Failure::Hashing:
        AppMessageBox(this, TextId::HashingFailed, MB_ICONERROR);
        return;
    case CHashRun::Failure::Memory:
        AppMessageBox(this, TextId::ChecksumOutOfMemory, MB_ICONERROR);
        return;
    case CHashRun::Failure::File:
        // A file failure builds its message from the run's error code and the file's path.
        AppMessageBox(this, CFileException(m_run->FileError(), m_strFilePath).GetErrorMessage(), MB_ICONERROR);
        return;
    }
}

void CChecksumDialog::SetControlsEnabled(bool enabled)
{
    // The file field and Cancel stay enabled, so the dialog can still close during a run.
    m_listAlgorithm->setEnabled(enabled);
    m_btnCalculate->setEnabled(enabled);
}
