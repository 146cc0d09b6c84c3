/*
 * Declares the options page for watching copied URLs. It holds a check box for the monitor itself,
 * an edit for file extensions, and check boxes named for undetected types, the Shift and Ctrl
 * keys, and keeping on top. Each control is reached through its own accessor. The page overrides
 * the same create, init, load, save and reset hooks as the other options pages.
 */
#pragma once

#include "dialogs/OptionsPageBase.h"

class QPlainTextEdit;

// Which copied URLs open the add dialog by themselves.
class CURLMonitorPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CURLMonitorPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    QCheckBox* URLMonitorCheck() const { return m_pURLMonitor; }
    QPlainTextEdit* FileExtensionsEdit() const { return m_pFileExtensions; }
    QCheckBox* AddUndetectedTypeCheck() const { return m_pAddUndetectedType; }
    QCheckBox* AddIfShiftKeyPressedCheck() const { return m_pAddIfShiftKeyPressed; }
    QCheckBox* IgnoreIfCtrlKeyPressedCheck() const { return m_pIgnoreIfCtrlKeyPressed; }
    QCheckBox* KeepOnTopCheck() const { return m_pKeepOnTop; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    QCheckBox* m_pURLMonitor = nullptr;
    QPlainTextEdit* m_pFileExtensions = nullptr;
    QCheckBox* m_pAddUndetectedType = nullptr;
    QCheckBox* m_pAddIfShiftKeyPressed = nullptr;
    QCheckBox* m_pIgnoreIfCtrlKeyPressed = nullptr;
    QCheckBox* m_pKeepOnTop = nullptr;
};
