/*
 * Button row and actions of the properties dialog for a single download. The constructor gives the
 * window its own taskbar entry and a minimize button. CreateButtons adds image-only Start and
 * Pause buttons, then OK and Close. OK and Start both validate the pages and apply them to the
 * item, before closing or handing the item to the queue, while Pause goes straight to the queue.
 */
#include "dialogs/FixedDownloadDialog.h"

#include "app/gui/Prompts.h"
#include "mainframe/core/QueueCommands.h"

#include <QHBoxLayout>
#include <QPushButton>

CFixedDownloadDialog::CFixedDownloadDialog(CDownloadItem* item, CQueueCommands* queue, QWidget* parent)
    : CDownloadDialog(DialogTypeFixed, item, parent), m_pQueue(queue)
{
    ShowInTaskBar();
    setWindowFlag(Qt::WindowMinimizeButtonHint);
}

void CFixedDownloadDialog::CreateButtons(QHBoxLayout* row)
{
    // Image-only buttons, named for tool tips and screen readers.
    const std::pair<int, const char*> imageButtons[] = {{IDC_START, "开始"}, {IDC_PAUSE, "暂停"}};
    // One loop serves both image buttons; the id chooses the icon, the handler and the member that
    // keeps the button.
    for (const auto& [id, name] : imageButtons) {
        QPushButton* button = AddButton(row, id, QString());
        button->setIcon(id == IDC_START ? m_bmpStart : m_bmpPause);
        button->setToolTip(QString::fromUtf8(name));
        button->setAccessibleName(QString::fromUtf8(name));
        connect(button, &QPushButton::clicked, this, id == IDC_START ? &CFixedDownloadDialog::OnStart
                                                                     : &CFixedDownloadDialog::OnPause);
        (id == IDC_START ? m_pStart : m_pPause) = button;
    }
    row->addStretch();
    QPushButton* ok = m_pOk = AddButton(row, IDOK, QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CFixedDownloadDialog::OnOK);
    m_pCancel = AddButton(row, IDCANCEL, QStringLiteral("关闭"));
    connect(m_pCancel, &QPushButton::clicked, this, &CDownloadDialog::reject);
}

void CFixedDownloadDialog::OnOK()
{
    // ApplyToItem runs only after validation passes, and the dialog closes only if both succeed.
    if (ValidatePages() && ApplyToItem())
        CloseDialog(ResultOk);
}

void CFixedDownloadDialog::OnStart()
{
    // The pages are applied before the item is started, so it starts with what they show; with no
    // queue they are still applied.
    if (ValidatePages() && ApplyToItem() && m_pQueue)
        m_pQueue->StartOrQueue(m_pItem);
}

void CFixedDownloadDialog::OnPause()
{
    // Pause neither validates nor applies the pages.
    if (m_pQueue)
        m_pQueue->PauseItem(m_pItem);
}
