#pragma once

#include "dialogs/OptionsPageBase.h"

class QPushButton;

// Start-up, tray, history sizes, notifications and the confirmations that were
// answered with "do not ask again".
class CGeneralPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CGeneralPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    QCheckBox* LaunchAtStartupCheck() const { return m_pLaunchAtStartup; }
    QCheckBox* MinimizeToTrayCheck() const { return m_pMinimizeToTray; }
    QCheckBox* AnimateTrayIconCheck() const { return m_pAnimateTrayIcon; }
    QComboBox* UrlsHistoryBox() const { return m_pUrlsHistory; }
    QComboBox* LocationsHistoryBox() const { return m_pLocationsHistory; }
    QCheckBox* NotifyAllCompleteCheck() const { return m_pNotifyAllComplete; }
    QCheckBox* NotifyCompleteCheck() const { return m_pNotifyComplete; }
    QCheckBox* NotifyFailCheck() const { return m_pNotifyFail; }
    QCheckBox* NotifySchedulerCheck() const { return m_pNotifyScheduler; }
    QPushButton* ResetButton() const { return m_pReset; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    void OnBnClickedReset();

    // A history list shows a hand-edited size as the entry below it; it stores
    // only once the user picks an entry, so a visit never shrinks the history.
    bool m_bUrlsPicked = false;
    bool m_bLocationsPicked = false;

    QCheckBox* m_pLaunchAtStartup = nullptr;
    QCheckBox* m_pMinimizeToTray = nullptr;
    QCheckBox* m_pAnimateTrayIcon = nullptr;
    QComboBox* m_pUrlsHistory = nullptr;
    QComboBox* m_pLocationsHistory = nullptr;
    QCheckBox* m_pNotifyAllComplete = nullptr;
    QCheckBox* m_pNotifyComplete = nullptr;
    QCheckBox* m_pNotifyFail = nullptr;
    QCheckBox* m_pNotifyScheduler = nullptr;
    QPushButton* m_pReset = nullptr;
};
