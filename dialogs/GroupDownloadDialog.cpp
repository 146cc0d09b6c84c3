/*
 * Button row of the dialog that edits several downloads at once; it has no item of its own, and OK
 * closes it with ResultOk once ValidatePages passes, with nothing applied here.
 */
#include "dialogs/GroupDownloadDialog.h"

#include "app/gui/Prompts.h"

#include <QHBoxLayout>
#include <QPushButton>

CGroupDownloadDialog::CGroupDownloadDialog(QWidget* parent) : CDownloadDialog(DialogTypeGroup, nullptr, parent) {}

void CGroupDownloadDialog::CreateButtons(QHBoxLayout* row)
{
    row->addStretch();
    QPushButton* ok = m_pOk = AddButton(row, IDOK, QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (ValidatePages())
            CloseDialog(ResultOk);
    });
    m_pCancel = AddButton(row, IDCANCEL, QStringLiteral("取消"));
    connect(m_pCancel, &QPushButton::clicked, this, &CDownloadDialog::reject);
}
