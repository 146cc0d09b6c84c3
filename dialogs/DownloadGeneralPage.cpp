/*
 * Builds the folder and description controls that the general pages share, fills them and saves
 * them back. CreateLocationControls makes the widgets and wires the changed flags, OnInitDialog
 * fills them from m_strLocation and m_strDescription once the controls exist, and SaveData writes
 * the checked input back into those strings. The browse button opens a folder picker that writes
 * into the same box.
 */
#include "dialogs/DownloadGeneralPage.h"

#include "app/VandrelCore.h"
#include "app/gui/HistoryComboBox.h"
#include "app/gui/Prompts.h"
#include "dialogs/DownloadInput.h"
#include "platform/StringTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int IDC_LOCATION = 1003;
constexpr int IDC_BROWSE = 1004;
constexpr int IDC_DESCRIPTION = 1009;
constexpr qsizetype kDescriptionLimit = 255;

} // namespace

void CDownloadGeneralPage::CreateLocationControls(QVBoxLayout* layout)
{
    auto* locationLabel = new QLabel(QStringLiteral("下载位置(&C)："), this);
    layout->addWidget(locationLabel);
    auto* row = new QHBoxLayout;
    m_pLocation = MakeEditableComboBox(this);
    m_pLocation->setObjectName(ctrlName(IDC_LOCATION));
    row->addWidget(m_pLocation, 1);
    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBrowse->setObjectName(ctrlName(IDC_BROWSE));
    // Not auto-default, so giving the browse button the focus does not make Enter open the folder
    // picker instead of pressing the dialog's default button.
    m_pBrowse->setAutoDefault(false);
    row->addWidget(m_pBrowse);
    layout->addLayout(row);
    locationLabel->setBuddy(m_pLocation);
    auto* descriptionLabel = new QLabel(QStringLiteral("描述(&D)："), this);
    layout->addWidget(descriptionLabel);
    m_pDescription = new QLineEdit(this);
    m_pDescription->setObjectName(ctrlName(IDC_DESCRIPTION));
    layout->addWidget(m_pDescription);
    descriptionLabel->setBuddy(m_pDescription);

    connect(m_pLocation, &QComboBox::activated, this, [this] { m_bLocationChanged = true; });
    // textEdited fires only when the user types, not on setEditText, so filling the box in
    // OnInitDialog does not count as a change.
    connect(m_pLocation->lineEdit(), &QLineEdit::textEdited, this, [this] { m_bLocationChanged = true; });
    // textChanged also fires on setText, which is why OnInitDialog clears this flag after filling
    // the edit.
    connect(m_pDescription, &QLineEdit::textChanged, this, [this] { m_bDescriptionChanged = true; });
    connect(m_pBrowse, &QPushButton::clicked, this, &CDownloadGeneralPage::OnBrowseLocation);
}

bool CDownloadGeneralPage::OnInitDialog()
{
    // The list first: filling an empty box would replace its text.
    FillComboBox(AppCore().m_downloadLocationsHistory, m_pLocation);
    // No list entry stays selected; the edit text alone shows the stored folder, or the default
    // folder when none is stored.
    m_pLocation->setCurrentIndex(-1);
    m_pLocation->setEditText(m_strLocation.isEmpty() ? AppCore().m_settings.DefaultDownloadLocation : m_strLocation);
    m_pDescription->setText(m_strDescription);
    m_bLocationChanged = false;
    m_bDescriptionChanged = false;
    return true;
}

bool CDownloadGeneralPage::SaveData()
{
    // A box the page has locked is neither checked nor taken.
    if (m_pLocation->isEnabledTo(this)) {
        QString folder = m_pLocation->currentText();
        // CheckFolderInput normalises folder in place, so the stored value is trimmed and has no
        // trailing "/".
        if (const TextId refusal = CheckFolderInput(folder); refusal != TextId::None) {
            ActivateOwnTab(GeneralTabIndex());
            ShowWarning(refusal);
            return FocusControl(m_pLocation);
        }
        m_strLocation = folder;
    }
    // The limit applies to the untrimmed text; only the stored copy is trimmed.
    if (!CheckTextLength(m_pDescription, kDescriptionLimit, GeneralTabIndex()))
        return false;
    m_strDescription = m_pDescription->text().trimmed();
    return true;
}

void CDownloadGeneralPage::OnBrowseLocation()
{
    const std::optional<QString> folder =
        BrowseForFolder(this, LoadResString(TextId::ChooseDownloadFolder), m_pLocation->currentText());
    if (!folder)
        return;
    m_pLocation->setEditText(*folder);
    // Set by hand, because setEditText does not emit textEdited; a cancelled picker returns above
    // and leaves both the box and the flag unchanged.
    m_bLocationChanged = true;
}
