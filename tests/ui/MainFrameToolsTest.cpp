/*
 * Checks the main window's tool commands: when each is enabled, and which dialog it opens.
 * MainFrameToolsTest builds one frame per test, adds rows through the fixture, sets the view's
 * selection, and queries or dispatches commands through the frame's command table. dispatchModal
 * inspects a dialog from inside its own modal loop and then closes it.
 */
#include "UiFixture.h"

#include "dialogs/ChecksumDialog.h"
#include "dialogs/DebugDialog.h"
#include "dialogs/DebugListCtrl.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>

namespace {

class MainFrameToolsTest : public UiFixture
{
protected:
    MainFrameToolsTest()
    {
        frame = new CMainFrame;
        frame->Create();
    }
    ~MainFrameToolsTest() override { delete frame; }

    // Adds a row and forces it into the completed state with a local file. Rows from plain AddRow
    // are not completed.
    CDownloadItem* addCompleted(const QString& path)
    {
        CDownloadItem* item = AddRow(*frame, false);
        DownloadBuilder(*item->m_pDownloader).SetState(Completed);
        item->m_pDownloader->SetLocalFileName(path);
        return item;
    }

    // Clears the selection first, so each call sets exactly the listed rows, each selected as a
    // whole line.
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = frame->View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(frame->View()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    bool enabled(int id) const { return frame->Commands().Query(id).enabled; }

    // Runs the command; `inside` sees the modal widget it opened, which is then closed.
    void dispatchModal(int id, const std::function<void(QWidget*)>& inside)
    {
        // Dispatch blocks in the dialog's modal loop, where this zero-delay timer fires. The
        // capture by reference stays valid because Dispatch has not returned yet. Rejecting the
        // dialog then lets Dispatch return.
        QTimer::singleShot(0, frame, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            inside(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        EXPECT_TRUE(frame->Commands().Dispatch(id));
    }

    CMainFrame* frame;
};

} // namespace

TEST_F(MainFrameToolsTest, ChecksumIsForExactlyOneCompletedRow)
{
    EXPECT_FALSE(enabled(ID_DOWNLOAD_CHECKSUM));
    addCompleted(QStringLiteral("/tmp/a.bin"));
    addCompleted(QStringLiteral("/tmp/b.bin"));
    AddRow(*frame, false);
    // Row 2 was added with plain AddRow and is not completed, so selecting it alone leaves the
    // checksum disabled.
    select({2});
    EXPECT_FALSE(enabled(ID_DOWNLOAD_CHECKSUM));
    select({0, 1});
    EXPECT_FALSE(enabled(ID_DOWNLOAD_CHECKSUM));
    select({1});
    EXPECT_TRUE(enabled(ID_DOWNLOAD_CHECKSUM));
    dispatchModal(ID_DOWNLOAD_CHECKSUM, [&](QWidget* modal) {
        EXPECT_EQ(modal, frame->m_dlgChecksum);
        // The dialog opens with the file of the single selected row.
        EXPECT_EQ(frame->m_dlgChecksum->FileEdit()->text(),
                  QStringLiteral("/tmp/b.bin"));
        // Already open: a second command does nothing.
        frame->OnDownloadChecksum();
    });
    EXPECT_FALSE(frame->m_dlgChecksum->isVisible());
}

TEST_F(MainFrameToolsTest, HistoryOpensModallyOverTheFrame)
{
    EXPECT_TRUE(enabled(ID_HISTORY));
    dispatchModal(ID_HISTORY, [&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->objectName(), QStringLiteral("HistoryDialog"));
        EXPECT_EQ(modal->parentWidget(), frame);
    });
}

// No selection: the command is still handled and returns true, but opens no inspector.
TEST_F(MainFrameToolsTest, DebugOpensAModelessInspectorOfTheFirstSelectedRow)
{
    EXPECT_TRUE(frame->Commands().Dispatch(ID_DEBUG)); // no row selected: nothing
    EXPECT_TRUE(frame->findChildren<CDebugDialog*>().isEmpty());
    AddRow(*frame, false);
    AddRow(*frame, false)->SetQueued(true);
    select({1});
    EXPECT_TRUE(frame->Commands().Dispatch(ID_DEBUG));
    const QList<CDebugDialog*> inspectors = frame->findChildren<CDebugDialog*>();
    // Exactly one inspector is created for the selection.
    ASSERT_EQ(inspectors.size(), 1);
    EXPECT_TRUE(inspectors[0]->isVisible());
    // The inspector is modeless, so Dispatch returned while it is still shown.
    EXPECT_FALSE(inspectors[0]->isModal());
    EXPECT_EQ(inspectors[0]->List()->topLevelItem(0)->text(1), QStringLiteral("1"));
}
