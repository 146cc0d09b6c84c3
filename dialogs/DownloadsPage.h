#pragma once

#include "dialogs/OptionsPageBase.h"

class QPushButton;

// The default folder, how many downloads run, how they are split and how
// failures are retried.
class CDownloadsPage : public COptionsPageBase
{
    Q_OBJECT

public:
    explicit CDownloadsPage(COptionsDialog* dialog);

    bool SaveData() override;
    void SetDefaults() override;
    virtual void LoadData();

    QLineEdit* FolderEdit() const { return m_pFolder; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QComboBox* ConcurrentBox() const { return m_pConcurrent; }
    QComboBox* SectionsBox() const { return m_pSections; }
    QLineEdit* MinSectionSizeEdit() const { return m_pMinSectionSize; }
    QComboBox* AttemptsBox() const { return m_pAttempts; }
    QLineEdit* PauseEdit() const { return m_pPause; }
    QCheckBox* StopOnSectionFailCheck() const { return m_pStopOnSectionFail; }
    QCheckBox* StopIfHtmlCheck() const { return m_pStopIfHtml; }

protected:
    void CreateControls() override;
    bool OnInitDialog() override;

private:
    void OnBnClickedBrowse();
    // The folder as it is stored, or false once the user was told why not.
    bool CheckFolder(QString* folder);

    QLineEdit* m_pFolder = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pConcurrent = nullptr;
    QComboBox* m_pSections = nullptr;
    QLineEdit* m_pMinSectionSize = nullptr;
    QComboBox* m_pAttempts = nullptr;
    QLineEdit* m_pPause = nullptr;
    QCheckBox* m_pStopOnSectionFail = nullptr;
    QCheckBox* m_pStopIfHtml = nullptr;
};
