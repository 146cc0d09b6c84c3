/*
 * Common ground of the download pages. Each page reaches its dialog only through
 * CDownloadPageHost, shows its warnings over the dialog's window, and works out its tab index from
 * the dialog's type.
 */
#include "dialogs/DownloadPageBase.h"

#include "app/gui/Prompts.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DownloadPageHost.h"
#include "engine/InvalidArgException.h"

namespace {

// The tab's display area of the download dialogs, in dialog units.
constexpr QSize kPageUnits(280, 185);

CDownloadPageHost* CheckedOwner(CDownloadPageHost* owner)
{
    // Checked inside the initialiser list, so m_pOwner is never null for the whole life of the
    // page.
    if (!owner)
        throw CInvalidArgException("a download page needs its dialog");
    return owner;
}

} // namespace

CDownloadPageBase::CDownloadPageBase(int templateId, CDownloadPageHost* owner)
    : CDialogPage(templateId, kPageUnits), m_pOwner(CheckedOwner(owner))
{
}

void CDownloadPageBase::ShowWarning(TextId stringId)
{
    AppMessageBox(m_pOwner->DialogWidget(), stringId, MB_OK | MB_ICONWARNING);
}

void CDownloadPageBase::ActivateOwnTab(int index)
{
    m_pOwner->ShowTab(index);
}

bool CDownloadPageBase::CheckTextLength(QWidget* control, qsizetype limit, int tabIndex)
{
    // Only an over-long text brings the tab forward; the base check then gives the warning.
    if (ControlText(control).size() > limit)
        ActivateOwnTab(tabIndex);
    return CDialogPage::CheckTextLength(control, limit);
}

int CDownloadPageBase::GeneralTabIndex() const
{
    // A properties dialog puts one tab before the general one. There the general tab is 1,
    // authorization 2 and more 4; in the other dialogs they are 0, 1 and 3, so one tab lies
    // between authorization and more.
    return m_pOwner->Type() == DialogTypeFixed ? 1 : 0;
}

int CDownloadPageBase::AuthorizationTabIndex() const
{
    return GeneralTabIndex() + 1;
}

int CDownloadPageBase::MoreTabIndex() const
{
    return m_pOwner->Type() == DialogTypeFixed ? 4 : 3;
}
