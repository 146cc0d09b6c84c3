/*
 * Drives an options dialog for UI tests the way a user would. Open builds the dialog over the
 * fixture's settings, whose download location is a temporary folder that exists. The tree, OK and
 * set-default buttons are then worked by clicks, each followed by an event pass so the dialog has
 * reacted before the result is read. Open has to come before every other call, since each helper
 * goes through dialog. TakeBoxes reads the texts the scripted prompts collected, then forgets
 * them.
 */
#include "OptionsFixture.h"

#include "dialogs/DialogControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "dialogs/TreeSheet.h"

OptionsFixture::OptionsFixture()
{
    settings.DefaultDownloadLocation = folder.path();
}

OptionsFixture::~OptionsFixture()
{
    dialog.reset();
}

COptionsDialog& OptionsFixture::Open(int startPage)
{
    dialog = std::make_unique<COptionsDialog>(startPage, nullptr);
    // Assigned before show, so the pages come up over the fixture's values; changing settings
    // after Open does not reach the dialog.
    dialog->m_settings = settings;
    dialog->show();
    QApplication::processEvents();
    return *dialog;
}

QTreeWidget* OptionsFixture::Tree() const
{
    return dialog->Tree();
}

QTreeWidgetItem* OptionsFixture::ItemOf(int page) const
{
    // Walks every item of the tree, children included, and takes the first one bound to that page;
    // nullptr when none is.
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
        if (CTreeSheet::PageOf(*it) == dialog->Page(page))
            return *it;
    }
    return nullptr;
}

bool OptionsFixture::Select(int page)
{
    Tree()->setCurrentItem(ItemOf(page));
    QApplication::processEvents();
    // The active page is compared rather than the current item, since the current item alone would
    // not tell whether the dialog followed the click.
    return dialog->m_pActivePage == dialog->Page(page);
}

bool OptionsFixture::Ok()
{
    dialog->OkButton()->click();
    QApplication::processEvents();
    // Both are needed: accepted, and also gone from the screen.
    return dialog->result() == QDialog::Accepted && !dialog->isVisible();
}

bool OptionsFixture::SetDefaultEnabled() const
{
    return dialog->SetDefaultButton()->isEnabled();
}

void OptionsFixture::ClickSetDefault()
{
    dialog->SetDefaultButton()->click();
}

void OptionsFixture::SetText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
}

QString OptionsFixture::Text(const QWidget* control)
{
    // A plain text edit is read here; every other control goes to ControlText.
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    return ControlText(control);
}

QStringList OptionsFixture::TakeBoxes()
{
    QStringList texts;
    for (const ScriptedPrompts::Box& box : prompts.boxes)
        texts << box.text;
    prompts.boxes.clear();
    return texts;
}
