/*
 * General tab of the properties dialog for one download. The constructor seeds the folder and
 * description from the downloader, and CreateControls adds three read-only fields (address
 * entered, address reached, file name) above the shared folder controls. OnInitDialog fills the
 * entered address and calls FillFromItem. FillFromItem can be called again to follow the
 * download's state: it fills the fields the server gave only once and then locks the folder.
 */
#include "dialogs/FixedDownloadGeneralPage.h"

#include "dialogs/DownloadPageHost.h"
#include "dialogs/ReadOnlyField.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int IDC_URL = 1042;
constexpr int IDC_DOWNLOAD_URL = 1174;
constexpr int IDC_FILE_NAME = 1044;

// Follows the host's item to its downloader; the item and its downloader must exist whenever the
// page reads them.
const CHttpDownloader& Download(const CDownloadPageHost* owner)
{
    return *owner->Item()->m_pDownloader;
}

} // namespace

CFixedDownloadGeneralPage::CFixedDownloadGeneralPage(CDownloadPageHost* owner) : CDownloadGeneralPage(428, owner)
{
    const CHttpDownloader& download = Download(owner);
    m_strLocation = download.GetDownloadLocation();
    m_strDescription = download.GetDescription();
}

void CFixedDownloadGeneralPage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // Each entry holds the label text, the control id and the member that receives the edit.
    const std::tuple<const char*, int, QLineEdit**> fields[] = {{"URL：", IDC_URL, &m_pUrl},
                                                                 {"实际资源网址：", IDC_DOWNLOAD_URL, &m_pDownloadUrl},
                                                                 {"文件名：", IDC_FILE_NAME, &m_pFileName}};
    for (const auto& [label, id, member] : fields) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ctrlName(id));
        MakeReadOnlyField(edit);
        layout->addWidget(edit);
        *member = edit;
    }
    CreateLocationControls(layout);
    layout->addStretch();
}

bool CFixedDownloadGeneralPage::OnInitDialog()
{
    CDownloadGeneralPage::OnInitDialog();
    m_pUrl->setText(Download(m_pOwner).GetUrl());
    FillFromItem();
    return true;
}

void CFixedDownloadGeneralPage::FillFromItem()
{
    const CHttpDownloader& download = Download(m_pOwner);
    const int32_t state = download.GetState();
    // Once m_bFilled is set, the folder stays disabled whatever the state becomes.
    const bool editable = !m_bFilled && state == NeedToPrepare;
    m_pLocation->setEnabled(editable);
    m_pBrowse->setEnabled(editable);
    // Before Prepared the server's fields are not yet known, so nothing is filled; after the first
    // fill, later calls change only the enabled state. The test relies on the state values being
    // ordered.
    if (state < Prepared || m_bFilled)
        return;
    m_pDownloadUrl->setText(download.GetDownloadUrl());
    m_pFileName->setText(download.GetFileTitle());
    m_strLocation = download.GetDownloadLocation();
    // Whatever was typed in the folder box is replaced with the downloader's folder.
    m_pLocation->setEditText(m_strLocation);
    m_bFilled = true;
}

bool CFixedDownloadGeneralPage::IsLocationEditable() const
{
    // Before the controls exist there is nothing locked, so the folder counts as editable;
    // isEnabledTo(this) ignores whether the page or its parents are disabled.
    return !isCreated() || m_pLocation->isEnabledTo(this);
}
