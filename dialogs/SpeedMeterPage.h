/*
 * Declares the speed meter options page. Its accessors expose the fixed-value radio button, the
 * megabyte edit, its up-down control and the unit label, while the automatic radio button stays
 * private.
 */
#pragma once

#include "dialogs/OptionsPageBase.h"

class QRadioButton;

// The top of the speed meter's scale: automatic, or a fixed number of
// megabytes per second.
class CSpeedMeterPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CSpeedMeterPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    QRadioButton* FixedRadio() const { return m_pFixed; }
    QLineEdit* MaxEdit() const { return m_pMax; }
    CUpDownCtrl* MaxUpDown() const { return m_pMaxUpDown; }
    QLabel* UnitLabel() const { return m_pUnit; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    // Enables or disables the edit, its up-down control and the unit label together.
    void EnableFixedMax(bool enable);

    QRadioButton* m_pAutomatic = nullptr;
    QRadioButton* m_pFixed = nullptr;
    QLineEdit* m_pMax = nullptr;
    CUpDownCtrl* m_pMaxUpDown = nullptr;
    QLabel* m_pUnit = nullptr;
};
