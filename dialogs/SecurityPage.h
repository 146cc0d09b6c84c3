#pragma once

#include "dialogs/OptionsPageBase.h"

#include <array>

// Which certificate faults an HTTPS download tolerates.
class CSecurityPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CSecurityPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    // The check box of that setting, or null.
    QCheckBox* CheckOf(int32_t CAppSettingsBase::*field) const;

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    // One box for each certificate check that can be waived.
    std::array<QCheckBox*, 6> m_pChecks{};
};
