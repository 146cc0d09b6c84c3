/*
 * General tab of the group dialog; it starts from the default download folder in the app settings
 * and shows only the shared folder controls.
 */
#include "dialogs/GroupDownloadGeneralPage.h"

#include "app/VandrelCore.h"

#include <QVBoxLayout>

CGroupDownloadGeneralPage::CGroupDownloadGeneralPage(CDownloadPageHost* owner) : CDownloadGeneralPage(429, owner)
{
    // Read once, at construction, so a change to the default afterwards does not reach an open
    // page.
    m_strLocation = AppCore().m_settings.DefaultDownloadLocation;
}

void CGroupDownloadGeneralPage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    CreateLocationControls(layout);
    layout->addStretch();
}
