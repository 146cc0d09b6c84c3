/*
 * Opens properties for the selected downloads. A single selected row gets its own modeless dialog,
 * kept on the row so a second request reuses it. Several rows share one modal group dialog, and
 * only the values on pages flagged as changed are written to each row, so a page left alone keeps
 * each download's own value. The list is saved after a group OK.
 */
#include "mainframe/MainFrame.h"

#include "app/VandrelCore.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/GroupDownloadDialog.h"
#include "dialogs/GroupDownloadGeneralPage.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/core/DownloadItem.h"

void CMainFrame::RegisterPropertiesCommands()
{
    m_commands->Add(ID_DOWNLOAD_PROPERTIES, [this] { OnProperties(); },
                    [this](CmdUI& ui) { ui.enabled = SelectedCount() > 0; });
}

void CMainFrame::OnProperties()
{
    const std::vector<CDownloadItem*> items = SelectedItems();
    // An empty selection does nothing, and the command's update handler disables the command then.
    if (items.size() == 1)
        ShowPropertiesDialog(*items.front());
    else if (items.size() > 1)
        RunGroupProperties();
}

void CMainFrame::ShowPropertiesDialog(CDownloadItem& item)
{
    // One dialog per row: a second Properties brings it forward.
    auto* dialog = qobject_cast<CDownloadDialog*>(item.Dialog());
    if (!dialog) {
        // The item keeps the dialog pointer, and the closed signal tells the frame when it goes;
        // Create runs once for each new dialog.
        dialog = new CFixedDownloadDialog(&item, this, this);
        item.SetDialog(dialog);
        connect(dialog, &CDownloadDialog::DownloadDialogClosed, this, &CMainFrame::OnDownloadDialogClosed);
        dialog->Create();
    }
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

void CMainFrame::RunGroupProperties()
{
    // Their own dialogs close unasked, as Cancel: the group's values would
    // otherwise be overwritten by an OK there later.
    for (CDownloadItem* item : SelectedItems()) {
        // qobject_cast yields null for a row without a dialog, so only open dialogs are closed.
        if (auto* open = qobject_cast<QWidget*>(item->Dialog()))
            open->close();
    }
    CGroupDownloadDialog dialog(this);
    // Both the modal result and the dialog's own result must be OK; anything else leaves every row
    // unchanged.
    if (dialog.DoModal() != QDialog::Accepted || dialog.m_nResult != ResultOk)
        return;
    const CGroupDownloadGeneralPage& general = *dialog.m_pGroupGeneralPage;
    const CDownloadAuthorizationPage& authorization = *dialog.m_pAuthorizationPage;
    const CDownloadConnectionPage& connection = *dialog.m_pConnectionPage;
    const CDownloadMorePage& more = *dialog.m_pMorePage;
    for (CDownloadItem* item : SelectedItems()) {
        CHttpDownloader& download = *item->m_pDownloader;
        // Only a download that nothing has been prepared from, and that a run
        // has not just taken up, may move.
        if (general.m_bLocationChanged && download.GetState() == NeedToPrepare && !download.IsRunning())
            download.SetDownloadLocation(general.m_strLocation);
        if (general.m_bDescriptionChanged)
            download.SetDescription(general.m_strDescription);
        if (authorization.m_bChanged)
            download.SetAuthorization(authorization.m_bUseAuthorization, authorization.m_strUserName,
                                      authorization.m_strPassword);
        if (connection.m_bChanged)
            download.SetAccessType(connection.m_nAccessType);
        if (more.m_bChanged)
            download.SetReferer(more.m_strReferer);
    }
    // The location goes into the history even when the general page left it unchanged.
    AppCore().m_downloadLocationsHistory.Add(general.m_strLocation, true);
    SaveDownloadList();
}
