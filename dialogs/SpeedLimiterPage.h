#pragma once

#include "dialogs/OptionsPageBase.h"

#include <array>

class QSlider;

// The pause after each piece of data, in milliseconds, of the three limited
// speed modes.
class CSpeedLimiterPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CSpeedLimiterPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    // The slider of the unlimited mode, shown and never enabled.
    QSlider* UnlimitedSlider() const { return m_pUnlimited; }
    // The high, medium and low modes' sliders and the labels showing their values.
    const std::array<QSlider*, 3>& Sliders() const { return m_pSliders; }
    const std::array<QLabel*, 3>& ValueLabels() const { return m_pLabels; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    void UpdateLabels();

    // Each limited mode's track bar and the label showing its position.
    QSlider* m_pUnlimited = nullptr;
    std::array<QSlider*, 3> m_pSliders{};
    std::array<QLabel*, 3> m_pLabels{};
};
