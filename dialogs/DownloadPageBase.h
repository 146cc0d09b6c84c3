#pragma once

#include "dialogs/DialogPage.h"
#include "StringIds.h"

class CDownloadPageHost;

// A page of a download dialog.
class CDownloadPageBase : public CDialogPage
{
    Q_OBJECT

public:
    // Throws CInvalidArgException for a null owner.
    CDownloadPageBase(int templateId, CDownloadPageHost* owner);

    bool SaveData() override { return true; }

protected:
    // A warning box over the page with the string-table text.
    void ShowWarning(TextId stringId);
    // Brings the owner's tab of that index forward, showing its page.
    void ActivateOwnTab(int index);
    // CDialogPage::CheckTextLength with the tab of that index brought forward
    // before the warning.
    bool CheckTextLength(QWidget* control, qsizetype limit, int tabIndex);
    // The tab of the page's kind: a general page's, the authorization page's or
    // the more page's.
    int GeneralTabIndex() const;
    int AuthorizationTabIndex() const;
    int MoreTabIndex() const;

    CDownloadPageHost* const m_pOwner;
};
