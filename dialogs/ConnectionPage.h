/*
 * Declares the connection options page, a COptionsPageBase. Its controls are built by
 * CreateControls, filled by LoadData and written back to the settings by SaveData, and SetDefaults
 * restores the defaults. The getters hand out the controls, which stay null until CreateControls
 * has run.
 */
#pragma once

#include "dialogs/OptionsPageBase.h"

// How requests are made: user agent, HTTP version, retries, time-outs, cache,
// redirects and the referrer.
class CConnectionPage : public COptionsPageBase
{
    Q_OBJECT

public:
    // The dialog is passed on to COptionsPageBase together with the page's fixed template id.
    explicit CConnectionPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    // Copies the current settings into the controls; it is called by OnInitDialog and SetDefaults.
    virtual void LoadData();

    QComboBox* UserAgentBox() const { return m_pUserAgent; }
    QComboBox* HttpVersionBox() const { return m_pHttpVersion; }
    QLineEdit* RetriesEdit() const { return m_pRetries; }
    // Paired with RetriesEdit and limited to the same 1 to 99 range that SaveData checks.
    CUpDownCtrl* RetriesUpDown() const { return m_pRetriesUpDown; }
    QLineEdit* ConnectTimeoutEdit() const { return m_pConnectTimeout; }
    QLineEdit* SendTimeoutEdit() const { return m_pSendTimeout; }
    QLineEdit* ReceiveTimeoutEdit() const { return m_pReceiveTimeout; }
    QCheckBox* DoNotUseCacheCheck() const { return m_pDoNotUseCache; }
    QCheckBox* HandleRedirectCheck() const { return m_pHandleRedirect; }
    QCheckBox* AutoRefererCheck() const { return m_pAutoReferer; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    QComboBox* m_pUserAgent = nullptr;
    QComboBox* m_pHttpVersion = nullptr;
    QLineEdit* m_pRetries = nullptr;
    CUpDownCtrl* m_pRetriesUpDown = nullptr;
    QLineEdit* m_pConnectTimeout = nullptr;
    QLineEdit* m_pSendTimeout = nullptr;
    QLineEdit* m_pReceiveTimeout = nullptr;
    QCheckBox* m_pDoNotUseCache = nullptr;
    QCheckBox* m_pHandleRedirect = nullptr;
    QCheckBox* m_pAutoReferer = nullptr;
};
