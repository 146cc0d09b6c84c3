/*
 * Builds the options dialog: twelve page objects are created up front and indexed by OptionsPage,
 * and a CTreeSheet links each one to a tree item in kTree's display order, beside a scrolling page
 * area and the button row. The first show selects the start page. Each page the sheet activates
 * enables or disables the set-default button by its m_bHasDefaults. That button and OK act on
 * m_pActivePage from CSheetManager, and OK closes the dialog only after DeactivatePage accepts the
 * page in front.
 */
#include "dialogs/OptionsDialog.h"

#include "app/gui/AppBitmaps.h"
#include "app/gui/Prompts.h"
#include "app/gui/UIFont.h"
#include "dialogs/ConnectionPage.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/DownloadsAdvancedPage.h"
#include "dialogs/DownloadsMiscPage.h"
#include "dialogs/DownloadsPage.h"
#include "dialogs/GeneralMiscPage.h"
#include "dialogs/GeneralPage.h"
#include "dialogs/PageScrollArea.h"
#include "dialogs/ProxyPage.h"
#include "dialogs/SchedulerPage.h"
#include "dialogs/SecurityPage.h"
#include "dialogs/SpeedLimiterPage.h"
#include "dialogs/SpeedMeterPage.h"
#include "dialogs/TreeSheet.h"
#include "dialogs/URLMonitorPage.h"
#include "platform/StringTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTemplateId = 340;
constexpr int kTreeId = 1059;
constexpr int kPageAreaId = 1060;
constexpr int kSetDefaultId = 1117;
// Point size of m_fontNote, the font MakeNote gives every page's notes.
constexpr int kNotePoints = 9;
// Row height in pixels, applied through the tree's style sheet in BuildTree.
constexpr int kItemHeight = 20;
// The tree is as wide as the template draws it, or as its texts need.
constexpr QSize kTreeUnits(120, 0);

// One tree item, in display order: its text, its parent's row in this table
// (-1: top level), its image's bitmap and its page.
struct TreeEntry
{
    TextId textId;
    int parentRow;
    int bitmapId;
    OptionsPage page;
};

// Parents must come before their children, because BuildTree looks up items[parentRow] while it
// fills items in this order. For example, Proxy names row 3, which is Connection, so the proxy
// item goes under Connection.
constexpr std::array<TreeEntry, kOptionsPageCount> kTree{{
    {TextId::General, -1, 347, OptionsPageGeneral},
    {TextId::UrlMonitor, 0, 388, OptionsPageURLMonitor},
    {TextId::Miscellaneous, 0, 389, OptionsPageGeneralMisc},
    {TextId::Connection, -1, 390, OptionsPageConnection},
    {TextId::Proxy, 3, 391, OptionsPageProxy},
    {TextId::Security, 3, 440, OptionsPageSecurity},
    {TextId::Downloads, -1, 392, OptionsPageDownloads},
    {TextId::Advanced, 6, 444, OptionsPageDownloadsAdvanced},
    {TextId::Miscellaneous, 6, 389, OptionsPageDownloadsMisc},
    {TextId::Scheduler, -1, 406, OptionsPageScheduler},
    {TextId::SpeedLimiter, -1, 393, OptionsPageSpeedLimiter},
    {TextId::SpeedMeter, -1, 473, OptionsPageSpeedMeter},
}};

} // namespace

COptionsDialog::COptionsDialog(int startPage, QWidget* parent)
    : QDialog(parent), m_fontNote(CreateUIFont(kNotePoints, false)), m_nStartPage(startPage)
{
    setObjectName(QStringLiteral("dlg") + QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("选项"));
    // This order must match the OptionsPage values, because Page(index) returns m_pages[index]:
    // m_pages[4] is the proxy page for OptionsPageProxy = 4. The tree's order comes from kTree
    // instead.
    m_pages = {std::make_unique<CGeneralPage>(this),          std::make_unique<CGeneralMiscPage>(this),
               std::make_unique<CURLMonitorPage>(this),       std::make_unique<CConnectionPage>(this),
               std::make_unique<CProxyPage>(this),            std::make_unique<CSecurityPage>(this),
               std::make_unique<CDownloadsPage>(this),        std::make_unique<CDownloadsAdvancedPage>(this),
               std::make_unique<CDownloadsMiscPage>(this),    std::make_unique<CSpeedLimiterPage>(this),
               std::make_unique<CSchedulerPage>(this),        std::make_unique<CSpeedMeterPage>(this)};

    new CDialogPlacement(this);
    // The sheet owns the tree and the page stack that the layout below places, so it is made
    // first. Its PageActivated signal keeps the set-default button in step with the page in front.
    m_sheet = new CTreeSheet(*this, this, kTreeId, kPageAreaId);
    connect(m_sheet, &CTreeSheet::PageActivated, this, &COptionsDialog::OnPageActivated);
    auto* right = new QVBoxLayout;
    right->addWidget(new CPageScrollArea(m_sheet->Stack(), this), 1);
    right->addLayout(MakeButtons());
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_sheet->Tree());
    layout->addLayout(right, 1);
    // Comes last, because it adds every page to the sheet and sizes the tree once its items and
    // font are in place.
    BuildTree();
}

QLayout* COptionsDialog::MakeButtons()
{
    const auto makeButton = [this](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(ctrlName(id));
        // With auto-default off, a focused button does not take Enter away from OK.
        button->setAutoDefault(false);
        return button;
    };
    m_setDefault = makeButton(kSetDefaultId, QStringLiteral("设置为默认"));
    QPushButton* ok = m_ok = makeButton(IDOK, QStringLiteral("确定"));
    ok->setDefault(true); // Enter is OK wherever the focus is
    QPushButton* cancel = makeButton(IDCANCEL, QStringLiteral("取消"));
    connect(m_setDefault, &QPushButton::clicked, this, &COptionsDialog::OnBnClickedSetDefault);
    connect(ok, &QPushButton::clicked, this, &COptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setDefault);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

// The pages go before the widgets: a page shown in the area leaves it when deleted.
COptionsDialog::~COptionsDialog() = default;

COptionsPageBase* COptionsDialog::Page(int index) const
{
    // Any index outside 0..11 gives null, which SelectStartPage reads as no start page.
    return index >= 0 && index < kOptionsPageCount ? m_pages[index].get() : nullptr;
}

QTreeWidget* COptionsDialog::Tree() const
{
    return m_sheet->Tree();
}

void COptionsDialog::BuildTree()
{
    QTreeWidget* tree = m_sheet->Tree();
    tree->setIconSize(QSize(16, 16));
    tree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kItemHeight));
    std::array<QTreeWidgetItem*, kOptionsPageCount> items{};
    for (size_t row = 0; row < kTree.size(); ++row) {
        const TreeEntry& entry = kTree[row];
        QTreeWidgetItem* parent = entry.parentRow < 0 ? nullptr : items[entry.parentRow];
        items[row] = m_sheet->AddPage(LoadResString(entry.textId), Page(entry.page), parent);
        items[row]->setIcon(0, QIcon(AppBitmap(entry.bitmapId)));
    }
    for (QTreeWidgetItem* item : items) {
        // Each item with children starts expanded; with this table those are General, Connection
        // and Downloads.
        if (item->childCount() > 0)
            item->setExpanded(true);
    }
    tree->resizeColumnToContents(0);
    // The column fits its longest text, and the frame is added on both sides to give the width the
    // widget needs to show that text.
    const int textWidth = tree->columnWidth(0) + 2 * tree->frameWidth();
    // The fixed width is the wider of the 120 dialog units, converted in the tree's font, and the
    // text width. The layout's stretch then gives all extra room to the page area.
    tree->setFixedWidth(std::max(DialogUnitsToPixels(kTreeUnits, tree->font()).width(), textWidth));
}

void COptionsDialog::setVisible(bool visible)
{
    // m_bStarted makes the start page get selected on the first show only; later shows keep
    // whatever page was left in front.
    if (visible && !m_bStarted) {
        m_bStarted = true;
        SelectStartPage();
    }
    QDialog::setVisible(visible);
}

void COptionsDialog::SelectStartPage()
{
    // Nothing is current yet, so the start page cannot be refused.
    if (COptionsPageBase* page = Page(m_nStartPage)) {
        m_sheet->SelectPage(page);
        return;
    }
    // The tree would make its first item current when it gets the focus, and
    // no page is to show until the user picks one.
    m_ok->setFocus();
}

void COptionsDialog::OnPageActivated()
{
    const auto* page = static_cast<const COptionsPageBase*>(m_pActivePage);
    // The button is disabled when no page is in front or when the page has no defaults, as with
    // the proxy page.
    m_setDefault->setEnabled(page && page->m_bHasDefaults);
}

void COptionsDialog::OnBnClickedSetDefault()
{
    // Delegates to the page in front, which writes the factory values into its own part of the
    // copy and shows them.
    if (m_pActivePage)
        static_cast<COptionsPageBase*>(m_pActivePage)->SetDefaults();
}

void COptionsDialog::accept()
{
    // DeactivatePage is asked with true to check the page in front. On a false result the dialog
    // stays open on that page.
    if (DeactivatePage(m_pActivePage, true))
        QDialog::accept();
}
