/*
 * Options page that chooses the top of the speed meter's scale: automatic, or a fixed number of
 * megabytes typed into an edit with an up-down control. The two radio buttons share a button
 * group, and each click enables or disables the number, its spinner and the unit label. Settings
 * hold the maximum in bytes together with a 0/1 flag. The page shows and reads megabytes,
 * converting with kMegabyte in both directions.
 */
#include "dialogs/SpeedMeterPage.h"

#include "app/AppSettings.h"
#include "dialogs/DialogControls.h"
#include "dialogs/UpDownCtrl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>

namespace {

using B = CAppSettingsBase;

constexpr int kTemplateId = 447;
constexpr int kAutomaticId = 1184;
constexpr int kFixedId = 1185;
constexpr int kMaxId = 1042;
constexpr int kMaxSpinId = 1186;
constexpr int kUnitId = 1188;

QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(ctrlName(id));
    return radio;
}

} // namespace

CSpeedMeterPage::CSpeedMeterPage(COptionsDialog* dialog) : COptionsPageBase(kTemplateId, dialog, true) {}

void CSpeedMeterPage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("最大网络速度"), this);
    auto* grid = new QGridLayout(group);
    QRadioButton* automatic = m_pAutomatic = MakeRadio(this, kAutomaticId, QStringLiteral("自动"));
    QRadioButton* fixed = m_pFixed = MakeRadio(this, kFixedId, QStringLiteral("固定值："));
    auto* choice = new QButtonGroup(this);
    choice->addButton(automatic);
    choice->addButton(fixed);
    connect(automatic, &QRadioButton::clicked, this, [this] { EnableFixedMax(false); });
    connect(fixed, &QRadioButton::clicked, this, [this] { EnableFixedMax(true); });
    auto* maxRow = new QHBoxLayout;
    // The spinner's bounds, 1 to kMaxMegabytes, are the same bounds that SaveData checks.
    const SpinEdit max = MakeSpinEdit(kMaxId, kMaxSpinId, 1, kMaxMegabytes, Qt::AlignLeft);
    m_pMax = max.edit;
    m_pMaxUpDown = max.upDown;
    maxRow->addWidget(max.box);
    m_pUnit = new QLabel(QStringLiteral("MB"), this);
    m_pUnit->setObjectName(ctrlName(kUnitId));
    maxRow->addWidget(m_pUnit);
    maxRow->addStretch();
    grid->addWidget(automatic, 0, 0);
    grid->addWidget(fixed, 1, 0);
    grid->addLayout(maxRow, 1, 1);
    layout->addWidget(group);
    layout->addWidget(MakeNote(QStringLiteral("此值仅用于演示网络速度图表，对下载速度没有影响。")));
    layout->addStretch();
}

bool CSpeedMeterPage::OnInitDialog()
{
    LoadData();
    return true;
}

void CSpeedMeterPage::LoadData()
{
    const CAppSettings& s = Settings();
    // Integer division drops any part of a megabyte, so if Fixed is kept, a byte count that is not
    // a whole number of megabytes saves back rounded down. The edit is filled even in automatic
    // mode.
    SetNumber(m_pMax, uint32_t(s.SpeedMeterMax) / kMegabyte);
    const bool fixed = s.SpeedMeterFixedMax != 0;
    (fixed ? m_pFixed : m_pAutomatic)->setChecked(true);
    // Called directly because setChecked does not emit clicked, so the radio handlers never run on
    // load.
    EnableFixedMax(fixed);
}

void CSpeedMeterPage::EnableFixedMax(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_pMax, m_pMaxUpDown, m_pUnit})
        control->setEnabled(enable);
}

bool CSpeedMeterPage::SaveData()
{
    CAppSettings& s = Settings();
    // Automatic leaves the stored maximum untouched and skips the edit, so an invalid number there
    // does not block saving.
    if (m_pAutomatic->isChecked()) {
        s.SpeedMeterFixedMax = 0;
        return true;
    }
    int32_t maxMb = 0;
    // A number outside 1 to kMaxMegabytes fails the save and leaves both settings as they were.
    if (!BoundedNumber(m_pMax, 1, kMaxMegabytes, &maxMb))
        return false;
    s.SpeedMeterFixedMax = 1;
    s.SpeedMeterMax = maxMb * kMegabyte;
    return true;
}

void CSpeedMeterPage::SetDefaults()
{
    CopyDefaults({&B::SpeedMeterFixedMax, &B::SpeedMeterMax});
    LoadData();
}
