#pragma once

#include "UiFixture.h"

#include "app/AppSettings.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/OptionsPageBase.h"

#include <QTemporaryDir>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

// An options dialog shown over a copy of `settings`, with a download folder that
// exists; pages are reached through the tree as the user reaches them.
class OptionsFixture : public UiFixture
{
protected:
    OptionsFixture();
    ~OptionsFixture() override;

    COptionsDialog& Open(int startPage);
    QTreeWidget* Tree() const;
    QTreeWidgetItem* ItemOf(int page) const;
    // Clicks the page's tree item; true when the page is now the one in front.
    bool Select(int page);
    // The page's own check and store, as leaving it runs them.
    bool Save(int page) const { return dialog->Page(page)->SaveData(); }
    // OK; true when the dialog ended with it.
    bool Ok();
    bool SetDefaultEnabled() const;
    void ClickSetDefault();

    // The page of that class; each page has a class of its own.
    template <typename P> P* Page() const
    {
        for (int index = 0; index < kOptionsPageCount; ++index) {
            if (auto* page = qobject_cast<P*>(dialog->Page(index)))
                return page;
        }
        return nullptr;
    }
    // The text of an edit, a combo box's edit or a plain text edit.
    static void SetText(QWidget* control, const QString& text);
    static QString Text(const QWidget* control);

    // The texts of the boxes shown so far, then forgets them.
    QStringList TakeBoxes();

    QTemporaryDir folder;
    CAppSettings settings;
    std::unique_ptr<COptionsDialog> dialog;
};
