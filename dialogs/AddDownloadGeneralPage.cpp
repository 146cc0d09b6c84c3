/*
 * Builds and runs the add dialog's first tab. CreateControls lays out the address box, the size
 * link, the group box with its from, to and step fields, and the get-info check. OnInitDialog
 * fills these controls from the page's public fields and the URL history. SaveData reads them
 * back, refusing an empty or rejected address and an invalid group. The size link starts a probe
 * through the shared m_urlInfo; its completion arrives as a WM_URLINFO_DONE event, which event()
 * turns into the size text, or into a new probe when the address has changed meanwhile.
 */
#include "dialogs/AddDownloadGeneralPage.h"

#include "app/TextFormat.h"
#include "app/VandrelCore.h"
#include "app/gui/AppIcons.h"
#include "app/gui/HistoryComboBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DownloadInput.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/SysLinkText.h"
#include "dialogs/UpDownCtrl.h"
#include "dialogs/WrapLabel.h"
#include "engine/UrlInfo.h"
#include "engine/UrlInfoDoneEvent.h"
#include "platform/MessageFormat.h"
#include "platform/SanitizerHandOff.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int IDC_URL = 1002;
constexpr int IDC_GET_SIZE = 1011;
constexpr int IDC_GROUP = 1030;
constexpr int IDC_GROUP_HINT = 1040;
constexpr int IDC_GET_INFO = 1022;
// The group's labels, edits and up-downs: from, to, step.
constexpr int kGroupLabels[] = {1037, 1038, 1039};
// The same index picks the matching widget in each of the page's three arrays.
constexpr int kGroupEdits[] = {1031, 1033, 1035};
constexpr int kGroupUpDowns[] = {1032, 1034, 1036};

// This is the up-downs' upper limit. CheckGroup checks typed values against INT_MAX instead.
constexpr int kUpDownMaximum = 32767;
constexpr int kIconSize = 32;

} // namespace

// The probe object is made once per page and kept for the page's whole life, so every probe reuses
// it.
CAddDownloadGeneralPage::CAddDownloadGeneralPage(CDownloadPageHost* owner)
    : CDownloadGeneralPage(423, owner), m_urlInfo(std::make_shared<CUrlInfo>())
{
}

CAddDownloadGeneralPage::~CAddDownloadGeneralPage()
{
    // The page's share of the pointer is released after this. A running probe may still hold the
    // object, but it no longer targets this page.
    m_urlInfo->ClearNotifyTarget();
}

void CAddDownloadGeneralPage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon(IDI_DOWNLOAD_ADDRESS).pixmap(kIconSize));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* urlColumn = new QVBoxLayout;
    auto* urlLabel = new QLabel(QStringLiteral("地址 (URL)(&A):"), this);
    urlColumn->addWidget(urlLabel);
    m_pUrl = MakeEditableComboBox(this);
    m_pUrl->setObjectName(ctrlName(IDC_URL));
    urlColumn->addWidget(m_pUrl);
    urlLabel->setBuddy(m_pUrl);
    // OnGetSizeClick acts only on an activated link whose href is "0". The markup passes through
    // SysLinkHtml first, and SetSizeText later replaces it the same way.
    m_pGetSize = new CLinkLabel(SysLinkHtml(QStringLiteral("<a>获取下载大小</a>")), this);
    m_pGetSize->setObjectName(ctrlName(IDC_GET_SIZE));
    // Tab focus only, so clicking the link does not take the focus from the address box.
    m_pGetSize->setFocusPolicy(Qt::TabFocus);
    urlColumn->addWidget(m_pGetSize);
    head->addLayout(urlColumn, 1);
    layout->addLayout(head);

    auto* group = new QGroupBox(this);
    auto* groupLayout = new QGridLayout(group);
    m_pGroup = new QCheckBox(QStringLiteral("群组下载(&G)"), group);
    m_pGroup->setObjectName(ctrlName(IDC_GROUP));
    // Row 0 and the hint row span all nine columns, three for each field: its label, edit and
    // up-down.
    groupLayout->addWidget(m_pGroup, 0, 0, 1, 9);
    m_pGroupHint = new CWrapLabel(QStringLiteral("使用 $ 在一处或多处插入计数器编号。 对于前导零，请使用额外的 $。 "
                                                 "示例：$$$ 将替换为 001..."),
                                  group);
    m_pGroupHint->setObjectName(ctrlName(IDC_GROUP_HINT));
    groupLayout->addWidget(m_pGroupHint, 1, 0, 1, 9);
    const char* const labels[] = {"从：", "到：", "步骤："};
    for (int i = 0; i < 3; ++i) {
        auto* label = m_pGroupLabels[i] = new QLabel(QString::fromUtf8(labels[i]), group);
        label->setObjectName(ctrlName(kGroupLabels[i]));
        auto* edit = m_pGroupEdits[i] = new QLineEdit(group);
        edit->setObjectName(ctrlName(kGroupEdits[i]));
        AcceptDigitsOnly(edit);
        auto* upDown = m_pGroupUpDowns[i] = new CUpDownCtrl(edit, group);
        upDown->setObjectName(ctrlName(kGroupUpDowns[i]));
        // Field i takes columns 3i to 3i+2. The step field, i = 2, sits in columns 6, 7 and 8.
        groupLayout->addWidget(label, 2, i * 3);
        groupLayout->addWidget(edit, 2, i * 3 + 1);
        groupLayout->addWidget(upDown, 2, i * 3 + 2);
    }
    layout->addWidget(group);

    CreateLocationControls(layout);
    m_pGetInfo = new QCheckBox(QStringLiteral("获取下载信息"), this);
    m_pGetInfo->setObjectName(ctrlName(IDC_GET_INFO));
    layout->addWidget(m_pGetInfo);
    layout->addStretch();

    connect(m_pGroup, &QCheckBox::clicked, this, &CAddDownloadGeneralPage::OnGroupCheck);
    connect(m_pGetSize, &QLabel::linkActivated, this, &CAddDownloadGeneralPage::OnGetSizeClick);
}

bool CAddDownloadGeneralPage::OnInitDialog()
{
    CDownloadGeneralPage::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        CUpDownCtrl* upDown = m_pGroupUpDowns[i];
        upDown->SetRange(0, kUpDownMaximum);
        // Each up-down shows its own field's stored value: index 0 the from value, 1 the to value,
        // and 2 the step.
        upDown->SetPos(i == 0 ? m_nFrom : i == 1 ? m_nTo : m_nStep);
    }
    FillComboBox(AppCore().m_urlsHistory, m_pUrl);
    // The selection is cleared before the edit text is set, so the history's first entry does not
    // show in place of m_strUrl.
    m_pUrl->setCurrentIndex(-1);
    m_pUrl->setEditText(m_strUrl);
    m_pGetInfo->setChecked(m_bGetInfo);
    // Brings the group fields' enabled state into line with the box, because the clicked signal
    // fires only on user clicks.
    OnGroupCheck();
    return true;
}

void CAddDownloadGeneralPage::OnGroupCheck()
{
    const bool group = m_pGroup->isChecked();
    m_pGroupHint->setEnabled(group);
    for (int i = 0; i < 3; ++i) {
        m_pGroupLabels[i]->setEnabled(group);
        m_pGroupEdits[i]->setEnabled(group);
        m_pGroupUpDowns[i]->setEnabled(group);
    }
}

bool CAddDownloadGeneralPage::SaveData()
{
    QString url = m_pUrl->currentText().trimmed();
    // An empty address is refused as NoUrl without asking CheckUrlInput. Any other TextId than
    // None from CheckUrlInput refuses the address too.
    const TextId refusal = url.isEmpty() ? TextId::NoUrl : CheckUrlInput(url);
    if (refusal != TextId::None) {
        // The tab is brought forward first, so the warning and the focused address box are in
        // view.
        ActivateOwnTab(GeneralTabIndex());
        ShowWarning(refusal);
        return FocusControl(m_pUrl);
    }
    // Stored trimmed and before CheckGroup, which reads m_strUrl rather than the box.
    m_strUrl = url;
    m_bGroup = m_pGroup->isChecked();
    // After a failed group check the get-info flag is not read and the base class saves nothing.
    if (m_bGroup && !CheckGroup())
        return false;
    m_bGetInfo = m_pGetInfo->isChecked();
    return CDownloadGeneralPage::SaveData();
}

bool CAddDownloadGeneralPage::CheckGroup()
{
    const auto refuse = [this](TextId message) {
        ActivateOwnTab(GeneralTabIndex());
        ShowWarning(message);
        return FocusControl(m_pUrl);
    };
    // A group needs at least one $ in the address to place the counter.
    if (!m_strUrl.contains(u'$'))
        return refuse(TextId::NoPattern);
    // A number refused on a tab in the back would name a field nobody sees.
    ActivateOwnTab(GeneralTabIndex());
    int from = m_nFrom;
    int to = m_nTo;
    int step = m_nStep;
    // Each field is parsed into a local: from and to may be 0, while step must be at least 1. The
    // first field that fails stops the rest and leaves all three members unchanged.
    if (!GetDlgItemIntChecked(m_pGroupEdits[0], 0, INT_MAX, &from, true)
        || !GetDlgItemIntChecked(m_pGroupEdits[1], 0, INT_MAX, &to, true)
        || !GetDlgItemIntChecked(m_pGroupEdits[2], 1, INT_MAX, &step, true))
        return false;
    // The members are stored before the length check, so an address refused as too long still
    // keeps these numbers. With from 120 and to 5, the length is checked with 120, the larger of
    // the two.
    m_nFrom = from;
    m_nTo = to;
    m_nStep = step;
    // Every address of the group must fit into a list, the longest counter included.
    if (ExpandCounterPattern(m_strUrl, uint32_t(std::max(from, to))).size() > kMaxUrlInputLength)
        return refuse(TextId::UrlTooLong);
    return true;
}

void CAddDownloadGeneralPage::SetSizeText(const QString& markup)
{
    m_pGetSize->SetLinkText(SysLinkHtml(markup));
}

void CAddDownloadGeneralPage::OnGetSizeClick(const QString& link)
{
    // Only the link with href "0" starts a probe; any other href is ignored.
    if (link != u"0")
        return;
    // The untrimmed text overwrites m_strUrl, which the done event compares against its own
    // address.
    m_strUrl = m_pUrl->currentText();
    if (m_strUrl.isEmpty())
        return;
    // The working text shows even when a probe is already running and none is started here.
    SetSizeText(LoadResString(TextId::Working));
    // One probe at a time: a running one is asked again for this address when it ends.
    if (!m_urlInfo->IsRunning())
        m_urlInfo->Start(m_strUrl, this, AppCore().m_settings.UserAgent);
}

bool CAddDownloadGeneralPage::event(QEvent* event)
{
    // Runs for every event the page receives, before the type check.
    HandOffReceived(m_urlInfo.get());
    if (event->type() != WM_URLINFO_DONE)
        return CDownloadGeneralPage::event(event);
    const auto* done = static_cast<UrlInfoDoneEvent*>(event);
    // If the address changed while the probe ran, this result is dropped and a probe starts for
    // the current address. With m_strUrl empty, the result is shown anyway.
    if (done->m_strUrl != m_strUrl && !m_strUrl.isEmpty()) {
        m_urlInfo->Start(m_strUrl, this, AppCore().m_settings.UserAgent);
        return true;
    }
    // The size is shown only when the probe both succeeded and got a size; otherwise the retry
    // text is shown.
    SetSizeText(done->m_bSucceeded && done->m_bGotSize
                    ? FormatString(LoadResString(TextId::FileSizeRefresh), FormatByteSize(done->m_nSize, false))
                    : LoadResString(TextId::SizeFailedRetry));
    return true;
}
